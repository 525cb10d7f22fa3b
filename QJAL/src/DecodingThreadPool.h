// The four decoding threads that feed streamed voices, on a 16 ms cycle:
// new tasks go to the least loaded thread, messages find their task's
// thread, and suspension parks every thread before it returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "QJAL/src/DecodingTask.h"
#include "QJAL/src/Mutex.h"

class DecodingThread;

// 1: the pool runs threads of its own. 0: QJAL_SubTick does their work on
// the caller's thread.
enum ThreadMode : int32_t { THREAD_MODE_CALLER = 0, THREAD_MODE_THREADS = 1 };

class DecodingThreadPool {
 public:
  static constexpr int THREAD_COUNT = 4;
  static constexpr int THREAD_PERIOD = 16;  // milliseconds per cycle

  // Makes the threads at once.
  explicit DecodingThreadPool(const ThreadMode& mode);
  ~DecodingThreadPool();
  DecodingThreadPool(const DecodingThreadPool&) = delete;
  DecodingThreadPool& operator=(const DecodingThreadPool&) = delete;

  void Init();
  // Joins every thread and destroys the tasks they hold.
  void Quit();
  // Returns only when every thread is parked.
  void SuspendAll();
  void ResumeAll();
  // Mode 0 only: one cycle of every thread on the caller's thread.
  void TickAll();
  void DelegateTask(DecodingTask&& task);
  // Logs when no thread takes the message.
  void PushMessage(int32_t voice, const DecodingTask::Message& message);
  std::list<DecodingTask> GetCompletedTasks();
  // Whether a task not yet finished decodes from that memory.
  bool IsReading(const void* memory);
  ThreadMode GetMode() const { return m_mode; }
  size_t GetThreadCount() const { return m_threads.size(); }
  DecodingThread& GetThread(size_t i) { return *m_threads[i]; }
  int64_t GetSuspendedCount() const { return m_suspended.load(); }

 private:
  friend class DecodingThread;

  std::vector<std::unique_ptr<DecodingThread>> m_threads;
  // Guards the suspend handshake and the waits on m_wake.
  qjal::mutex m_lock;
  std::atomic<int64_t> m_suspended{0};
  std::atomic<bool> m_suspendRequested{false};
  uint64_t m_resumes = 0;  // ResumeAll calls so far
  std::condition_variable_any m_wake;
  const ThreadMode& m_mode;
};
