// One worker: a ring of queued jobs and, for thread workers, the thread that
// runs them. The main-thread worker has no thread; JobManager::Process runs it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "Files/Base/Console.h"
#include "Files/Base/ValueThread.h"
#include "Files/Run/JobErrors.h"
#include "Files/Run/JobManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

std::atomic<int64_t> DBG_threadstartuptime{0};

namespace {

constexpr int kInitialCapacity = 8;
// How long a worker whose jobs all wait on tokens pauses before looking again.
constexpr int64_t kBlockedPollMicroseconds = 250;

// Lets std::condition_variable_any wait on the runner's Mutex.
struct MutexLockable {
  Mutex* mutex;
  void lock() { mutex->Lock(); }
  void unlock() { mutex->Unlock(); }
};

// Holds a worker's mutex for one scope.
class WorkerLock {
 public:
  explicit WorkerLock(Mutex* mutex) : m_lock{mutex} { m_lock.lock(); }
  ~WorkerLock() { m_lock.unlock(); }
  WorkerLock(const WorkerLock&) = delete;
  WorkerLock& operator=(const WorkerLock&) = delete;
  MutexLockable& lockable() { return m_lock; }

 private:
  MutexLockable m_lock;
};

// Runs one function of a job; false when it threw (the error reported).
// Nothing thrown by a job leaves the worker: on a worker thread it would end
// the process.
bool CallCaught(JobFunction function, int64_t userData, int64_t jobId) {
  std::exception_ptr thrown;
  try {
    function(userData);
    return true;
  } catch (...) {
    thrown = std::current_exception();
  }
  // What the job threw (a script error's value among them) is its own: it is
  // described here, as bytes, and freed before anything else sees it.
  PrivateValuesScope jobValues;
  char text[1024];
  try {
    std::rethrow_exception(thrown);
  } catch (...) {
    JobErrors_Get()->DescribeCurrentException(text, sizeof text);
  }
  thrown = nullptr;
  char message[1100];
  std::snprintf(message, sizeof message, "Job %lld failed: %s\n", static_cast<long long>(jobId), text);
  JobErrors_Get()->Report(message);
  return false;
}

}  // namespace

JobWorker::JobWorker(JobManager* manager, int workerId, bool hasThread)
    : m_pManager(manager), m_HasThread(hasThread), m_WorkerID(workerId), m_pMutex(new Mutex("JobWorker")) {
  m_ppTasks = new JobTask*[kInitialCapacity]();
  m_Capacity = kInitialCapacity;
}

JobWorker::~JobWorker() {
  Terminate();
  delete m_pMutex;
  delete[] m_ppTasks;
}

void JobWorker::PushLocked(JobTask* task) {
  int count = m_NumTasks.load();
  if (count >= m_Capacity - 1) {
    int newCapacity = m_Capacity == 0 ? 2 : m_Capacity * 2;
    JobTask** grown = new JobTask*[newCapacity]();
    // Unwrap the ring into the new array so it stays in order.
    for (int i = 0; i < count; ++i) grown[i] = m_ppTasks[(m_Head + i) % m_Capacity];
    delete[] m_ppTasks;
    m_ppTasks = grown;
    m_Capacity = newCapacity;
    m_Head = 0;
    m_Tail = count;
  }
  m_ppTasks[m_Tail] = task;
  m_Tail = (m_Tail + 1) % m_Capacity;
  m_NumTasks.store(count + 1);
  if (count + 1 > m_MaxTasks.load()) m_MaxTasks.store(count + 1);
}

