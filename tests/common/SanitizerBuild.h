// Which sanitizer this build runs under. GCC says so through __SANITIZE_*__,
// clang through __has_feature.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_UNDER_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define RUNNER_UNDER_TSAN 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) && !defined(RUNNER_UNDER_ASAN)
#define RUNNER_UNDER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(RUNNER_UNDER_TSAN)
#define RUNNER_UNDER_TSAN 1
#endif
