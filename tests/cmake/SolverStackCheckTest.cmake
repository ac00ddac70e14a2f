# Runs the include check on small solver trees that differ in one planted include each: it
# passes an include of the planting file's own folder or one before it in the solver's stack,
# and refuses one of a folder after it, naming the planted file.
function(check_solver name folder line expect_pass)
  set(root ${QEL_WORK_DIR}/${name})
  set(planted toolkit/solver/${folder}Planted.h)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/toolkit/solver/nodes/NodeStore.h "#pragma once\n#include \"solver/nodes/SolverNodes.h\"\n")
  file(WRITE ${root}/toolkit/solver/Solver.h "#pragma once\n#include \"solver/configure/ConfigureStore.h\"\n")
  file(WRITE ${root}/${planted} "// #include \"solver/Solver.h\" in a comment is no include\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DQEL_SOURCE_DIR=${root} -DQEL_STAMP=${root}/stamp
    -DQEL_FOLDERS=toolkit/solver -P ${QEL_CMAKE_DIR}/QelIncludeCheck.cmake
    RESULT_VARIABLE code ERROR_VARIABLE errors)
  if(expect_pass AND NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: refused `${line}` in ${planted}:\n${errors}")
  endif()
  if(NOT expect_pass AND (code EQUAL 0 OR NOT errors MATCHES "${planted}"))
    message(FATAL_ERROR "${name}: passed `${line}` in ${planted} or did not name it:\n${errors}")
  endif()
endfunction()

check_solver(same nodes/ "#include \"solver/nodes/NodeStore.h\"" TRUE)
check_solver(below features/ "#include \"solver/bonds/BondStore.h\"" TRUE)
check_solver(operations operations/ "#include \"solver/Solver.h\"" TRUE)
check_solver(top "" "#include \"solver/configure/ConfigureStore.h\"" TRUE)
check_solver(nodesbonds nodes/ "#include \"solver/bonds/Bonds.h\"" FALSE)
check_solver(nodessolver nodes/ "#include \"solver/Solver.h\"" FALSE)
check_solver(configureangled configure/ "  #  include <solver/Solver.h>" FALSE)
check_solver(topoperations "" "#include \"solver/operations/OffsetFacesOp.h\"" FALSE)
check_solver(unplaced extra/ "#include \"solver/nodes/NodeStore.h\"" FALSE)
