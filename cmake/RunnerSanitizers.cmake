# Sanitizer and fuzzing instrumentation.
#
# RUNNER_SANITIZE=address,undefined with RUNNER_FUZZ=ON is the one clang build
# that serves both the tests and the fuzz smoke: every object carries
# libFuzzer's coverage hooks (fuzzer-no-link), test programs link
# ASan/UBSan only, fuzz_* programs also link libFuzzer.

include_guard(GLOBAL)

if(RUNNER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RUNNER_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  if(NOT RUNNER_SANITIZE)
    set(RUNNER_SANITIZE address,undefined CACHE STRING "" FORCE)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(RUNNER_SANITIZE)
  add_compile_options(-fsanitize=${RUNNER_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${RUNNER_SANITIZE})
  set(RUNNER_MM_MALLOC ON CACHE BOOL "" FORCE)
endif()
if(RUNNER_MM_MALLOC)
  add_compile_definitions(QJ_MEMORY_USE_MALLOC=1)
endif()
