#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "Platform/PlatformLog.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

// The wake-up meeting point of a thread: the sleeper waits on the condition
// under the mutex; WakeUp signals under the same mutex.
struct CThreadWakeRecord {
  pthread_mutex_t mutex;
  pthread_cond_t condition;
  std::atomic<int32_t> waiters{0};
};

void* thread_main(void* record) {
  auto* thread = static_cast<CThread*>(record);
  thread->m_function(thread->m_passSelf ? static_cast<void*>(thread) : thread->m_data);
  thread->m_running.store(0);
  return nullptr;
}

bool CThread::Start(Function function, void* data, const char* /*name*/, ePriority /*priority*/) {
  m_data = data;
  m_function = function;
  m_running.store(1);
  // The wake record exists before the thread runs, so its body may sleep at once.
  auto* wake = new CThreadWakeRecord;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  if (pthread_mutex_init(&wake->mutex, &attributes) != 0) {
    Platform_Log("Error creating thread wake mutex\n");
  }
  pthread_mutexattr_destroy(&attributes);
  // Deadlines are measured on the monotonic clock, immune to clock changes.
  pthread_condattr_t conditionAttributes;
  pthread_condattr_init(&conditionAttributes);
  pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
  if (pthread_cond_init(&wake->condition, &conditionAttributes) != 0) {
    Platform_Log("Error creating thread wake condition variable\n");
  }
  pthread_condattr_destroy(&conditionAttributes);
  m_pWake = wake;

  m_error = pthread_create(&m_handle, nullptr, thread_main, this);
  if (m_error != 0) {
    m_running.store(0);
    CleanPlatformSpecificData();
    return false;
  }
  return true;
}

void CThread::WaitForExit() { pthread_join(m_handle, nullptr); }

int CThread::SleepUntilWoken(int timeoutMicroseconds) {
  if (m_pWake == nullptr) return -1;
  CThreadWakeRecord& wake = *m_pWake;
  pthread_mutex_lock(&wake.mutex);
  wake.waiters.fetch_add(1);
  // A caller holding the mutex through LockConditionMutex must not keep it
  // locked while it waits: release the extra holds so the wait frees it.
  while (wake.waiters.load() >= 2) {
    wake.waiters.fetch_sub(1);
    pthread_mutex_unlock(&wake.mutex);
  }
  m_sleeping.store(1);

  int result = 0;
  if (timeoutMicroseconds < 0) {
    // WakeUp clears the flag; a spurious return keeps waiting.
    while (result == 0 && m_sleeping.load() == 1) result = pthread_cond_wait(&wake.condition, &wake.mutex);
  } else {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const int64_t nanoseconds = int64_t(deadline.tv_nsec) + int64_t(timeoutMicroseconds % 1000000) * 1000;
    deadline.tv_sec += timeoutMicroseconds / 1000000 + nanoseconds / 1000000000;
    deadline.tv_nsec = long(nanoseconds % 1000000000);
    while (result == 0 && m_sleeping.load() == 1) {
      result = pthread_cond_timedwait(&wake.condition, &wake.mutex, &deadline);
    }
  }

  m_sleeping.store(0);
  wake.waiters.fetch_sub(1);
  pthread_mutex_unlock(&wake.mutex);
  if (result == 0) return 0;
  return result == ETIMEDOUT ? 1 : -1;
}

void CThread::WakeUp() {
  if (m_pWake == nullptr) return;
  CThreadWakeRecord& wake = *m_pWake;
  pthread_mutex_lock(&wake.mutex);
  wake.waiters.fetch_add(1);
  uint8_t expected = 1;
  if (m_sleeping.compare_exchange_strong(expected, 0)) pthread_cond_signal(&wake.condition);
  wake.waiters.fetch_sub(1);
  pthread_mutex_unlock(&wake.mutex);
}

void CThread::LockConditionMutex() {
  if (m_pWake == nullptr) return;
  pthread_mutex_lock(&m_pWake->mutex);
  m_pWake->waiters.fetch_add(1);
}

void CThread::UnlockConditionMutex() {
  if (m_pWake == nullptr) return;
  m_pWake->waiters.fetch_sub(1);
  pthread_mutex_unlock(&m_pWake->mutex);
}

void CThread::CleanPlatformSpecificData() {
  if (m_pWake == nullptr) return;
  pthread_cond_destroy(&m_pWake->condition);
  pthread_mutex_destroy(&m_pWake->mutex);
  delete m_pWake;
  m_pWake = nullptr;
}

void CThread::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  Timing_GetClock()->SleepMicroseconds(int64_t(milliseconds) * 1000);
}

int CThread::GetNumAvailableHardwareThreads() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? int(count) : 1;
}
