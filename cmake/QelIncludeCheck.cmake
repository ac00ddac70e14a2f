# Script mode: fails naming every quoted or angled include of our sources that names a file by
# a path leaving the including file's folder ("../"). Such an include reaches whatever folder
# lies above, past the include roots through which the layer checks see what a folder may use;
# a file is included by its path under an include root instead.
# Inside toolkit/solver the folders stack one way as well: a file there includes only the solver
# folders at or before its own in the order QelSolverStack.cmake names, "." standing for the
# files at the top of solver/ (the Solver itself); a folder the order does not name is refused
# until it is placed.
# With QEL_FOLDERS (a list of folders under the root) it reads those folders alone, so that the
# check of one layer refuses what that layer's own files include.
#   cmake -DQEL_SOURCE_DIR=<root> -DQEL_STAMP=<file> [-DQEL_FOLDERS=<a;b>] -P QelIncludeCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/QelIncludeCheckSources.cmake)
qel_include_check_sources(${QEL_SOURCE_DIR} _sources ${QEL_FOLDERS})
set(_offenders "")
foreach(_source IN LISTS _sources)
  file(STRINGS ${_source} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(_line IN LISTS _includes)
    file(RELATIVE_PATH _relative ${QEL_SOURCE_DIR} ${_source})
    string(STRIP "${_line}" _line)
    string(APPEND _offenders "  ${_relative}: ${_line}\n")
  endforeach()
endforeach()
if(_offenders)
  message(FATAL_ERROR "includes that leave their folder (name the file under an include root):\n${_offenders}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QelSolverStack.cmake)
foreach(_source IN LISTS _sources)
  file(RELATIVE_PATH _relative ${QEL_SOURCE_DIR} ${_source})
  if(NOT _relative MATCHES "^toolkit/solver/(.+)$")
    continue()
  endif()
  solver_rank(${CMAKE_MATCH_1} _own)
  file(STRINGS ${_source} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]solver/")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^[^\"<]*[\"<]solver/([^\">]*).*$" "\\1" _target "${_line}")
    solver_rank(${_target} _rank)
    if(_own EQUAL -1 OR _rank EQUAL -1 OR _rank GREATER _own)
      string(STRIP "${_line}" _line)
      string(APPEND _offenders "  ${_relative}: ${_line}\n")
    endif()
  endforeach()
endforeach()
string(REPLACE ";" " -> " _order "${QEL_SOLVER_STACK}")
if(_offenders)
  message(FATAL_ERROR "includes upward in solver/ (${_order}):\n${_offenders}")
endif()
file(TOUCH ${QEL_STAMP})
