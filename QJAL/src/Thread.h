// A thread from the host's thread hooks. Owns one handle; empty when null.
#pragma once

#include "QJAL/src/QJAL.h"

namespace qjal {

class thread {
 public:
  thread() = default;
  thread(qjal_thread_entry entry, void* argument);
  ~thread();
  thread(thread&& other) noexcept;
  thread& operator=(thread&& other) noexcept;  // swaps handles
  thread(const thread&) = delete;
  thread& operator=(const thread&) = delete;

  // Starts a thread in this (empty) object. The handle is in place before
  // the entry runs, so a worker may poll its owner's stop_requested at once.
  void start(qjal_thread_entry entry, void* argument);
  // Asks the thread to stop, waits for it and empties the handle.
  void join();
  bool joinable() const { return m_handle != nullptr; }
  // Worker loops poll this; false for an empty thread.
  bool stop_requested() const;

  static void sleep(int milliseconds);
  static void init(const qjal_thrd_fns_t* fns);  // copies without checks; null = defaults

  static void (*_create)(void** handle, qjal_thread_entry entry, void* argument);
  static void (*_join)(void* handle);
  static void (*_sleep)(int milliseconds);
  static bool (*_stop_requested)(void* handle);

 private:
  void* m_handle = nullptr;
};

// The default thread hooks: a system thread with an atomic stop flag.
namespace default_thread {
void create(void** handle, qjal_thread_entry entry, void* argument);
void join(void* handle);
void sleep(int milliseconds);
bool stop_requested(void* handle);
}  // namespace default_thread

}  // namespace qjal
