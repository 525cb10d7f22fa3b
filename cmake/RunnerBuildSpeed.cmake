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

# Unity batches per module library: a module's sources compile as a few large
# units, so shared headers are parsed once per batch instead of once per file.
set(CMAKE_UNITY_BUILD ${RUNNER_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${RUNNER_UNITY_BATCH_SIZE})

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
