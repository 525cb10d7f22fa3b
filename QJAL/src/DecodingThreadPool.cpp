/*
 * Spreads decoding tasks over a fixed set of threads and routes messages to whichever one holds
 * the task. Suspension is a handshake under m_lock: SuspendAll raises a flag, each thread counts
 * itself as parked, and ResumeAll clears both and bumps a generation number that releases the
 * parked threads.
 */
#include "QJAL/src/DecodingThreadPool.h"

#include "QJAL/src/DecodingThread.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"

// The mode is held by reference, so the caller's variable must outlive the pool.
DecodingThreadPool::DecodingThreadPool(const ThreadMode& mode) : m_mode(mode) { Init(); }

DecodingThreadPool::~DecodingThreadPool() { Quit(); }

void DecodingThreadPool::Init() {
  m_threads.reserve(THREAD_COUNT);
  while (m_threads.size() < THREAD_COUNT) m_threads.push_back(std::make_unique<DecodingThread>(*this));
}

void DecodingThreadPool::Quit() { m_threads.clear(); }

void DecodingThreadPool::SuspendAll() {
  qjal::mutex_lock hold(m_lock);
  m_suspendRequested.store(true);
  m_wake.notify_all();
  // Without threads of their own nothing runs while suspended anyway.
  if (m_mode != THREAD_MODE_THREADS || m_threads.empty()) return;
  // The wait releases m_lock, which the threads need in order to count themselves. A decoding
  // thread calling this would wait for itself.
  m_wake.wait(m_lock, [&] { return m_suspended.load() >= THREAD_COUNT; });
}

void DecodingThreadPool::ResumeAll() {
  qjal::mutex_lock hold(m_lock);
  // Count, flag and generation change under one lock, so a waking thread sees all three or none.
  m_suspended.store(0);
  m_suspendRequested.store(false);
  ++m_resumes;
  m_wake.notify_all();
}

void DecodingThreadPool::TickAll() {
  if (m_mode != THREAD_MODE_CALLER) return;
  for (auto& thread : m_threads) thread->Tick();
}

void DecodingThreadPool::DelegateTask(DecodingTask&& task) {
  if (m_threads.empty()) return;
  DecodingThread* chosen = nullptr;
  size_t fewest = 0;
  for (auto& thread : m_threads) {
    const size_t n = thread->GetNumTasks();
    // The strict comparison gives ties to the earlier thread: loads of 2, 1, 1, 3 pick the second.
    if (!chosen || n < fewest) {
      chosen = thread.get();
      fewest = n;
    }
  }
  chosen->QueueTask(std::move(task));
}

void DecodingThreadPool::PushMessage(int32_t voice, const DecodingTask::Message& message) {
  for (auto& thread : m_threads) {
    // NO_TASK moves on to the next thread; either other answer ends the search.
    switch (thread->PushMessage(voice, message)) {
      case DecodingThread::ACCEPTED:
        return;
      case DecodingThread::TASK_FINISHED:
        qjal::log::print(
            QJAL_LOG_WARNING,
            "Warning: Message for sound with id %d was rejected as it has finished and is waiting to "
            "deinitialise\n",
            voice);
        return;
      default:
        break;
    }
  }
  qjal::log::print(QJAL_LOG_ERROR, "Error: Could not find decoding task for sound with id %d\n", voice);
}

std::list<DecodingTask> DecodingThreadPool::GetCompletedTasks() {
  std::list<DecodingTask> done;
  for (auto& thread : m_threads) thread->GetCompletedTasks(done);
  return done;
}

bool DecodingThreadPool::IsReading(const void* memory) {
  for (auto& thread : m_threads) {
    if (thread->IsReading(memory)) return true;
  }
  return false;
}
