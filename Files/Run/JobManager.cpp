// The pool of job workers, the main-thread queue and the task tokens.
#include "Files/Run/JobManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Files/Base/GameTimer.h"
#include "Files/Run/JobErrors.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

JobManager* g_pJobMan = nullptr;

namespace {

// Workers probed when choosing where a job goes.
constexpr int kMaxProbes = 8;

// Holds the manager's mutex for one scope; released on every path.
class ManagerLock {
 public:
  explicit ManagerLock(Mutex* mutex) : m_mutex(mutex) { m_mutex->Lock(); }
  ~ManagerLock() { m_mutex->Unlock(); }
  ManagerLock(const ManagerLock&) = delete;
  ManagerLock& operator=(const ManagerLock&) = delete;

 private:
  Mutex* m_mutex;
};

// Formats without a second conversion ignore count, as printf functions skip surplus arguments.
void ReportTokenError(const char* format, int token, int count = 0) {
  char message[256];
  std::snprintf(message, sizeof message, format, token, count);
  JobErrors_Get()->Report(message);
}

}  // namespace

JobManager::JobManager() : m_pMutex(new Mutex("JobManager")) {}

JobManager::~JobManager() {
  // Workers first: their termination aborts queued jobs, which release tokens.
  DestroyWorkers();
  delete m_pMutex;
}

void JobManager::DestroyWorkers() {
  for (int i = 0; i < m_NumWorkers; ++i) delete m_ppWorkers[i];
  delete[] m_ppWorkers;
  m_ppWorkers = nullptr;
  m_NumWorkers = 0;
  delete m_pMainWorker;
  m_pMainWorker = nullptr;
}

// 8 hardware threads give 6 workers, 4 give 2, and 3 or fewer give 1, so the result is never below
// 1.
int JobManager::WorkerCountFor(int hardwareThreads) { return hardwareThreads < 4 ? 1 : hardwareThreads - 2; }

void JobManager::Init() { Init(CThread::GetNumAvailableHardwareThreads()); }

void JobManager::Init(int hardwareThreads) {
  // The old workers go before the token table is emptied: dropping their queued jobs releases
  // tokens, which would be reported as missing if the table were already clear.
  DestroyWorkers();
  m_NumWorkers = WorkerCountFor(hardwareThreads);
  m_ppWorkers = new JobWorker*[m_NumWorkers];
  for (int i = 0; i < m_NumWorkers; ++i) m_ppWorkers[i] = new JobWorker(this, i, true);
  m_pMainWorker = new JobWorker(this, -1, false);
  m_TokenCounter.store(0);
  ManagerLock lock(m_pMutex);
  while (m_Tokens.GetCount() > 0) m_Tokens.Delete(m_Tokens.begin()->key);
  m_Tokens.Shrink();
}

// Task counts are read without a lock, so the choice is only a good guess. Up to 8 workers are
// probed in index order; with more, 8 random picks are made, which may repeat. With none idle and
// 3, 1 and 1 queued tasks, the second worker wins, as a tie keeps the earlier one.
JobWorker* JobManager::ChooseWorker(bool onMainThread) {
  if (m_NumWorkers == 0 || onMainThread) return m_pMainWorker;
  int probes = std::min(m_NumWorkers, kMaxProbes);
  JobWorker* best = nullptr;
  for (int probe = 0; probe < probes; ++probe) {
    int index = m_NumWorkers <= kMaxProbes ? probe : std::rand() % m_NumWorkers;
    JobWorker* worker = m_ppWorkers[index];
    int tasks = worker->GetNumTasks();
    // A running job has already left the queue count, so zero tasks alone doesn't mean the worker
    // is free; the state must be idle too.
    if (tasks == 0 && worker->GetState() == JobWorker::eIdle) return worker;
    if (!best || tasks < best->GetNumTasks()) best = worker;
  }
  return best;
}

int64_t JobManager::AddNewJob(JobFunction job, JobFunction abort, int64_t userData, int releaseToken,
                              const int* dependencies, int dependencyCount, bool onMainThread) {
  if (!job) return -1;
  JobWorker* worker = ChooseWorker(onMainThread);
  if (!worker) return -1;
  return worker->AddNewJob(job, abort, userData, releaseToken, dependencies, dependencyCount);
}

bool JobManager::RemoveJob(int64_t id) {
  for (int i = 0; i < m_NumWorkers; ++i)
    if (m_ppWorkers[i]->RemoveJob(id)) return true;
  return m_pMainWorker && m_pMainWorker->RemoveJob(id);
}

