# Runs the docs' path check on trees whose one document differs: it passes the paths that are
# there however they are written, and names the document and the path of each that is not.
function(check_doc name doc text expect_pass)
  set(root ${QEL_WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/toolkit/core/kernel/Facade.h "#pragma once\n")
  file(WRITE ${root}/scripts/test "")
  file(WRITE ${root}/README.md "The facade: `toolkit/core/kernel/Facade.h`.\n")
  file(WRITE ${root}/${doc} "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DQEL_SOURCE_DIR=${root}
    -P ${QEL_CMAKE_DIR}/QelDocPathCheck.cmake RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expect_pass AND NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: refused paths that are there:\n${errors}")
  endif()
  if(NOT expect_pass)
    string(REGEX MATCH "[^ ]+$" missing "${text}")
    string(REGEX REPLACE "[`.]+$" "" missing "${missing}")
    string(REGEX REPLACE "^`" "" missing "${missing}")
    string(FIND "${errors}" "${doc}: ${missing}\n" named)
    if(code EQUAL 0 OR named EQUAL -1)
      message(FATAL_ERROR "${name}: passed `${text}` or did not name ${doc}: ${missing}:\n${errors}")
    endif()
  endif()
endfunction()

# From the root, from the document's folder, from toolkit/, by a pattern, at a sentence's end,
# and what is no path of the repository: placeholders, relative includes, build outputs, prose.
check_doc(present toolkit/core/README.md
  "`toolkit/core/kernel/Facade.h`, `kernel/Facade.h`, `core/kernel/Facade.h`, `toolkit/*/kernel/F*.h`, scripts/test. `toolkit/<layer>/Qel<Family>Api.h`, `\"../x.h\"`, `build/toolkit/libQel.so`, and/or 1/2"
  TRUE)
check_doc(docs_page docs/PAGE.md "Where it goes: `core/kernel/Facade.h`." TRUE)
check_doc(moved toolkit/core/README.md "The facade moved from `toolkit/core/objects/Facade.h`" FALSE)
check_doc(relative toolkit/core/README.md "Its calls: `kernel/Calls.cpp`" FALSE)
check_doc(pattern README.md "Sessions: `tests/toolkit/replay/*Sessions.cpp`" FALSE)
check_doc(folder docs/PAGE.md "Run scripts/run-examples" FALSE)
