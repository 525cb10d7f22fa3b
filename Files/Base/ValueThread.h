// Which thread may touch script values. Strings, arrays, structs and value
// cells belong to the main thread: their counts are raised and dropped with
// no lock. Another thread builds values only inside a structure no other
// thread can reach yet (an event map it is filling), within a
// PrivateValuesScope, and hands that structure over whole; otherwise a worker
// hands over bytes, never values.
//
// Debug and sanitizer builds check the rule where a string record is made
// and where its last count goes, and abort with a message when it is broken;
// other builds check nothing.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RUNNER_CHECK_VALUE_THREAD 1
#endif
#endif
#if !defined(RUNNER_CHECK_VALUE_THREAD) && \
    (!defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#define RUNNER_CHECK_VALUE_THREAD 1
#endif

// Makes the calling thread the main one (start-up does, on the thread that
// runs the game). Until then the process's first thread is the main one.
void ValueThread_SetMain();
// Hands the values to another thread while the owning one waits (a modal
// message box with the debugger link answering meanwhile): the owner
// releases them, the other thread claims them, and back the same way. While
// released no thread may touch them; claiming values not released aborts.
void ValueThread_Release();
void ValueThread_Claim();
// True on the main thread and inside a PrivateValuesScope.
bool ValueThread_MayTouch();
// True on the main thread only (a PrivateValuesScope does not count): for
// code that shares counted values between structures.
bool ValueThread_IsMain();
// Aborts with a message naming the rule when ValueThread_MayTouch is false.
void ValueThread_Fail();

// While one lives on a thread, that thread may build values that no other
// thread can reach yet. Scopes nest.
class PrivateValuesScope {
 public:
  PrivateValuesScope();
  ~PrivateValuesScope();
  PrivateValuesScope(const PrivateValuesScope&) = delete;
  PrivateValuesScope& operator=(const PrivateValuesScope&) = delete;
};

#ifdef RUNNER_CHECK_VALUE_THREAD
#define VALUE_THREAD_CHECK()                         \
  do {                                               \
    if (!ValueThread_MayTouch()) ValueThread_Fail(); \
  } while (false)
#else
#define VALUE_THREAD_CHECK() ((void)0)
#endif
