# Installs the build into a fresh prefix, moves the prefix elsewhere (an installed package is
# relocatable), configures and builds tests/install/application against it with
# find_package(Qel) and runs the program. Any failing step fails the test.
cmake_minimum_required(VERSION 3.20)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${code}): ${line}")
  endif()
endfunction()

file(REMOVE_RECURSE ${QEL_WORK_DIR})
set(prefix ${QEL_WORK_DIR}/prefix)
# The application's sources, its project file named as CMake wants it (kept under another name
# in the tree, where every CMakeLists.txt below tests/ is a suite of the project).
file(COPY ${QEL_APPLICATION_DIR}/Application.cpp DESTINATION ${QEL_WORK_DIR}/source)
configure_file(${QEL_APPLICATION_DIR}/CMakeLists.txt.in ${QEL_WORK_DIR}/source/CMakeLists.txt COPYONLY)
run(${CMAKE_COMMAND} --install ${QEL_BUILD_DIR} --prefix ${QEL_WORK_DIR}/installed --component Qel)
file(RENAME ${QEL_WORK_DIR}/installed ${prefix})
# The kernel library's helper program is installed beside the library.
file(GLOB_RECURSE helper ${prefix}/*/brennik-steps)
list(LENGTH helper helpers)
if(NOT helpers EQUAL 1)
  message(FATAL_ERROR "the helper program is not installed once: ${helper}")
endif()
get_filename_component(helper_folder ${helper} DIRECTORY)
if(NOT EXISTS ${helper_folder}/libbrennik.so)
  message(FATAL_ERROR "the helper program is not beside the kernel library: ${helper}")
endif()
# Of the toolkit, the headers of the exported calls and what they include are installed; the
# layers' internals (the solver's test switches among them) are not.
set(toolkit_headers ${prefix}/include/qel/toolkit)
file(GLOB_RECURSE installed RELATIVE ${toolkit_headers} ${toolkit_headers}/*)
foreach(header core/calls/QelInteractionApi.h api/edits/QelUpdateApi.h core/enums/EnumNames.h
               core/frame/Array.h core/maths/Position.h core/support/YSKCallCounter.h)
  if(NOT header IN_LIST installed)
    message(FATAL_ERROR "not installed: ${header}")
  endif()
endforeach()
foreach(header IN LISTS installed)
  if(header MATCHES "^(model|solver|update|replay)/" OR NOT header MATCHES "^(api|core)/")
    message(FATAL_ERROR "an internal header is installed: ${header}")
  endif()
endforeach()
run(${CMAKE_COMMAND} -S ${QEL_WORK_DIR}/source -B ${QEL_WORK_DIR}/application
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${QEL_CXX_COMPILER} -DCMAKE_C_COMPILER=${QEL_C_COMPILER}
  -DCMAKE_BUILD_TYPE=RelWithDebInfo)
run(${CMAKE_COMMAND} --build ${QEL_WORK_DIR}/application)
run(${QEL_WORK_DIR}/application/qel_installed_application ${helper})
