# cmake -DROOT=<source tree> -DSCRATCH=<empty folder> -P CheckBackEdgeFails.cmake
cmake_minimum_required(VERSION 3.25)
# Copies the tree, makes the base library depend on start-up (a back edge to
# the top of the graph) and expects the configure to fail naming the cycle.
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${ROOT}/ DESTINATION ${SCRATCH}/src PATTERN build EXCLUDE PATTERN .git EXCLUDE)

set(base_list ${SCRATCH}/src/Files/Base/CMakeLists.txt)
file(READ ${base_list} text)
string(REGEX REPLACE "runner_module\\(NAME base DEPS" "runner_module(NAME base DEPS startup" edited "${text}")
if(edited STREQUAL text)
  message(FATAL_ERROR "Could not add the back edge to ${base_list}")
endif()
file(WRITE ${base_list} "${edited}")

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
