# Runs the include check on trees that differ in one line each: it passes the tree whose
# includes stay below their folders and names the file of each tree where one leaves it.
# With folders named, the check of those folders (one layer's) reads them alone.
function(check_tree name line expect_pass)
  set(root ${QEL_WORK_DIR}/${name})
  set(planted tests/toolkit/core/Case.cpp)
  if(ARGN)
    set(planted toolkit/core/Planted.h)
  endif()
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/toolkit/core/Kept.h "#pragma once\n#include \"core/Other.h\"\n#include <vector>\n")
  file(WRITE ${root}/${planted} "// ../ in a comment is no include\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DQEL_SOURCE_DIR=${root} -DQEL_STAMP=${root}/stamp
    "-DQEL_FOLDERS=${ARGN}" -P ${QEL_CMAKE_DIR}/QelIncludeCheck.cmake RESULT_VARIABLE code ERROR_VARIABLE errors)
  if(expect_pass AND NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: refused a tree whose includes stay in their folders:\n${errors}")
  endif()
  if(NOT expect_pass AND (code EQUAL 0 OR NOT errors MATCHES "${planted}"))
    message(FATAL_ERROR "${name}: passed `${line}` or did not name its file:\n${errors}")
  endif()
endfunction()

check_tree(kept "#include \"toolkit/core/frame/Fixture.h\"" TRUE)
check_tree(parent "#include \"../Fixture.h\"" FALSE)
check_tree(grandparent "  #  include \"../../core/frame/Fixture.h\"" FALSE)
check_tree(angled "#include <../Fixture.h>" FALSE)
check_tree(inside "#include \"frame/../../Fixture.h\"" FALSE)
# A layer's own check: core's refuses what core includes, and model's does not read core.
check_tree(layer "#include \"../model/relations/Relation.h\"" FALSE toolkit/core)
check_tree(otherlayer "#include \"../model/relations/Relation.h\"" TRUE toolkit/model)
