# cmake -DROOT=<source tree> -DSCRATCH=<empty folder> [-DSEED=<configured build>] -P CheckBackEdgeFails.cmake
cmake_minimum_required(VERSION 3.25)
# Copies the tree, makes the base library depend on start-up (a back edge to
# the top of the graph) and expects the configure to fail naming the cycle.
#
# A configured build given as SEED lends the copy its compiler description
# and its cache, less the entries naming its own folders: the compiler
# checks and package look-ups are then answered from the cache (a second
# configure of any tree skips them too), which is nearly all of a fresh
# configure's time. The module graph is not cached, so the copy's own
# CMakeLists.txt files still decide whether the configure fails.
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${ROOT}/ DESTINATION ${SCRATCH}/src PATTERN build EXCLUDE PATTERN .git EXCLUDE)

set(base_list ${SCRATCH}/src/Files/Base/CMakeLists.txt)
file(READ ${base_list} text)
string(REGEX REPLACE "runner_module\\(NAME base DEPS" "runner_module(NAME base DEPS startup" edited "${text}")
if(edited STREQUAL text)
  message(FATAL_ERROR "Could not add the back edge to ${base_list}")
endif()
file(WRITE ${base_list} "${edited}")

if(SEED AND EXISTS ${SEED}/CMakeCache.txt)
  file(GLOB described LIST_DIRECTORIES true ${SEED}/CMakeFiles/${CMAKE_VERSION})
  file(COPY ${described} DESTINATION ${SCRATCH}/build/CMakeFiles)
  file(STRINGS ${SEED}/CMakeCache.txt entries)
  set(kept "")
  # Entries only: a help comment whose entry is dropped would be a parse error.
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "${ROOT}" names_root)
    string(FIND "${entry}" "${SEED}" names_seed)
    if(entry MATCHES "^[^/#]" AND names_root EQUAL -1 AND names_seed EQUAL -1)
      string(APPEND kept "${entry}\n")
    endif()
  endforeach()
  file(WRITE ${SCRATCH}/build/CMakeCache.txt "${kept}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SCRATCH}/src -B ${SCRATCH}/build -DRUNNER_TESTS=OFF -DRUNNER_BENCH=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "The configure with base -> startup succeeded")
endif()
if(NOT errors MATCHES "Module dependency cycle: [a-z_]+( -> [a-z_]+)* -> ")
  message(FATAL_ERROR "The configure failed without naming a cycle:\n${errors}")
endif()
# CMake wraps a long message onto indented lines: the cycle is read whole.
string(REGEX MATCH "Module dependency cycle: [^\n]*(\n  [^\n]+)*" cycle "${errors}")
string(REGEX REPLACE "\n +" " " cycle "${cycle}")
if(NOT cycle MATCHES "base" OR NOT cycle MATCHES "startup")
  message(FATAL_ERROR "The named cycle misses the back edge: ${cycle}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "${cycle}")
