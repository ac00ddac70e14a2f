# Script mode: fails naming every source of ours (the libraries, the platform layers, tests,
# benchmarks and examples) that differs from the formatter's reading of .clang-format, so that
# the tree keeps one shape without a reviewer asking for it.
#   cmake -DQEL_SOURCE_DIR=<root> -DQEL_CLANG_FORMAT=<clang-format> -P QelFormatCheck.cmake
set(_folders toolkit platform plugins meshview tests bench examples)
set(_patterns "")
foreach(_folder IN LISTS _folders)
  list(APPEND _patterns ${QEL_SOURCE_DIR}/${_folder}/*.h ${QEL_SOURCE_DIR}/${_folder}/*.cpp)
endforeach()
file(GLOB_RECURSE _sources RELATIVE ${QEL_SOURCE_DIR} ${_patterns})
list(SORT _sources)
# One run over every file: the formatter names each place that differs as "<file>:<line>:...".
execute_process(COMMAND ${QEL_CLANG_FORMAT} --style=file --dry-run ${_sources}
  WORKING_DIRECTORY ${QEL_SOURCE_DIR} RESULT_VARIABLE _code ERROR_VARIABLE _report OUTPUT_QUIET)
if(NOT _code EQUAL 0)
  message(FATAL_ERROR "the formatter did not run:\n${_report}")
endif()
list(JOIN _folders "|" _alternatives)
string(REGEX MATCHALL "(^|\n)(${_alternatives})/[^:\n]+:[0-9]+:[0-9]+: (warning|error)" _places
  "${_report}")
set(_offenders "")
foreach(_place IN LISTS _places)
  string(REGEX REPLACE "^\n?([^:]+):.*" "\\1" _file "${_place}")
  list(APPEND _offenders ${_file})
endforeach()
list(REMOVE_DUPLICATES _offenders)
if(_offenders)
  list(LENGTH _offenders _count)
  list(JOIN _offenders "\n  " _list)
  message(FATAL_ERROR "${_count} sources differ from .clang-format (clang-format -i them):\n  ${_list}\n")
endif()