int64_t JobWorker::AddNewJob(JobFunction job, JobFunction abort, int64_t userData, int releaseToken,
                             const int* dependencies, int dependencyCount) {
  if (!job) return -1;
  JobTask* task = new JobTask;
  task->m_ID = GetNextJobID();
  task->m_pJob = job;
  task->m_pAbort = abort;
  task->m_UserData = userData;
  if (releaseToken >= 0) {
    if (!m_pManager->AcquireTaskToken(releaseToken)) {
      delete task;
      return -1;
    }
    task->m_ReleaseToken = releaseToken;
  }
  if (dependencies && dependencyCount > 0) {
    task->m_pDependencies = new int32_t[dependencyCount];
    std::memcpy(task->m_pDependencies, dependencies, sizeof(int32_t) * size_t(dependencyCount));
    task->m_NumDependencies = dependencyCount;
  }
  int64_t id = task->m_ID;

  // A thread that is ending is let go first (it leaves its loop without
  // looking at the queue again), then joined below and a new one started, so
  // no job is left in the queue of a thread that is about to end.
  for (;;) {
    m_pMutex->Lock();
    if (!m_HasThread || m_State.load() != eEnding) break;
    m_pMutex->Unlock();
    std::this_thread::yield();
  }
  PushLocked(task);
  if (m_HasThread) {
    if (m_State.load() == eEnded) {
      JoinAndFreeThread();
      m_State.store(eStopped);
    }
    if (m_State.load() == eStopped)
      Start();
    else if (m_State.load() == eIdle)
      m_Wake.notify_all();
  }
  m_pMutex->Unlock();
  return id;
}

void JobWorker::JoinAndFreeThread() {
  if (!m_pThread) return;
  // A thread that never started has nothing to join.
  if (m_pThread->m_error == 0) m_pThread->WaitForExit();
  m_pThread->CleanPlatformSpecificData();
  delete m_pThread->m_pTermMutex;
  delete m_pThread;
  m_pThread = nullptr;
}

void JobWorker::RequestStopLocked() {
  if (!m_pThread) return;
  m_pThread->m_pTermMutex->Lock();
  m_pThread->m_stopRequested.store(1);
  m_pThread->m_pTermMutex->Unlock();
  m_Wake.notify_all();
}

void JobWorker::Start() {
  if (!m_HasThread) return;
  WorkerLock lock(m_pMutex);
  if (m_pThread) {
    if (dbg_csol) dbg_csol->Output("Job worker thread %d being restarted incorrectly\n", m_WorkerID);
    RequestStopLocked();
    JoinAndFreeThread();
  }
  int64_t startTime = Timing_Time();
  CThread* thread = new CThread;
  thread->m_pTermMutex = new Mutex("TermMutex");
  thread->m_passSelf = 1;
  m_pThread = thread;
  // Working before the thread runs, so its first pass finds a consistent state.
  m_State.store(eWorking);
  if (!thread->Start(JobWorkerThreadFunc, this, "Job Worker Thread", CThread::ePriorityNormal)) {
    if (thread->m_error == 0) thread->m_error = -1;
    m_State.store(eStopped);
  }
  DBG_threadstartuptime.store(Timing_Time() - startTime);
}

void JobWorkerThreadFunc(void* threadRecord) {
  CThread* thread = static_cast<CThread*>(threadRecord);
  JobWorker* worker = static_cast<JobWorker*>(thread->m_data);
  for (;;) {
    thread->m_pTermMutex->Lock();
    bool stop = thread->m_stopRequested.load() != 0;
    thread->m_pTermMutex->Unlock();
    if (stop) break;
    worker->Process();
  }
  worker->m_State.store(JobWorker::eEnded);
}

void JobWorker::Process() {
  if (m_NumTasks.load() > 0) {
    m_State.store(eWorking);
    if (!ExecuteJob() && m_HasThread) Timing_Sleep(kBlockedPollMicroseconds, false);
    return;
  }
  WorkerLock lock(m_pMutex);
  if (m_NumTasks.load() > 0) return;
  if (m_State.load() != eIdle) {
    m_IdleSince = Timing_Time();
    m_State.store(eIdle);
  } else if (m_HasThread && Timing_Time() - m_IdleSince >= kIdleRetireMicroseconds) {
    m_State.store(eEnding);
    RequestStopLocked();
    return;
  }
  if (m_HasThread && m_State.load() == eIdle) {
    // Real time bounds the sleep; the idle check above uses the runner clock,
    // so a woken worker re-checks it at once.
    m_Wake.wait_for(lock.lockable(), std::chrono::microseconds(kIdleRetireMicroseconds));
  }
}