// True means that no worker has the id queued or running, so a removed job or an id never handed
// out also counts as finished.
bool JobManager::HasJobFinished(int64_t id) {
  for (int i = 0; i < m_NumWorkers; ++i)
    if (!m_ppWorkers[i]->HasJobFinished(id)) return false;
  return !m_pMainWorker || m_pMainWorker->HasJobFinished(id);
}

int JobManager::GetNumTasks() const {
  int total = 0;
  for (int i = 0; i < m_NumWorkers; ++i) total += m_ppWorkers[i]->GetNumTasks();
  if (m_pMainWorker) total += m_pMainWorker->GetNumTasks();
  return total;
}

// The deadline is tested after each pass, so a queued job gets its chance even with a budget of 0,
// and a long job can overrun. While every queued job waits on tokens, the loop keeps retrying
// until the deadline.
int64_t JobManager::Process(int64_t budget) {
  int64_t deadline = Timing_Time() + budget;
  if (m_pMainWorker) {
    while (m_pMainWorker->GetNumTasks() > 0) {
      m_pMainWorker->Process();
      if (Timing_Time() >= deadline) break;
    }
  }
  if (m_NumWorkers > 0) {
    // One worker per call has its ended thread joined, in turn by frame: frame 14 with 6 workers
    // picks index 2. A negative remainder is shifted back into range.
    int64_t index = g_GlobalGameFrame % m_NumWorkers;
    if (index < 0) index += m_NumWorkers;
    m_ppWorkers[index]->CleanupFinishedThread();
  }
  int64_t left = deadline - Timing_Time();
  return left < 1 ? 0 : left;
}

// The workers themselves remain, so a job added later starts a thread again.
void JobManager::Terminate() {
  for (int i = 0; i < m_NumWorkers; ++i) m_ppWorkers[i]->Terminate();
  if (m_pMainWorker) m_pMainWorker->Terminate();
}

int JobManager::GenTaskToken() {
  ManagerLock lock(m_pMutex);
  int token = m_TokenCounter.load();
  // Wraps to 0 rather than going negative, because AddNewJob takes a negative release token as
  // none.
  int next = token == INT32_MAX ? 0 : token + 1;
  m_TokenCounter.store(next);
  m_Tokens.Insert(token, 1);
  return token;
}

// Reported, not raised: these run on worker threads too, where nothing
// would catch a script error (the report is made after the lock is given up,
// so a report may take its own locks).
bool JobManager::AcquireTaskToken(int token) {
  {
    ManagerLock lock(m_pMutex);
    int* count = m_Tokens.Find(token);
    if (count) {
      ++*count;
      return true;
    }
  }
  ReportTokenError("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
  return false;
}

// A new token counts 1 for its creator and a job holding it makes 2; the creator's release leaves
// 1, and the job's end deletes the entry, which lets dependent jobs run. The count is copied first
// because the entry may be gone afterwards.
bool JobManager::ReleaseTaskToken(int token) {
  bool exists = false;
  int count = 0;
  {
    ManagerLock lock(m_pMutex);
    int* found = m_Tokens.Find(token);
    exists = found != nullptr;
    if (exists) count = *found;
    if (exists && count == 1) m_Tokens.DeleteCheckKey(token);
    if (exists && count > 1) --*found;
  }
  if (!exists) {
    ReportTokenError("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    return false;
  }
  if (count < 1) {
    ReportTokenError(
        "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n",
        token, count);
    return false;
  }
  return true;
}

bool JobManager::CheckTaskTokenExists(int token) {
  ManagerLock lock(m_pMutex);
  return m_Tokens.Contains(token);
}

// Workers call this with their own mutex held, so the order is worker mutex, then manager mutex;
// taking a worker's mutex while holding m_pMutex could deadlock.
bool JobManager::CheckTaskTokensExist(const int* tokens, int count) {
  if (!tokens || count <= 0) return false;
  ManagerLock lock(m_pMutex);
  for (int i = 0; i < count; ++i)
    if (m_Tokens.Contains(tokens[i])) return true;
  return false;
}

JobManager* CreateJobManager() {
  if (!g_pJobMan) {
    g_pJobMan = new JobManager;
    g_pJobMan->Init();
    g_pJobMan->Start();
  }
  return g_pJobMan;
}

void DestroyJobManager() {
  if (!g_pJobMan) return;
  // Abort functions of queued jobs run here, while g_pJobMan is still set and the manager whole,
  // so they can still use both.
  g_pJobMan->Terminate();
  delete g_pJobMan;
  g_pJobMan = nullptr;
}
