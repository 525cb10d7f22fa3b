# What keeps builds short: ccache, a fast linker, unity batches and a
# precompiled header for the test programs. Included before any target exists.

include_guard(GLOBAL)
include(CheckLinkerFlag)

option(RUNNER_UNITY "Compile each library in unity batches (OFF: one unit per source file)" ON)
set(RUNNER_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity batch")
# A test unit is nearly all GoogleTest and standard headers (about 120 000
# lines against 3 000 of its own), so the precompiled header halves its
# compile time, and test units are three quarters of a build from scratch.
# Off by default all the same: the header records absolute paths, so in any
# other folder (a fresh clone, another work tree) every test unit misses
# ccache, and a kept cache is what keeps CI short as the code grows. CI turns
# it on when its cache is empty (.ci/run).
option(RUNNER_PCH "Precompile GoogleTest and the standard headers the test programs use" OFF)
set(RUNNER_LINKER auto CACHE STRING "Linker: auto (mold, else lld, else the compiler's), mold, lld or default")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
# __FILE__ (assertions, the memory manager's allocation records) names sources
# from the project root. A unity batch includes its sources by absolute path,
# and an absolute name in the preprocessed text would miss ccache in every
# other folder (a fresh clone, another work tree).
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Dozens of test programs each link several large static libraries; the
# system linker spends more time on that than mold or lld.
set(candidates ${RUNNER_LINKER})
if(RUNNER_LINKER STREQUAL "auto")
  set(candidates mold lld)
endif()
set(RUNNER_LINKER_USED default)
foreach(linker IN LISTS candidates)
  if(linker STREQUAL "default")
    break()
  endif()
  check_linker_flag(CXX -fuse-ld=${linker} RUNNER_HAS_LINKER_${linker})
  if(RUNNER_HAS_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    set(RUNNER_LINKER_USED ${linker})
    break()
  elseif(NOT RUNNER_LINKER STREQUAL "auto")
    message(FATAL_ERROR "RUNNER_LINKER=${linker} but the compiler cannot link with it")
  endif()
endforeach()
message(STATUS "Linker: ${RUNNER_LINKER_USED}")

# With every compile a cache hit, links are most of what a fresh clone's
# build still does. The launcher keys a program on its link command (the
# checkout and build folders written relative), the content of its inputs and
# the identity of the compiler, linker and system libraries, and puts the
# program stored for that key in place instead of linking again.
option(RUNNER_LINK_CACHE "Reuse programs linked before from the same inputs (scripts/link-cache)" ON)
if(RUNNER_LINK_CACHE)
  # The interpreter itself, not a version manager's shim in front of it: the
  # launcher runs once per link, and a shim costs more than the launcher.
  find_program(RUNNER_PYTHON3 python3 REQUIRED)
  execute_process(COMMAND ${RUNNER_PYTHON3} -c "import sys; print(sys.executable)"
                  OUTPUT_VARIABLE runner_python OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE runner_python_failed)
  if(runner_python_failed OR NOT runner_python)
    set(runner_python ${RUNNER_PYTHON3})
  endif()
  set(runner_link_launcher ${runner_python} -S ${PROJECT_SOURCE_DIR}/scripts/link-cache --root=${PROJECT_SOURCE_DIR}
                           --build=${CMAKE_BINARY_DIR})
  set(CMAKE_C_LINKER_LAUNCHER ${runner_link_launcher})
  set(CMAKE_CXX_LINKER_LAUNCHER ${runner_link_launcher})
  # Archives too: with every object a compiler cache hit, an archive step was
  # two starts of the archiver tools (llvm-ar and llvm-ranlib load all of
  # LLVM, about 0.4 s a library) to write the same bytes again. The launcher
  # runs ranlib itself on a miss, so the finish step is left empty.
  set(runner_archive_launcher "")
  foreach(part IN LISTS runner_link_launcher)
    string(APPEND runner_archive_launcher "\"${part}\" ")
  endforeach()
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE
        "${runner_archive_launcher}\"--ranlib=<CMAKE_RANLIB>\" <CMAKE_AR> qc <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "")
  endforeach()
endif()

# Unity batches per module library: a module's sources compile as a few large
# units, so shared headers are parsed once per batch instead of once per file.
# The properties choose the targets and batch sizes; the batch files
# themselves are written by runner_write_unity_batches below.
set(CMAKE_UNITY_BUILD ${RUNNER_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${RUNNER_UNITY_BATCH_SIZE})

# With ccache's base folder set, the compiler sees the checkout's paths
# relative to the build folder (../../Files/...); __FILE__ then names sources
# from the project root as well.
file(RELATIVE_PATH runner_root_from_build ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
string(REGEX REPLACE "/$" "" runner_root_from_build "${runner_root_from_build}")
if(runner_root_from_build)
  add_compile_options(-fmacro-prefix-map=${runner_root_from_build}/=)
endif()

# A test unit is nearly all GoogleTest and standard headers (about 120 000
# preprocessed lines against 3 000 of its own), so test programs compile in
# unity batches too; unlike the precompiled header, a batch names no absolute
# path and hits ccache in any folder.
set(RUNNER_TEST_UNITY_BATCH_SIZE 8 CACHE STRING "Test source files per unity batch")

# runner_test_options(<target>): how a test program's own sources compile.
# In unity batches (file-local helpers of one test program therefore need
# distinct names, or the file is marked SKIP_UNITY_BUILD_INCLUSION),
# unoptimised and without libFuzzer's coverage hooks: test code only drives the
# libraries, which keep their optimisation and instrumentation, and this more
# than halves the tests' compile time.
function(runner_test_options target)
  set_property(TARGET ${target} PROPERTY UNITY_BUILD ${RUNNER_UNITY})
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE ${RUNNER_TEST_UNITY_BATCH_SIZE})
  target_compile_options(${target} PRIVATE -O0)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes every file of a unity batch for a header (the batch is the
    # main file), and in a header a class deriving from a type in an anonymous
    # namespace is worth a warning; a test derived from its own file's fixture
    # is that case and harmless.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(RUNNER_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(RUNNER_PCH AND NOT target STREQUAL "runner_test_main")
    target_precompile_headers(${target} REUSE_FROM runner_test_main)
  endif()
endfunction()

# Precompiles the headers nearly every test unit includes, on the target all
# test programs link.
function(runner_test_pch_headers target)
  if(NOT RUNNER_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits>
    <memory> <string> <thread> <vector>)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without it a rebuilt header changes every user's ccache key.
    target_compile_options(${target} PUBLIC "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# runner_write_unity_batches(): called once every target exists. Writes the
# unity batches of every target whose UNITY_BUILD is on, with CMake's own
# choice of files (its order, UNITY_BUILD_BATCH_SIZE files a batch, per
# language, files with SKIP_UNITY_BUILD_INCLUSION or compile properties of
# their own left out), and compiles those instead of CMake's. CMake's batch
# files include their sources by absolute path, so in a fresh clone each
# batch's text differs and ccache must preprocess it to find the hit (0.6
# to 1.0 s a batch against 0.1 to 0.2 s for a direct hit); these include a
# source inside the checkout by its path from the project root, found
# through the root include folder, so the batch reads the same in every
# clone. A batch's members leave the target's sources (an edit still
# rebuilds their batch through its dependency file); a file two targets
# share stays in the other's.
function(runner_write_unity_batches)
  if(NOT RUNNER_UNITY)
    return()
  endif()
  runner_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR NOT unity)
      continue()
    endif()
    get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(kept_sources ${sources})
    set(generated_members "")
    set(batches "")
    foreach(lang c cxx)
      set(members "")
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        get_filename_component(ext ${source} LAST_EXT)
        if(lang STREQUAL "cxx" AND NOT ext MATCHES "^\\.(cpp|cc|cxx)$")
          continue()
        elseif(lang STREQUAL "c" AND NOT ext STREQUAL ".c")
          continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        set(kept ON)
        foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
                         COMPILE_FLAGS INCLUDE_DIRECTORIES)
          get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
          if(value)
            set(kept OFF)
          endif()
        endforeach()
        if(kept)
          list(APPEND members ${path})
          # A generated member stays in the target's sources, as a header, so
          # the command that writes it still runs before its batch compiles.
          get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
          string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
          if(generated OR in_build EQUAL 0)
            set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
            list(APPEND generated_members ${path})
          else()
            list(REMOVE_ITEM kept_sources ${source})
          endif()
        endif()
      endforeach()
      set(index 0)
      while(members)
        list(LENGTH members count)
        if(size GREATER 0 AND count GREATER size)
          list(SUBLIST members 0 ${size} batch)
          list(SUBLIST members ${size} -1 members)
        else()
          set(batch ${members})
          set(members "")
        endif()
        set(text "")
        set(depends "")
        foreach(path IN LISTS batch)
          if(path IN_LIST generated_members)
            list(APPEND depends ${path})
          endif()
          file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
          if(NOT relative MATCHES "^\\.\\./")
            set(path ${relative})
          endif()
          string(APPEND text "#include \"${path}\"\n")
        endforeach()
        set(file ${binary_dir}/unity/${target}_${index}.${lang})
        file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
        if(depends)
          set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${depends}")
        endif()
        list(PREPEND batches ${file})
        math(EXPR index "${index} + 1")
      endwhile()
    endforeach()
    set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
    if(batches)
      # CMake's order: batches first, last batch first, then the other files.
      # Objects reach the link in this order, and so do the test cases they
      # register: two cases of the code suite fail when they run after cases
      # that leave the runtime's global tables changed (--gtest_shuffle shows it).
      set_property(TARGET ${target} PROPERTY SOURCES ${batches} ${kept_sources})
      target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
  endforeach()
endfunction()

# runner_targets_below(<folder> <variable>): the targets of a folder and its
# subfolders, in the order they were added.
function(runner_targets_below folder variable)
  get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    runner_targets_below(${subfolder} below)
    list(APPEND found ${below})
  endforeach()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
