// One of the decoding threads: the tasks it decodes, those handed to it and
// not yet taken up, those finished and waiting for collection, and the
// messages for its tasks. In thread mode 0 it has no thread of its own and
// the caller ticks it.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <utility>

#include "QJAL/src/DecodingTask.h"
#include "QJAL/src/Mutex.h"
#include "QJAL/src/Thread.h"

class DecodingThreadPool;

class DecodingThread {
 public:
  // Answers of PushMessage.
  enum MessageResult : int { NO_TASK = 0, ACCEPTED = 1, TASK_FINISHED = 2 };

  // Starts the thread function when the pool's mode is 1.
  explicit DecodingThread(DecodingThreadPool& pool);
  // Joins the thread; the tasks of all three lists are destroyed.
  ~DecodingThread();
  DecodingThread(const DecodingThread&) = delete;
  DecodingThread& operator=(const DecodingThread&) = delete;

  // One cycle: take up pending tasks and messages, then open, confirm and
  // run each active task; finished ones move to the completed list.
  void Tick();
  void QueueTask(DecodingTask&& task);
  // Active and pending tasks.
  size_t GetNumTasks();
  // Whether an active or pending task decodes from that memory.
  bool IsReading(const void* memory);
  MessageResult PushMessage(int32_t voice, const DecodingTask::Message& message);
  // Moves every completed task to the end of `out`.
  void GetCompletedTasks(std::list<DecodingTask>& out);
  void CheckSuspend();
  bool ShouldQuit() const { return m_thread.stop_requested(); }

 private:
  static void ThreadFn(void* self);

  qjal::thread m_thread;
  // Guards the pending and completed lists, the message FIFO and the active
  // list's membership (only this thread changes it). Never held with another
  // library lock.
  qjal::mutex m_lock;
  std::list<DecodingTask> m_active;
  std::list<DecodingTask> m_pending;
  std::list<DecodingTask> m_completed;
  std::deque<std::pair<int32_t, DecodingTask::Message>> m_messages;
  DecodingThreadPool& m_pool;
};
