/*
 * Keeps the id of the thread that owns the script values in one atomic, which SetMain, Release and
 * Claim change and the checks compare with the caller's own id. A per-thread depth lets a worker
 * pass MayTouch inside a PrivateValuesScope. A handover needs Release first, then Claim on the
 * taking thread.
 */
#include "Files/Base/ValueThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// 0: not marked yet, the process's first thread (whose id is the process's);
// -1: released, nobody's.
std::atomic<long> s_mainThread{0};
constexpr long kReleased = -1;
// The kernel's thread id is fetched once per thread and reused by the checks.
thread_local const long t_thread = syscall(SYS_gettid);
thread_local int t_privateDepth = 0;

}  // namespace

void ValueThread_SetMain() { s_mainThread.store(t_thread, std::memory_order_relaxed); }

void ValueThread_Release() {
  if (!ValueThread_MayTouch()) ValueThread_Fail();
  s_mainThread.store(kReleased, std::memory_order_release);
}

void ValueThread_Claim() {
  long expected = kReleased;
  // The swap succeeds only from -1, so one of two rival claimants aborts. Its acquire side pairs
  // with the release store, which makes the previous owner's writes visible here.
  if (!s_mainThread.compare_exchange_strong(expected, t_thread, std::memory_order_acq_rel))
    ValueThread_Fail();
}

bool ValueThread_MayTouch() {
  if (t_privateDepth > 0) return true;
  const long main = s_mainThread.load(std::memory_order_relaxed);
  return t_thread == (main != 0 ? main : long(getpid()));
}

bool ValueThread_IsMain() {
  const long main = s_mainThread.load(std::memory_order_relaxed);
  return t_thread == (main != 0 ? main : long(getpid()));
}

void ValueThread_Fail() {
  std::fprintf(stderr,
               "A script value was touched outside the main thread: a worker builds values only inside a "
               "structure it hands over whole (PrivateValuesScope), else it hands over bytes\n");
  std::abort();
}

PrivateValuesScope::PrivateValuesScope() { ++t_privateDepth; }

PrivateValuesScope::~PrivateValuesScope() { --t_privateDepth; }
