# The sources of ours whose includes the include check reads: everything but third-party code
# (platform/occt holds the engine's) and build folders.
function(qel_include_check_sources root out)
  set(_folders toolkit platform meshview plugins tests bench examples)
  set(_globs "")
  foreach(_folder ${_folders})
    foreach(_extension h hpp hxx c cc cpp cxx)
      list(APPEND _globs ${root}/${_folder}/*.${_extension})
    endforeach()
  endforeach()
  # In a configure, a file added later makes the build glob again; a script globs as it runs.
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE _found ${_globs})
  else()
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${_globs})
  endif()
  list(FILTER _found EXCLUDE REGEX "^${root}/platform/occt/")
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
