# cmake -DCOMMANDS=<compile_commands.json> -DSOURCE_DIR=<root> -DBINARY_DIR=<build> -DCLANG=<clang++>
#   -DPCH_DIR=<folder> -DOUT=<file> -P QelClangCommands.cmake
# Writes one shell line a source of ours (a file under SOURCE_DIR and not under BINARY_DIR, each
# once) into OUT: its compile command from the database with CLANG in place of the compiler (and
# of a compiler cache before it), -fsyntax-only and -Werror (our code compiles without a
# warning from either compiler), run in its own folder. Into OUT.pch it writes
# the lines that make the precompiled headers those commands read first, one for each set of
# language flags (what parsing depends on: -std, -f, -W, NDEBUG and the test framework's
# settings): the standard headers most sources include (QelClangPrelude.h), and for a source
# under tests/ the test framework's too (QelClangTestPrelude.h), in place of the precompiled
# header the build may force into tests. Flags that change only the code made (optimisation,
# debug information, position independence, symbol visibility, frame pointers) are left out, so
# that the sources share few such headers. With -DSHIPPED=ON only the libraries' sources and the
# fuzz programs' are taken (what the libFuzzer build compiles with clang), not the suites,
# benchmarks and examples, which only g++ builds.
cmake_minimum_required(VERSION 3.20)
file(READ "${COMMANDS}" database)
string(JSON count LENGTH "${database}")
set(lines "")
set(pchLines "")
set(seen "")
set(keys "")
set(tests "${SOURCE_DIR}/tests")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON source GET "${database}" ${i} file)
    string(JSON directory GET "${database}" ${i} directory)
    string(JSON command GET "${database}" ${i} command)
    cmake_path(IS_PREFIX SOURCE_DIR "${source}" NORMALIZE ours)
    cmake_path(IS_PREFIX BINARY_DIR "${source}" NORMALIZE generated)
    if(NOT ours OR generated OR source IN_LIST seen)
      continue()
    endif()
    if(SHIPPED)
      file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
      if(relative MATCHES "^(tests|bench|examples)/" AND NOT relative MATCHES "^tests/fuzz/")
        continue()
      endif()
    endif()
    list(APPEND seen "${source}")
    # The compiler is the first word, after a compiler cache's when the build runs one.
    # A space before the flags, so that the first is matched as every other is.
    string(REGEX REPLACE "^([^ ]*ccache +)?[^ ]+ (.*)$" " \\2" command "${command}")
    foreach(codeOnly " -o [^ ]+" " -M[TF] [^ ]+" " -MD" " -O[^ ]*" " -g[^ ]*" " -fPI[CE]"
                     " -fvisibility[^ ]*" " -fno-omit-frame-pointer")
      # Twice: a match takes the space after it, which the same flag just after it needs.
      string(REGEX REPLACE "${codeOnly}( |$)" "\\1" command "${command}")
      string(REGEX REPLACE "${codeOnly}( |$)" "\\1" command "${command}")
    endforeach()
    # The header the build precompiles for the tests, when it does, is the test prelude's part.
    string(REGEX REPLACE " -include [^ ]*cmake_pch[.]hxx" "" command "${command}")
    set(prelude QelClangPrelude.h)
    cmake_path(IS_PREFIX tests "${source}" NORMALIZE test)
    if(test)
      set(prelude QelClangTestPrelude.h)
    endif()
    string(REGEX MATCHALL " -(std=|f|W|DNDEBUG|DGTEST_)[^ ]*" language " ${command}")
    string(JOIN "" language ${language})
    string(MD5 key "${language} ${prelude}")
    set(pch "${PCH_DIR}/${key}.pch")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      string(APPEND pchLines "${CLANG}${language} -x c++-header "
                             "'${CMAKE_CURRENT_LIST_DIR}/${prelude}' -o '${pch}'\n")
    endif()
    string(APPEND lines "cd '${directory}' && ${CLANG} -fsyntax-only -Werror -include-pch '${pch}' "
                        "${command}\n")
  endforeach()
endif()
file(WRITE "${OUT}" "${lines}")
file(WRITE "${OUT}.pch" "${pchLines}")
