#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "Platform/Thread.h"
#include "Platform/Timing.h"

// Stub bodies; the full wake-up logic follows.
bool CThread::Start(Function function, void* data, const char*, ePriority) {
  m_data = data;
  m_function = function;
  m_running = 1;
  m_error = pthread_create(&m_handle, nullptr, thread_main, this);
  if (m_error != 0) {
    m_running = 0;
    return false;
  }
  return true;
}

void* thread_main(void* record) {
  auto* thread = static_cast<CThread*>(record);
  thread->m_function(thread->m_passSelf ? static_cast<void*>(thread) : thread->m_data);
  thread->m_running = 0;
  return nullptr;
}

void CThread::WaitForExit() { pthread_join(m_handle, nullptr); }
int CThread::SleepUntilWoken(int) { return 1; }
void CThread::WakeUp() {}
void CThread::LockConditionMutex() {}
void CThread::UnlockConditionMutex() {}
void CThread::CleanPlatformSpecificData() {}
void CThread::Sleep(int milliseconds) { Timing_GetClock()->SleepMicroseconds(int64_t(milliseconds) * 1000); }
int CThread::GetNumAvailableHardwareThreads() { return int(sysconf(_SC_NPROCESSORS_ONLN)); }
