# Helpers shared by every module, test, benchmark and fuzz target.
#
# Layout: one static library per source folder (Platform/, Files/Base/, QJAL/ ...),
# one test executable test_<module> per library under tests/<same folder>/,
# benchmarks under bench/<module>/ and fuzz targets under fuzz/<module>/.

include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ModuleGraph.cmake)

# Folders (relative to a root) that may hold a module's CMakeLists.txt.
set(RUNNER_MODULE_PATTERNS
  Platform/CMakeLists.txt
  Files/*/CMakeLists.txt
  Files/Graphics_API/*/CMakeLists.txt
  Files/Multiplayer/*/CMakeLists.txt
  QJAL/CMakeLists.txt
  desktop/CMakeLists.txt
  game/*/CMakeLists.txt
  multiplayer/CMakeLists.txt
  ui/CMakeLists.txt
  tools/*/CMakeLists.txt)

# Adds every module folder found under ROOT (prefixed by SUBDIR) in a stable order.
function(runner_add_module_dirs root subdir)
  set(found "")
  foreach(pattern IN LISTS RUNNER_MODULE_PATTERNS)
    file(GLOB lists RELATIVE ${root} CONFIGURE_DEPENDS ${root}/${pattern})
    list(APPEND found ${lists})
  endforeach()
  list(SORT found)
  foreach(list_file IN LISTS found)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${root}/${dir})
  endforeach()
endfunction()

# runner_module(NAME <name> [FOLDERS ...] [SOURCES ...] [DEPS ...] [PUBLIC_DEFS ...])
# Without SOURCES every .cpp of the module's folders is taken: the folder of
# the CMakeLists.txt, or FOLDERS (paths from the project root) for a library
# built from several folders. DEPS are the libraries the module may use; the
# module graph they form is checked for cycles once every module is known
# (cmake/ModuleGraph.cmake), and a module's files may include headers of its
# own folders and of the modules it reaches through DEPS only.
function(runner_module)
  cmake_parse_arguments(M "" "NAME" "FOLDERS;SOURCES;DEPS;PUBLIC_DEFS" ${ARGN})
  if(NOT M_FOLDERS)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(M_FOLDERS ${folder})
  endif()
  if(NOT M_SOURCES)
    foreach(folder IN LISTS M_FOLDERS)
      file(GLOB folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
           ${PROJECT_SOURCE_DIR}/${folder}/*.c)
      list(APPEND M_SOURCES ${folder_sources})
    endforeach()
  endif()
  runner_declare_module(${M_NAME} FOLDERS ${M_FOLDERS} DEPS ${M_DEPS})
  # A module whose sources are not written yet is a header-only placeholder.
  set(scope PUBLIC)
  if(M_SOURCES)
    add_library(${M_NAME} STATIC ${M_SOURCES})
  else()
    add_library(${M_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${M_NAME} ${scope} ${PROJECT_SOURCE_DIR})
  if(M_DEPS)
    target_link_libraries(${M_NAME} ${scope} ${M_DEPS})
  endif()
  if(M_PUBLIC_DEFS)
    target_compile_definitions(${M_NAME} ${scope} ${M_PUBLIC_DEFS})
  endif()
endfunction()

# runner_module_alias(<alias> <module>): another name of a module's library,
# for a folder that is built into a library of several folders.
function(runner_module_alias alias module)
  add_library(${alias} ALIAS ${module})
  runner_declare_alias(${alias} ${module})
endfunction()

# runner_game_program(<program> CODE <library> SOURCES ...): the runner program
# linked with a game's compiled code, built as the library CODE from SOURCES.
# Those define the tables of Files/Runner/CompiledGameCode.h: the tables are
# the program's own, start-up reads them but does not hold them.
function(runner_game_program program)
  cmake_parse_arguments(G "" "CODE" "SOURCES" ${ARGN})
  add_library(${G_CODE} STATIC ${G_SOURCES})
  target_include_directories(${G_CODE} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${G_CODE} PUBLIC runtime gamereader)
  add_executable(${program} ${PROJECT_SOURCE_DIR}/desktop/main.cpp)
  target_link_libraries(${program} PRIVATE desktop ${G_CODE})
  # Native extensions find the map, list and buffer functions by plain name.
  set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# runner_test(<module> [SHARDS n] [COST s] [SOURCES ...] [DEPS ...] [LABELS ...] [THREADED ...] [ALONE ...])
# Builds test_<module> from every .cpp of the folder (or SOURCES) and registers
# its cases with CTest (cases that start programs and wait on them are split
# off with runner_cases_apart, tests/CMakeLists.txt). Label "threaded" puts
# the whole suite in the ThreadSanitizer run; THREADED names the few files of a suite whose cases use
# threads (and the files they need): the ThreadSanitizer build compiles and
# runs only those, so it need not compile every test of the upper modules.
# SHARDS n splits a long suite into n processes of every n-th case, so that on
# two cores the run does not end waiting on one suite.
# COST s, the suite's rough run time under the sanitizers in seconds, makes
# CTest start it before the short ones: a fresh clone has no timings of its
# own, and a long suite that starts last ends the run on one busy core.
# ALONE names files that compile as units of their own rather than in the
# suite's unity batches, because a file-local name of theirs clashes with
# another file's.
function(runner_test module)
  cmake_parse_arguments(T "" "SHARDS;COST" "SOURCES;DEPS;LABELS;THREADED;ALONE" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(T_ALONE)
    set_source_files_properties(${T_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(T_THREADED AND RUNNER_SANITIZE STREQUAL "thread")
    list(TRANSFORM T_THREADED PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(T_SOURCES ${T_THREADED})
    list(PREPEND T_LABELS threaded)
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  set(target test_${module})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${module} ${T_DEPS} runner_test_main)
  # Every test unit sees RUNNER_TEST_DATA_DIR without naming the checkout's
  # folder on its command line (which would defeat ccache in other folders).
  target_compile_options(${target} PRIVATE -include tests/common/TestDataDir.h)
  runner_test_options(${target})
  if("threaded" IN_LIST T_LABELS)
    add_dependencies(threaded_tests ${target})
  endif()
  if(NOT RUNNER_TEST_CASES)
    # The whole suite runs in one process. Starting a sanitizer-built suite
    # (relocating its libraries, the sanitizers' set-up, the leak scan at exit)
    # costs about half a CPU second, more than most cases take: once per case,
    # start-up was most of the test stages' time.
    set(labels ${T_LABELS} ${module})
    if(NOT T_SHARDS OR T_SHARDS LESS 2)
      add_test(NAME ${module} COMMAND ${target})
      set_tests_properties(${module} PROPERTIES LABELS "${labels}" TIMEOUT 1800)
      if(T_COST)
        set_tests_properties(${module} PROPERTIES COST ${T_COST})
      endif()
      return()
    endif()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${module}.shard${shard} COMMAND ${target})
      set_tests_properties(${module}.shard${shard} PROPERTIES LABELS "${labels}" TIMEOUT 1800
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
      if(T_COST)
        set_tests_properties(${module}.shard${shard} PROPERTIES COST ${T_COST})
      endif()
    endforeach()
    return()
  endif()
  # gtest_discover_tests flattens its property list, so a test carries one
  # label: the suite's own (e.g. "threaded") or the module name. Modules are
  # selected by name prefix anyway (ctest -R '^<module>[.]').
  set(label ${module})
  if(T_LABELS)
    list(GET T_LABELS 0 label)
  endif()
  # Listing a sanitizer build's tests takes seconds on a loaded machine; the
  # default five-second limit then fails the whole run.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_PREFIX "${module}."
    PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()

# runner_build_paths(<target> NAME path ...): paths of the build folder (a
# program a test starts, a file the build writes; generator expressions
# allowed) as the macros NAME, each a const char* to the absolute path, in
# the target's sources. The paths sit in one small generated unit of the
# target: a macro with a path on each unit's command line would make every
# unit using it miss ccache in a clone in another folder. The unit holds
# each path relative to the program's own folder and makes it absolute when
# first asked, so the program's bytes are the same in every clone and the
# link launcher can reuse it.
function(runner_build_paths target)
  set(header "#pragma once\n")
  set(source "#include <unistd.h>\n\n#include <filesystem>\n#include <string>\n\nnamespace {\n\n")
  string(APPEND source "std::string FromProgramFolder(const char* relative) {\n")
  string(APPEND source "  char self[4096];\n")
  string(APPEND source "  const ssize_t length = readlink(\"/proc/self/exe\", self, sizeof self - 1);\n")
  string(APPEND source "  if (length <= 0) return relative;\n")
  string(APPEND source "  self[length] = '\\0';\n")
  string(APPEND source "  return (std::filesystem::path(self).parent_path() / relative).lexically_normal().string();\n")
  string(APPEND source "}\n\n}  // namespace\n")
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest name path)
    string(APPEND header "const char* RunnerBuildPath_${name}();\n")
    string(APPEND source "\nconst char* RunnerBuildPath_${name}() {\n")
    string(APPEND source "  static const std::string path = FromProgramFolder(")
    string(APPEND source "\"$<PATH:RELATIVE_PATH,${path},$<TARGET_FILE_DIR:${target}>>\");\n")
    string(APPEND source "  return path.c_str();\n}\n")
    target_compile_definitions(${target} PRIVATE "${name}=RunnerBuildPath_${name}()")
  endwhile()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths)
  file(GENERATE OUTPUT ${base}.h CONTENT "${header}")
  file(GENERATE OUTPUT ${base}.cpp CONTENT "${source}")
  set_source_files_properties(${base}.cpp PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${base}.cpp)
  target_compile_options(${target} PRIVATE "SHELL:-include ${base}.h")
endfunction()

# runner_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program.
function(runner_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} runner_bench_support benchmark::benchmark)
  add_dependencies(benchmarks bench_${name})
endfunction()

# runner_fuzz(<name> SOURCES ... DEPS ...): a libFuzzer target.
function(runner_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${F_DEPS})
  add_dependencies(fuzzers fuzz_${name})
endfunction()
