// Worker threads that run short jobs off the game's critical path (image
// decoding, page loads, archive work), plus a queue the main thread drains in
// the spare time of each frame.
//
// A job that throws is caught on the thread that ran it, reported through
// JobErrors_Get() (JobErrors.h) and ends as aborted: its abort function runs
// and its token reference goes, as for a removed job.
//
// Jobs can be ordered by task tokens: a job may wait until none of a set of
// tokens exists any more, and a job may hold a reference to a token that is
// dropped once the job has run (or has been removed or aborted), so a job
// depending on that token runs after all of its holders.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>

#include "Files/Base/CHashMap.h"

class CThread;
class Mutex;
class JobManager;

typedef void (*JobFunction)(int64_t userData);

// A process-wide, atomically increasing job id; the first is 0.
int64_t GetNextJobID();

// Microseconds the most recent worker thread start took.
extern std::atomic<int64_t> DBG_threadstartuptime;

struct JobTask {
  JobTask() = default;
  JobTask(const JobTask&) = delete;
  JobTask& operator=(const JobTask&) = delete;
  ~JobTask();

  // True when the task has dependencies and any of them still exists.
  bool HasUnsatisfiedDependencies(JobManager* manager) const;

  int64_t m_ID = -1;
  JobFunction m_pJob = nullptr;
  JobFunction m_pAbort = nullptr;  // run instead of the job when it is dropped
  int64_t m_UserData = 0;
  int32_t m_ReleaseToken = -1;
  int32_t* m_pDependencies = nullptr;  // owned
  int32_t m_NumDependencies = 0;
};

class JobWorker {
 public:
  enum State : int32_t { eStopped = 0, eWorking = 1, eIdle = 2, eEnding = 3, eEnded = 4 };

  // Idle time after which a worker thread ends (it restarts on the next job).
  static constexpr int64_t kIdleRetireMicroseconds = 10000000;

  JobWorker(JobManager* manager, int workerId, bool hasThread);
  ~JobWorker();
  JobWorker(const JobWorker&) = delete;
  JobWorker& operator=(const JobWorker&) = delete;

  // -1 when the job is refused (no function, or a release token that does
  // not exist); nothing is queued then.
  int64_t AddNewJob(JobFunction job, JobFunction abort, int64_t userData, int releaseToken,
                    const int* dependencies, int dependencyCount);
  bool RemoveJob(int64_t id);
  bool HasJobFinished(int64_t id);
  // Runs one runnable job; false when every queued job waits on tokens.
  bool ExecuteJob();
  // One pass of the worker loop (see JobWorkerThreadFunc).
  void Process();
  void Start();
  // Stops and joins the thread, then runs each queued job's abort function
  // (or the job itself when it has none).
  void Terminate();
  // Joins and frees a thread that has ended by itself.
  void CleanupFinishedThread();
  // Wakes an idle worker thread so it re-checks its queue and idle time.
  void WakeUp();

  int GetNumTasks() const { return m_NumTasks.load(); }
  int GetState() const { return m_State.load(); }
  int GetWorkerID() const { return m_WorkerID; }
  bool HasThread() const { return m_HasThread; }
  int GetMaxTasksSeen() const { return m_MaxTasks.load(); }
  int GetCapacity() const { return m_Capacity; }

 private:
  friend void JobWorkerThreadFunc(void* thread);

  void PushLocked(JobTask* task);
  // Runs the job; when it throws, reports the error and runs its abort.
  void RunCaught(JobTask* task);
  void JoinAndFreeThread();
  void RequestStopLocked();
  // Drops a task that will not run: abort (or job), token release, free.
  void DropTask(JobTask* task, bool runJobWithoutAbort);

  JobManager* m_pManager;
  bool m_HasThread;
  CThread* m_pThread = nullptr;
  JobTask** m_ppTasks = nullptr;
  int m_Head = 0;
  int m_Tail = 0;
  std::atomic<int32_t> m_NumTasks{0};
  int m_Capacity = 0;
  std::atomic<int32_t> m_MaxTasks{0};
  int m_WorkerID;
  std::atomic<int32_t> m_State{eStopped};
  std::atomic<int64_t> m_CurrentJobID{-1};
  Mutex* m_pMutex;
  // Wakes an idle worker thread; waited on with m_pMutex held, so a job added
  // while the worker is about to sleep always wakes it.
  std::condition_variable_any m_Wake;
  int64_t m_IdleSince = -1;
};

// The body of a worker thread: passes of JobWorker::Process until asked to stop.
void JobWorkerThreadFunc(void* thread);

class JobManager {
 public:
  JobManager();
  ~JobManager();
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;

  // Thread workers for a machine with the given number of hardware threads:
  // n - 2, or 1 below 4.
  static int WorkerCountFor(int hardwareThreads);

  // Makes the workers for this machine's hardware threads; starts no thread.
  void Init();
  // The same for a given hardware thread count.
  void Init(int hardwareThreads);
  void Start() {}

  int64_t AddNewJob(JobFunction job, JobFunction abort, int64_t userData, int releaseToken,
                    const int* dependencies, int dependencyCount, bool onMainThread);
  bool RemoveJob(int64_t id);
  bool HasJobFinished(int64_t id);
  int GetNumTasks() const;
  // Runs main-thread jobs for up to `budget` microseconds; returns the time left.
  int64_t Process(int64_t budget);
  void Terminate();

  int GenTaskToken();
  // False, after a report through JobErrors_Get(), for a token that does not
  // exist (or, on release, holds no reference); the table is then unchanged.
  bool AcquireTaskToken(int token);
  bool ReleaseTaskToken(int token);
  bool CheckTaskTokenExists(int token);
  bool CheckTaskTokensExist(const int* tokens, int count);

  int GetNumWorkers() const { return m_NumWorkers; }
  JobWorker* GetWorker(int index) {
    return index >= 0 && index < m_NumWorkers ? m_ppWorkers[index] : nullptr;
  }
  JobWorker* GetMainThreadWorker() { return m_pMainWorker; }

 private:
  void DestroyWorkers();
  JobWorker* ChooseWorker(bool onMainThread);

  JobWorker** m_ppWorkers = nullptr;
  int m_NumWorkers = 0;
  JobWorker* m_pMainWorker = nullptr;
  std::atomic<int32_t> m_TokenCounter{0};
  CHashMap<int, int, 3> m_Tokens;  // token -> reference count
  Mutex* m_pMutex;
};

// The engine's job manager, made at start-up by CreateJobManager and torn
// down (threads joined, queued jobs aborted) by DestroyJobManager at exit.
extern JobManager* g_pJobMan;
JobManager* CreateJobManager();
void DestroyJobManager();
