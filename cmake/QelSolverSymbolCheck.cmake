# Script mode: fails naming every object of toolkit/solver that needs a name only a folder above
# its own in the solver's stack (QelSolverStack.cmake) defines. The solver's folders build into
# one library, so a call up the stack declared by hand compiles and links; what an object needs
# is what its undefined symbols say, however it came to name them. A name counts as a folder's
# when one of its objects defines it outright: inline functions, templates and vtables, which
# every user may define again, are judged by their strong definition alone.
#   cmake -DQEL_NM=<nm> -DQEL_OBJECT_LIST=<file of object paths, one a line>
#         [-DQEL_STAMP=<file>] -P QelSolverSymbolCheck.cmake
# An object's folder is read from its path, which ends in solver/<folder>/<file>.o, or
# solver/<file>.o for the files at the top of solver/.
include(${CMAKE_CURRENT_LIST_DIR}/QelSolverStack.cmake)
file(STRINGS ${QEL_OBJECT_LIST} _objects)

function(object_rank object out)
  string(REPLACE "/./" "/" object "${object}")
  if(NOT object MATCHES "/solver/(.+)\\.o$")
    set(${out} -1 PARENT_SCOPE)
    return()
  endif()
  solver_rank(${CMAKE_MATCH_1} _rank)
  set(${out} ${_rank} PARENT_SCOPE)
endfunction()

function(symbols object options out)
  execute_process(COMMAND ${QEL_NM} ${options} ${object}
    OUTPUT_VARIABLE _listing RESULT_VARIABLE _code ERROR_VARIABLE _error)
  if(NOT _code EQUAL 0)
    message(FATAL_ERROR "could not list the symbols of ${object}:\n${_error}")
  endif()
  set(${out} "${_listing}" PARENT_SCOPE)
endfunction()

# The lowest folder that defines each name outright, as a variable per name.
set(_offenders "")
foreach(_object IN LISTS _objects)
  object_rank(${_object} _rank)
  if(_rank EQUAL -1)
    string(APPEND _offenders "  ${_object}: in no folder of the stack\n")
    continue()
  endif()
  symbols(${_object} "-g;--defined-only" _defined)
  string(REGEX MATCHALL "[0-9a-f]+ [TDBR] [^\n]+" _strong "${_defined}")
  foreach(_line IN LISTS _strong)
    string(REGEX REPLACE "^[0-9a-f]+ [TDBR] " "" _name "${_line}")
    if(NOT DEFINED _home_${_name} OR _rank LESS _home_${_name})
      set(_home_${_name} ${_rank})
    endif()
  endforeach()
endforeach()

foreach(_object IN LISTS _objects)
  object_rank(${_object} _rank)
  if(_rank EQUAL -1)
    continue()
  endif()
  symbols(${_object} "-u" _undefined)
  string(REGEX MATCHALL "U [^\n]+" _needed "${_undefined}")
  foreach(_line IN LISTS _needed)
    string(SUBSTRING "${_line}" 2 -1 _name)
    if(DEFINED _home_${_name} AND _home_${_name} GREATER _rank)
      list(GET QEL_SOLVER_STACK ${_home_${_name}} _folder)
      execute_process(COMMAND c++filt "${_name}" OUTPUT_VARIABLE _readable
        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _filtered)
      if(NOT _filtered EQUAL 0 OR NOT _readable)
        set(_readable "${_name}")
      endif()
      string(APPEND _offenders "  ${_object}: ${_readable} (defined in solver/${_folder})\n")
    endif()
  endforeach()
endforeach()

string(REPLACE ";" " -> " _order "${QEL_SOLVER_STACK}")
if(_offenders)
  message(FATAL_ERROR "calls upward in solver/ (${_order}):\n${_offenders}")
endif()
if(QEL_STAMP)
  file(TOUCH ${QEL_STAMP})
endif()
