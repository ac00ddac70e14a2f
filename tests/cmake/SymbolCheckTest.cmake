# Runs the kernel-call check on objects compiled from one line each: it passes an object that
# calls only its own code and names the object and the call of each that declares a kernel or
# add-on call by hand.
function(check_object name line expect_pass)
  set(root ${QEL_WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/Planted.cpp "int Own(int);\n${line}\nint Planted() { return Called(); }\n")
  execute_process(COMMAND ${QEL_CXX} -c ${root}/Planted.cpp -o ${root}/Planted.o
    RESULT_VARIABLE code ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: the planted source did not compile:\n${errors}")
  endif()
  file(WRITE ${root}/objects.txt "${root}/Planted.o\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DQEL_NM=${QEL_NM} -DQEL_OBJECT_LIST=${root}/objects.txt
    -P ${QEL_CMAKE_DIR}/QelSymbolCheck.cmake RESULT_VARIABLE code ERROR_VARIABLE errors)
  if(expect_pass AND NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: refused an object that calls no kernel:\n${errors}")
  endif()
  if(NOT expect_pass AND (code EQUAL 0 OR NOT errors MATCHES "Planted.o: (BQ|HXR)_"))
    message(FATAL_ERROR "${name}: passed `${line}` or did not name the object and call:\n${errors}")
  endif()
endfunction()

check_object(own "inline int Called() { return Own(1); }" TRUE)
check_object(kernel "int BQ_ENTITY_is(int, bool*); inline int Called() { bool b; return BQ_ENTITY_is(1, &b); }" FALSE)
check_object(addon "extern \"C\" int HXR_FACE_delete(int); inline int Called() { return HXR_FACE_delete(1); }" FALSE)
check_object(namelike "int NOT_BQ_call(); inline int Called() { return NOT_BQ_call(); }" TRUE)
