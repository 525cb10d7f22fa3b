#pragma once

// The runner's thread and lock layer over POSIX threads.
//  - CThread: a thread record with a wake-up condition a worker can sleep on.
//  - Mutex:   a recursive mutex (the name is accepted for the callers' sake, not kept).
//  - SLock:   an exclusive, non-recursive lock; usable from static initialisation,
//             which the memory manager relies on before main() runs.

#include <pthread.h>

#include <atomic>
#include <cstdint>

class Mutex {
 public:
  explicit Mutex(const char* name = nullptr);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Re-creates the mutex; only valid while nobody holds it.
  void Init(const char* name);
  bool Lock();
  // Takes the mutex only when nobody holds it (recursive: the holder's own
  // thread may take it again); answers whether it did.
  bool TryLock();
  void Unlock();

 private:
  void Create();
  pthread_mutex_t m_mutex;
};

class SLock {
 public:
  // Constant-initialised so global locks work before any constructor has run.
  // An adaptive mutex: it spins briefly before sleeping, which suits the
  // memory manager's short critical sections.
  constexpr SLock() : m_lock(PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP) {}
  ~SLock() = default;
  SLock(const SLock&) = delete;
  SLock& operator=(const SLock&) = delete;

  void Init();
  void Lock();
  void Unlock();

 private:
  pthread_mutex_t m_lock;
};

// Holds an SLock for one scope.
class SLockGuard {
 public:
  explicit SLockGuard(SLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~SLockGuard() { m_lock.Unlock(); }
  SLockGuard(const SLockGuard&) = delete;
  SLockGuard& operator=(const SLockGuard&) = delete;

 private:
  SLock& m_lock;
};

struct CThreadWakeRecord;

class CThread {
 public:
  enum ePriority { ePriorityLow = 0, ePriorityNormal = 1, ePriorityHigh = 2 };
  // The thread body; it receives the CThread itself when m_passSelf is set,
  // otherwise the data pointer given to Start.
  using Function = void (*)(void* argument);

  // Creates the thread; the name and priority are accepted but not applied.
  // Returns false (and leaves m_running at 0) when the thread cannot be made.
  bool Start(Function function, void* data, const char* name, ePriority priority);
  void WaitForExit();

  // Sleeps until WakeUp or until timeoutMicroseconds pass (negative: no limit).
  // Returns 0 when woken, 1 on time-out, -1 on any other error.
  int SleepUntilWoken(int timeoutMicroseconds);
  // Wakes the thread if it sleeps in SleepUntilWoken; a wake-up that finds it
  // awake is lost.
  void WakeUp();
  void LockConditionMutex();
  void UnlockConditionMutex();
  void CleanPlatformSpecificData();

  // Sleeps the calling thread (through the platform clock, so tests can watch it).
  static void Sleep(int milliseconds);
  static int GetNumAvailableHardwareThreads();

  bool IsSleeping() const { return m_sleeping.load() != 0; }

  // Fields are public: the owner sets up the record before Start and polls it after.
  pthread_t m_handle{};
  int32_t m_error = 0;
  std::atomic<uint8_t> m_stopRequested{0};
  std::atomic<uint8_t> m_running{0};
  uint8_t m_reserved = 0;
  uint8_t m_passSelf = 0;
  void* m_data = nullptr;
  Function m_function = nullptr;
  Mutex* m_pTermMutex = nullptr;
  std::atomic<uint8_t> m_sleeping{0};
  CThreadWakeRecord* m_pWake = nullptr;
};

// The POSIX start routine of every CThread.
void* thread_main(void* record);
