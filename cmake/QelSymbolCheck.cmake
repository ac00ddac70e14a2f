# Script mode: fails naming every object file that needs a kernel (BQ_) or add-on (HXR_) call.
# The include path keeps the kernel's headers from the folders outside the kernel facade and the
# Model wrappers, but a call declared by hand compiles without them; what an object needs from
# elsewhere is what its undefined symbols say, however it came to name them.
#   cmake -DQEL_NM=<nm> -DQEL_OBJECT_LIST=<file of object paths, one a line>
#         [-DQEL_STAMP=<file>] -P QelSymbolCheck.cmake
file(STRINGS ${QEL_OBJECT_LIST} _objects)
set(_offenders "")
foreach(_object IN LISTS _objects)
  execute_process(COMMAND ${QEL_NM} -u -C ${_object}
    OUTPUT_VARIABLE _undefined RESULT_VARIABLE _code ERROR_VARIABLE _error)
  if(NOT _code EQUAL 0)
    message(FATAL_ERROR "could not list the symbols of ${_object}:\n${_error}")
  endif()
  string(REGEX MATCHALL "U (BQ|HXR)_[A-Za-z0-9_]*" _calls "${_undefined}")
  list(REMOVE_DUPLICATES _calls)
  foreach(_call IN LISTS _calls)
    string(SUBSTRING "${_call}" 2 -1 _call)
    string(APPEND _offenders "  ${_object}: ${_call}\n")
  endforeach()
endforeach()
if(_offenders)
  message(FATAL_ERROR "kernel or add-on calls outside the kernel facade and the Model wrappers "
    "(query through core/kernel, change bodies through model/transaction):\n${_offenders}")
endif()
if(QEL_STAMP)
  file(TOUCH ${QEL_STAMP})
endif()
