# Runs the solver's symbol check on objects compiled from one line each, placed in the solver's
# folders: it passes a call down the stack and an inline function that folders above define
# again, and refuses a call up the stack declared by hand, naming the calling object.
function(compile root path source)
  file(WRITE ${root}/src/${path}.cpp "${source}\n")
  get_filename_component(_dir ${root}/solver/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${_dir})
  execute_process(COMMAND ${QEL_CXX} -c ${root}/src/${path}.cpp -o ${root}/solver/${path}.cpp.o
    RESULT_VARIABLE code ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${path}: the planted source did not compile:\n${errors}")
  endif()
  file(APPEND ${root}/objects.txt "${root}/solver/${path}.cpp.o\n")
endfunction()

# caller calls callee, each a folder of the stack ("." for the top of solver/).
function(check_call name caller callee expect_pass)
  set(root ${QEL_WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  set(shared "inline int Shared(int v) { return v + 1; }")
  compile(${root} ${callee}/Callee "${shared}\nint Called(int v) { return Shared(v); }")
  compile(${root} ${caller}/Caller "${shared}\nint Called(int);\nint Calling() { return Called(Shared(1)); }")
  execute_process(COMMAND ${CMAKE_COMMAND} -DQEL_NM=${QEL_NM} -DQEL_OBJECT_LIST=${root}/objects.txt
    -P ${QEL_CMAKE_DIR}/QelSolverSymbolCheck.cmake RESULT_VARIABLE code ERROR_VARIABLE errors)
  if(expect_pass AND NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: refused a call from ${caller} to ${callee}:\n${errors}")
  endif()
  if(NOT expect_pass AND (code EQUAL 0 OR NOT errors MATCHES "Caller.cpp.o: Called\\(int\\)"))
    message(FATAL_ERROR "${name}: passed a call from ${caller} to ${callee} or did not name it:\n${errors}")
  endif()
endfunction()

check_call(down features nodes TRUE)
check_call(same bonds bonds TRUE)
check_call(tosolver operations . TRUE)
check_call(up nodes bonds FALSE)
check_call(uptosolver configure . FALSE)
check_call(fromsolver . operations FALSE)