bool JobWorker::ExecuteJob() {
  if (m_NumTasks.load() == 0) return true;
  JobTask* task = nullptr;
  {
    WorkerLock lock(m_pMutex);
    int count = m_NumTasks.load();
    if (count == 0) return true;
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
      int slot = (m_Head + i) % m_Capacity;
      if (!m_ppTasks[slot]->HasUnsatisfiedDependencies(m_pManager)) {
        chosen = slot;
        break;
      }
    }
    if (chosen < 0) return false;
    task = m_ppTasks[chosen];
    if (chosen != m_Head) m_ppTasks[chosen] = m_ppTasks[m_Head];
    m_ppTasks[m_Head] = nullptr;
    m_Head = (m_Head + 1) % m_Capacity;
    m_NumTasks.store(count - 1);
    // Marked running before the lock is dropped, so HasJobFinished never sees
    // the job as neither queued nor running before it has run.
    m_CurrentJobID.store(task->m_ID);
  }
  RunCaught(task);
  if (task->m_ReleaseToken >= 0) m_pManager->ReleaseTaskToken(task->m_ReleaseToken);
  m_CurrentJobID.store(-1);
  delete task;
  return true;
}

void JobWorker::RunCaught(JobTask* task) {
  if (!CallCaught(task->m_pJob, task->m_UserData, task->m_ID) && task->m_pAbort)
    CallCaught(task->m_pAbort, task->m_UserData, task->m_ID);
}

void JobWorker::DropTask(JobTask* task, bool runJobWithoutAbort) {
  if (task->m_pAbort)
    CallCaught(task->m_pAbort, task->m_UserData, task->m_ID);
  else if (runJobWithoutAbort)
    RunCaught(task);
  // The job will not run again: its reference to the token goes, so jobs
  // that depend on the token are not held back for ever.
  if (task->m_ReleaseToken >= 0) m_pManager->ReleaseTaskToken(task->m_ReleaseToken);
  delete task;
}

bool JobWorker::RemoveJob(int64_t id) {
  JobTask* removed = nullptr;
  {
    WorkerLock lock(m_pMutex);
    int count = m_NumTasks.load();
    for (int i = 0; i < count; ++i) {
      int slot = (m_Head + i) % m_Capacity;
      if (m_ppTasks[slot]->m_ID != id) continue;
      removed = m_ppTasks[slot];
      for (int j = i; j + 1 < count; ++j)
        m_ppTasks[(m_Head + j) % m_Capacity] = m_ppTasks[(m_Head + j + 1) % m_Capacity];
      m_Tail = (m_Tail - 1 + m_Capacity) % m_Capacity;
      m_ppTasks[m_Tail] = nullptr;
      m_NumTasks.store(count - 1);
      break;
    }
  }
  if (!removed) return false;
  DropTask(removed, false);
  return true;
}

bool JobWorker::HasJobFinished(int64_t id) {
  if (m_CurrentJobID.load() == id) return false;
  WorkerLock lock(m_pMutex);
  if (m_CurrentJobID.load() == id) return false;
  int count = m_NumTasks.load();
  for (int i = 0; i < count; ++i)
    if (m_ppTasks[(m_Head + i) % m_Capacity]->m_ID == id) return false;
  return true;
}

void JobWorker::Terminate() {
  {
    WorkerLock lock(m_pMutex);
    int state = m_State.load();
    if (state != eEnding && state != eEnded) {
      m_State.store(eEnding);
      RequestStopLocked();
    }
  }
  // Joined without the lock: the thread may be waiting for it.
  JoinAndFreeThread();
  m_State.store(eStopped);

  JobTask** pending = nullptr;
  int count = 0;
  {
    WorkerLock lock(m_pMutex);
    count = m_NumTasks.load();
    if (count > 0) {
      pending = new JobTask*[count];
      for (int i = 0; i < count; ++i) pending[i] = m_ppTasks[(m_Head + i) % m_Capacity];
      std::memset(m_ppTasks, 0, sizeof(JobTask*) * size_t(m_Capacity));
    }
    m_Head = m_Tail = 0;
    m_NumTasks.store(0);
  }
  for (int i = 0; i < count; ++i) DropTask(pending[i], true);
  delete[] pending;
}

void JobWorker::CleanupFinishedThread() {
  WorkerLock lock(m_pMutex);
  if (m_State.load() != eEnded) return;
  JoinAndFreeThread();
  m_State.store(eStopped);
}

void JobWorker::WakeUp() {
  WorkerLock lock(m_pMutex);
  m_Wake.notify_all();
}
