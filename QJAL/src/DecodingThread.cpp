/*
 * Runs a set of decoding tasks in cycles, either on a thread of its own or on the caller's. Other
 * threads reach it through the pending list and the message FIFO, and Tick takes both over under
 * the lock, then decodes without holding it. Callers therefore wait for short list operations, not
 * for decoding. Suspension goes through the pool's separate lock and counter.
 */
#include "QJAL/src/DecodingThread.h"

#include <chrono>

#include "QJAL/src/DecodingThreadPool.h"

namespace {

bool HasId(const std::list<DecodingTask>& tasks, int32_t voice) {
  for (const DecodingTask& task : tasks) {
    if (task.GetId() == voice) return true;
  }
  return false;
}

}  // namespace

DecodingThread::DecodingThread(DecodingThreadPool& pool) : m_pool(pool) {
  // Started in the body, when the lists and the lock are already constructed, because the new
  // thread uses them at once.
  if (pool.GetMode() == THREAD_MODE_THREADS) m_thread.start(ThreadFn, this);
}

// The join comes before the members are destroyed, so the thread cannot touch a list that is gone.
DecodingThread::~DecodingThread() { m_thread.join(); }

void DecodingThread::Tick() {
  {
    qjal::mutex_lock hold(m_lock);
    m_active.splice(m_active.end(), m_pending);
    // Pending tasks were spliced in first, so a message for a task queued since the last cycle
    // finds it. A message whose task has completed in the meantime matches nothing and is dropped
    // by the clear.
    for (const auto& [voice, message] : m_messages) {
      for (DecodingTask& task : m_active) {
        if (task.GetId() != voice) continue;
        task.PushMessage(message);
        break;
      }
    }
    m_messages.clear();
  }
  const bool threads = m_pool.GetMode() == THREAD_MODE_THREADS;
  for (auto it = m_active.begin(); it != m_active.end();) {
    DecodingTask& task = *it;
    // Checked before each task, so a suspension waits for at most one task's pass rather than the
    // whole cycle. m_lock is not held here, as this may park.
    if (threads) CheckSuspend();
    // The three tests run in sequence, so a stream that opens immediately goes from NEW to
    // decoding in one cycle.
    if (task.GetState() == DecodingTask::NEW) task.Setup();
    if (task.GetState() == DecodingTask::OPENING) task.CheckSetup();
    if (task.GetState() == DecodingTask::RUNNING) task.Run();
    // Taken before the splice, after which the iterator belongs to m_completed and would advance
    // through that list.
    auto next = std::next(it);
    if (task.Finished()) {
      qjal::mutex_lock hold(m_lock);
      m_completed.splice(m_completed.end(), m_active, it);
    }
    it = next;
  }
}

void DecodingThread::QueueTask(DecodingTask&& task) {
  qjal::mutex_lock hold(m_lock);
  m_pending.push_back(std::move(task));
}

size_t DecodingThread::GetNumTasks() {
  qjal::mutex_lock hold(m_lock);
  return m_active.size() + m_pending.size();
}

bool DecodingThread::IsReading(const void* memory) {
  qjal::mutex_lock hold(m_lock);
  for (const auto* tasks : {&m_active, &m_pending}) {
    for (const DecodingTask& task : *tasks) {
      if (task.GetMemory() == memory) return true;
    }
  }
  return false;
}

DecodingThread::MessageResult DecodingThread::PushMessage(int32_t voice,
                                                          const DecodingTask::Message& message) {
  qjal::mutex_lock hold(m_lock);
  if (HasId(m_active, voice) || HasId(m_pending, voice)) {
    m_messages.emplace_back(voice, message);
    return ACCEPTED;
  }
  return HasId(m_completed, voice) ? TASK_FINISHED : NO_TASK;
}

void DecodingThread::GetCompletedTasks(std::list<DecodingTask>& out) {
  qjal::mutex_lock hold(m_lock);
  out.splice(out.end(), m_completed);
}

void DecodingThread::CheckSuspend() {
  qjal::mutex_lock hold(m_pool.m_lock);
  if (!m_pool.m_suspendRequested.load()) return;
  // The last thread to park wakes SuspendAll, which waits for the count to reach THREAD_COUNT.
  if (m_pool.m_suspended.fetch_add(1) + 1 >= DecodingThreadPool::THREAD_COUNT) m_pool.m_wake.notify_all();
  // A resume ends this park even when a new suspension follows before the
  // thread wakes: waiting on the flag alone would leave it parked uncounted
  // and the next SuspendAll waiting forever. The join hook asks a thread to
  // stop without waking it, so a parked thread also looks at its stop
  // request every period: a pool quit while suspended must not hang.
  const uint64_t resumes = m_pool.m_resumes;
  const auto period = std::chrono::milliseconds(DecodingThreadPool::THREAD_PERIOD);
  while (m_pool.m_suspendRequested.load() && m_pool.m_resumes == resumes) {
    if (ShouldQuit()) {
      m_pool.m_suspended.fetch_sub(1);
      return;
    }
    m_pool.m_wake.wait_for(m_pool.m_lock, period);
  }
}

void DecodingThread::ThreadFn(void* self) {
  auto* thread = static_cast<DecodingThread*>(self);
  DecodingThreadPool& pool = thread->m_pool;
  while (!thread->ShouldQuit()) {
    if (pool.GetMode() == THREAD_MODE_THREADS) thread->CheckSuspend();
    if (thread->ShouldQuit()) return;
    // Measured from before the tick, so decoding time counts towards the period: a 5 ms tick
    // leaves an 11 ms wait, and a 20 ms tick leaves none.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(DecodingThreadPool::THREAD_PERIOD);
    thread->Tick();
    qjal::mutex_lock hold(pool.m_lock);
    pool.m_wake.wait_until(pool.m_lock, deadline,
                           [&] { return pool.m_suspendRequested.load() || thread->ShouldQuit(); });
  }
}
