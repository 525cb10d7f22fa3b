/*
 * Puts the job manager through its life: choosing a worker, starting and retiring threads,
 * counting tokens, reporting errors and shutting down. AddNewJob takes the run and abort
 * callbacks, one 64-bit user value, a token released when the job ends, a list of tokens that must
 * be gone before it starts, and whether it belongs to the main thread. Main-thread jobs wait until
 * the test calls Process, while the others run on worker threads. Jobs report through atomics
 * reached by their user value, and the tests poll these with WaitFor. A token still held, or a
 * gate still closed, keeps a job in a known state while the test looks at it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Run/JobManager.h"
#include "JobTestSupport.h"

namespace {

// Counters a test's jobs report into; user data points at one of these.
struct Counters {
  // Workers raise these while the test thread polls them, so they have to be atomic.
  std::atomic<int> ran{0};
  std::atomic<int> aborted{0};
};

void CountRun(int64_t user) { reinterpret_cast<Counters*>(user)->ran.fetch_add(1); }
void CountAbort(int64_t user) { reinterpret_cast<Counters*>(user)->aborted.fetch_add(1); }
// The job gets a bare address, so the object behind it must outlive the job.
int64_t Ptr(void* p) { return reinterpret_cast<int64_t>(p); }

TEST(JobManagerInit, WorkerCountFollowsHardwareThreads) {
  struct Case {
    int hardware;
    // Two hardware threads are left free, but there is at least one worker: 16 gives 14, 4 gives
    // 2, and 1 to 3 all give 1.
    int workers;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {16, 14}};
  for (const Case& c : cases) {
    JobManager manager;
    manager.Init(c.hardware);
    EXPECT_EQ(manager.GetNumWorkers(), c.workers) << c.hardware << " hardware threads";
    for (int i = 0; i < manager.GetNumWorkers(); ++i) {
      EXPECT_EQ(manager.GetWorker(i)->GetWorkerID(), i);
      EXPECT_EQ(manager.GetWorker(i)->GetState(), JobWorker::eStopped);  // no thread yet
      EXPECT_EQ(manager.GetWorker(i)->GetCapacity(), 8);
    }
    // The main thread's queue is a worker object too, told apart by the ID -1 and by having no
    // thread.
    EXPECT_EQ(manager.GetMainThreadWorker()->GetWorkerID(), -1);
    EXPECT_FALSE(manager.GetMainThreadWorker()->HasThread());
  }
}

TEST(JobManagerTokens, CountReferencesAndVanishOnLastRelease) {
  JobManager manager;
  manager.Init(4);
  // A new token starts with one reference, held by whoever asked for it, and numbers are given out
  // from 0 upwards.
  int first = manager.GenTaskToken();
  int second = manager.GenTaskToken();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  manager.AcquireTaskToken(first);  // count 2
  manager.ReleaseTaskToken(first);
  EXPECT_TRUE(manager.CheckTaskTokenExists(first));
  manager.ReleaseTaskToken(first);
  EXPECT_FALSE(manager.CheckTaskTokenExists(first));

  // The list check asks whether at least one token is still there. With both entries the second
  // one answers yes; with a count of 1 only the vanished first is looked at. A null list or a
  // count of 0 holds nothing back.
  int list[] = {first, second};
  EXPECT_TRUE(manager.CheckTaskTokensExist(list, 2));
  EXPECT_FALSE(manager.CheckTaskTokensExist(list, 1));
  EXPECT_FALSE(manager.CheckTaskTokensExist(nullptr, 2));
  EXPECT_FALSE(manager.CheckTaskTokensExist(list, 0));
}

TEST(JobManagerTokens, MisuseIsReportedAndLeavesTheTableUnchanged) {
  // Declared before the manager, so it is destroyed after it and can still take reports while the
  // manager shuts down.
  RecordingJobErrors errors;
  JobManager manager;
  manager.Init(4);
  int token = manager.GenTaskToken();
  EXPECT_FALSE(manager.AcquireTaskToken(token + 100));  // no such token
  EXPECT_FALSE(manager.CheckTaskTokenExists(token + 100));
  EXPECT_FALSE(manager.ReleaseTaskToken(token + 100));
  EXPECT_TRUE(manager.CheckTaskTokenExists(token));
  EXPECT_TRUE(manager.ReleaseTaskToken(token));
  EXPECT_FALSE(manager.ReleaseTaskToken(token));  // released once too often
  EXPECT_FALSE(manager.CheckTaskTokenExists(token));
  auto missing = [](const char* call, int which) {
    return std::string("JobManager::") + call + "() - token " + std::to_string(which) + " doesn't exist\n";
  };
  // Three messages for six calls with a missing token: acquiring and releasing report it, while
  // merely asking whether it exists does not.
  EXPECT_EQ(errors.Messages(), (std::vector<std::string>{missing("AcquireTaskToken", token + 100),
                                                         missing("ReleaseTaskToken", token + 100),
                                                         missing("ReleaseTaskToken", token)}));
  // The manager's lock was given back on the error path: another thread gets it.
  bool exists = true;
  // If an error path had kept the lock, this thread would hang. A check from the test's own thread
  // could miss that with a lock its owner may take again.
  std::thread other([&] { exists = manager.CheckTaskTokenExists(token); });
  other.join();
  EXPECT_FALSE(exists);
  // The number of a vanished token is not given out again at once, so an old copy of it doesn't
  // refer to the new token.
  EXPECT_EQ(manager.GenTaskToken(), token + 1);

  // A job whose release token does not exist is refused, not queued.
  Counters counters;
  EXPECT_EQ(manager.AddNewJob(CountRun, CountAbort, Ptr(&counters), token + 100, nullptr, 0, false), -1);
  EXPECT_EQ(manager.GetNumTasks(), 0);
  EXPECT_EQ(errors.Messages().size(), 4u);
}

TEST(JobManagerErrors, AJobThatThrowsOnAWorkerIsReportedAndEndsAsAborted) {
  RecordingJobErrors errors;
  JobManager manager;
  manager.Init(4);
  Counters failing, dependant;
  int token = manager.GenTaskToken();
  // The job takes its own reference to the token, so the test's release below leaves one, which
  // goes when the job fails.
  const int64_t id = manager.AddNewJob([](int64_t) { throw std::runtime_error("decoder gave up"); },
                                       CountAbort, Ptr(&failing), token, nullptr, 0, false);
  ASSERT_GE(id, 0);
  manager.AddNewJob(CountRun, nullptr, Ptr(&dependant), -1, &token, 1, false);
  manager.ReleaseTaskToken(token);  // the failing job holds the last reference
  ASSERT_TRUE(WaitFor([&] { return dependant.ran.load() == 1; })) << "the failed job released its token";
  // Read without waiting: the dependant could start only after the token was released, and the
  // abort callback and the report have to come before that release.
  EXPECT_EQ(failing.aborted.load(), 1);
  EXPECT_TRUE(manager.HasJobFinished(id));
  const std::string expected = "Job " + std::to_string(id) + " failed: decoder gave up\n";
  EXPECT_EQ(errors.Messages(), std::vector<std::string>{expected});

  // The worker goes on with other work, and a main-thread job fails the same way.
  Counters later;
  manager.AddNewJob(CountRun, nullptr, Ptr(&later), -1, nullptr, 0, false);
  ASSERT_TRUE(WaitFor([&] { return later.ran.load() == 1; }));
  // An int is not a std::exception and carries no text, so the report falls back to "unknown
  // exception".
  manager.AddNewJob([](int64_t) { throw 42; }, nullptr, 0, -1, nullptr, 0, true);
  // The time allowed is far more than needed, so Process ends because the queue is empty.
  manager.Process(1000000000);
  ASSERT_EQ(errors.Messages().size(), 2u);
  EXPECT_NE(errors.Messages()[1].find("failed: unknown exception"), std::string::npos);
}

TEST(JobManagerErrors, AJobWhoseTokenIsAlreadyGoneReportsOnTheWorker) {
  RecordingJobErrors errors;
  JobManager manager;
  manager.Init(4);
  Counters counters;
  Gate gate;
  int token = manager.GenTaskToken();
  // A job has one user value, so the two pointers travel in a struct that lives on the test's
  // stack until the job is done with it.
  struct Work {
    Counters* counters;
    Gate* gate;
  } work{&counters, &gate};
  manager.AddNewJob(
      [](int64_t user) {
        auto* w = reinterpret_cast<Work*>(user);
        w->gate->WaitOpen();
        w->counters->ran.fetch_add(1);
      },
      nullptr, Ptr(&work), token, nullptr, 0, false);
  // Both references dropped behind the job's back while it waits.
  manager.ReleaseTaskToken(token);
  // The count goes from 2, the test's reference and the job's, down to 0 while the job waits at
  // the gate. Its own release at the end then finds no token.
  manager.ReleaseTaskToken(token);
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return errors.Messages().size() == 1; }));
  // The job itself still ran normally; what failed was the release after it.
  EXPECT_EQ(counters.ran.load(), 1);
  EXPECT_EQ(errors.Messages()[0],
            "JobManager::ReleaseTaskToken() - token " + std::to_string(token) + " doesn't exist\n");
}

TEST(JobManagerMainThread, JobsRunOnlyInProcessInOrderAcrossRingGrowth) {
  JobManager manager;
  manager.Init(4);
  // The callback can't capture, so the list is static, and it is cleared for repeated runs. It
  // needs no lock, because main-thread jobs run inside Process on this same thread.
  static std::vector<int> order;
  order.clear();
  auto record = [](int64_t user) { order.push_back(int(user)); };
  // A queue starts with room for 8 jobs, so 40 make it grow more than once. None of them may be
  // lost or change places on the way.
  for (int i = 0; i < 40; ++i) EXPECT_GE(manager.AddNewJob(record, nullptr, i, -1, nullptr, 0, true), 0);
  EXPECT_EQ(manager.GetNumTasks(), 40);
  EXPECT_TRUE(order.empty());
  EXPECT_GT(manager.GetMainThreadWorker()->GetCapacity(), 40);
  EXPECT_EQ(manager.GetMainThreadWorker()->GetMaxTasksSeen(), 40);
  manager.Process(1000000000);
  ASSERT_EQ(order.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(manager.GetNumTasks(), 0);
}

TEST(JobManagerMainThread, ProcessStopsAtTheDeadlineWhileJobsWaitOnATokenThenRunsThem) {
  // The clock is declared before the manager so that it is still there while the manager and its
  // workers shut down.
  ScopedManualClock time;
  JobManager manager;
  manager.Init(4);
  Counters counters;
  int token = manager.GenTaskToken();
  manager.AddNewJob(CountRun, nullptr, Ptr(&counters), -1, &token, 1, true);
  time.clock.TickPerReading(100);  // a blocked job holds the loop until the deadline
  // Each reading moves the clock by 100, so the 1000 allowed are used up after some ten readings.
  // The result is the time left, here none, and the job stays in the queue.
  EXPECT_EQ(manager.Process(1000), 0);
  EXPECT_EQ(counters.ran.load(), 0);
  EXPECT_EQ(manager.GetNumTasks(), 1);
  time.clock.TickPerReading(0);
  // With its token gone the job can run, so the next Process empties the queue and returns at
  // once.
  manager.ReleaseTaskToken(token);
  EXPECT_EQ(manager.Process(1000), 1000);  // the clock did not move: all time left
  EXPECT_EQ(counters.ran.load(), 1);
}

// Every gate and flag is the test's own (passed as user data), so the
// threaded tests run again and again in one process (--gtest_repeat).
struct Blocking {
  Gate gate;
  std::atomic<int> running{0};
};

void RunBlocked(int64_t user) {
  auto* blocking = reinterpret_cast<Blocking*>(user);
  // Raised before the wait, so the test can tell a job that has started from one still in the
  // queue.
  blocking->running.fetch_add(1);
  blocking->gate.WaitOpen();
}

TEST(JobManagerQueue, HasJobFinishedIsFalseWhileQueuedOrRunning) {
  JobManager manager;
  manager.Init(4);
  Blocking blocking;
  int64_t id = manager.AddNewJob(RunBlocked, nullptr, Ptr(&blocking), -1, nullptr, 0, false);
  ASSERT_GE(id, 0);
  // The worker may or may not have picked the job up by now; the answer is false in both cases.
  EXPECT_FALSE(manager.HasJobFinished(id));
  // Without this wait the job might still be queued, and the removal below would then succeed.
  ASSERT_TRUE(WaitFor([&] { return blocking.running.load() == 1; }));
  EXPECT_FALSE(manager.HasJobFinished(id));
  EXPECT_FALSE(manager.RemoveJob(id));  // started jobs cannot be removed
  blocking.gate.Open();
  ASSERT_TRUE(WaitFor([&] { return manager.HasJobFinished(id); }));
  // An ID that can't be found counts as finished, so a true answer does not prove that such a job
  // existed.
  EXPECT_TRUE(manager.HasJobFinished(id + 1000));  // never queued
}

TEST(JobManagerQueue, RemovingAQueuedJobAbortsItAndReleasesItsToken) {
  JobManager manager;
  manager.Init(4);
  Counters producer, dependant;
  int token = manager.GenTaskToken();
  // Both jobs belong to the main thread, so neither can start before Process and the removal has
  // no race to lose.
  int64_t id = manager.AddNewJob(CountRun, CountAbort, Ptr(&producer), token, nullptr, 0, true);
  manager.AddNewJob(CountRun, nullptr, Ptr(&dependant), -1, &token, 1, true);
  manager.ReleaseTaskToken(token);  // the producer still holds it
  EXPECT_TRUE(manager.CheckTaskTokenExists(token));

  // Removing does what the end of a job does: it calls the abort callback and gives up the token,
  // here the last reference. The second attempt finds nothing and must not abort again.
  EXPECT_TRUE(manager.RemoveJob(id));
  EXPECT_FALSE(manager.RemoveJob(id));
  EXPECT_EQ(producer.aborted.load(), 1);
  EXPECT_EQ(producer.ran.load(), 0);
  EXPECT_FALSE(manager.CheckTaskTokenExists(token));
  manager.Process(1000000000);
  EXPECT_EQ(dependant.ran.load(), 1);
}

TEST(JobManagerQueue, TerminateAbortsQueuedJobsOrRunsThoseWithoutAbort) {
  JobManager manager;
  manager.Init(4);
  Counters withAbort, withoutAbort;
  // The blocker is not released in this test, so the two worker jobs that depend on it can't start
  // before Terminate.
  int blocker = manager.GenTaskToken();
  int held = manager.GenTaskToken();
  // Thread-worker jobs held back by a token, and main-thread jobs.
  manager.AddNewJob(CountRun, CountAbort, Ptr(&withAbort), held, &blocker, 1, false);
  manager.AddNewJob(CountRun, nullptr, Ptr(&withoutAbort), -1, &blocker, 1, false);
  manager.AddNewJob(CountRun, CountAbort, Ptr(&withAbort), -1, nullptr, 0, true);
  manager.AddNewJob(CountRun, nullptr, Ptr(&withoutAbort), -1, nullptr, 0, true);
  // From here the first job has the last reference to this token, which therefore goes only if the
  // shutdown releases it on aborting the job.
  manager.ReleaseTaskToken(held);
  manager.Terminate();
  EXPECT_EQ(withAbort.aborted.load(), 2);
  EXPECT_EQ(withAbort.ran.load(), 0);
  // A job without an abort callback is run at shutdown even though its blocker still exists, so
  // such a job can't rely on its tokens being gone.
  EXPECT_EQ(withoutAbort.ran.load(), 2);
  EXPECT_EQ(manager.GetNumTasks(), 0);
  EXPECT_FALSE(manager.CheckTaskTokenExists(held));
  for (int i = 0; i < manager.GetNumWorkers(); ++i)
    EXPECT_EQ(manager.GetWorker(i)->GetState(), JobWorker::eStopped);
}

TEST(JobManagerChoice, FillsTheLeastLoadedWorkerFirst) {
  JobManager manager;
  manager.Init(8);
  int blocker = manager.GenTaskToken();
  Counters counters;
  // Eight hardware threads make six workers, and 12 jobs give each of them two. The blocker keeps
  // the jobs queued, so the counts can't shrink while they are read.
  for (int i = 0; i < 12; ++i) manager.AddNewJob(CountRun, nullptr, Ptr(&counters), -1, &blocker, 1, false);
  for (int i = 0; i < manager.GetNumWorkers(); ++i) EXPECT_EQ(manager.GetWorker(i)->GetNumTasks(), 2) << i;
  manager.ReleaseTaskToken(blocker);
  EXPECT_TRUE(WaitFor([&] { return counters.ran.load() == 12; }));
}

TEST(JobManagerChoice, IdleWorkersTakeOneJobEach) {
  JobManager manager;
  manager.Init(8);
  Counters warmUp;
  int blocker = manager.GenTaskToken();
  // One held job per worker makes each of them start its thread. Once released they all finish and
  // go idle, which is the state this test needs.
  for (int i = 0; i < manager.GetNumWorkers(); ++i)
    manager.AddNewJob(CountRun, nullptr, Ptr(&warmUp), -1, &blocker, 1, false);
  manager.ReleaseTaskToken(blocker);
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 0; i < manager.GetNumWorkers(); ++i)
      if (manager.GetWorker(i)->GetState() != JobWorker::eIdle) return false;
    return true;
  }));
  // A batch arriving at idle workers runs side by side, one job per worker.
  Blocking blocking;
  std::vector<int64_t> ids;
  for (int i = 0; i < manager.GetNumWorkers(); ++i)
    ids.push_back(manager.AddNewJob(RunBlocked, nullptr, Ptr(&blocking), -1, nullptr, 0, false));
  // Each job stays at the gate, so the count reaches the number of workers only if no two jobs
  // share one: the second would be stuck behind the first.
  EXPECT_TRUE(WaitFor([&] { return blocking.running.load() == manager.GetNumWorkers(); }));
  blocking.gate.Open();
  EXPECT_TRUE(WaitFor([&] {
    for (int64_t id : ids)
      if (!manager.HasJobFinished(id)) return false;
    return true;
  }));
}

TEST(JobManagerChoice, SpreadsOverManyWorkersByRandomProbes) {
  JobManager manager;
  manager.Init(16);
  int blocker = manager.GenTaskToken();
  Counters counters;
  // Sixteen hardware threads make 14 workers, so 140 jobs come to 10 each on average. The choice
  // is random, so the limits are loose: at least 10 workers with work, and none with more than 30
  // jobs.
  for (int i = 0; i < 140; ++i) manager.AddNewJob(CountRun, nullptr, Ptr(&counters), -1, &blocker, 1, false);
  int busy = 0, most = 0;
  for (int i = 0; i < manager.GetNumWorkers(); ++i) {
    int tasks = manager.GetWorker(i)->GetNumTasks();
    busy += tasks > 0;
    most = std::max(most, tasks);
  }
  EXPECT_EQ(manager.GetNumTasks(), 140);
  EXPECT_GE(busy, 10);
  EXPECT_LE(most, 30);  // 8 probes per job keep the load close to even
  manager.ReleaseTaskToken(blocker);
  EXPECT_TRUE(WaitFor([&] { return counters.ran.load() == 140; }));
}

TEST(JobManagerIdle, WorkerRetiresAfterTenIdleSecondsAndRestartsOnDemand) {
  ScopedManualClock time;
  JobManager manager;
  manager.Init(2);  // one thread worker
  JobWorker* worker = manager.GetWorker(0);
  Counters counters;
  manager.AddNewJob(CountRun, nullptr, Ptr(&counters), -1, nullptr, 0, false);
  // The worker has to be idle before the clock moves, because its idle time is measured from then
  // on.
  ASSERT_TRUE(WaitFor([&] { return counters.ran.load() == 1 && worker->GetState() == JobWorker::eIdle; }));

  // One microsecond short of the limit, so a worker that is woken now must go back to waiting.
  time.clock.Advance(JobWorker::kIdleRetireMicroseconds - 1);
  worker->WakeUp();
  manager.AddNewJob([](int64_t) {}, nullptr, 0, -1, nullptr, 0, true);  // unrelated main-thread work
  manager.Process(0);
  EXPECT_EQ(worker->GetState(), JobWorker::eIdle);  // not yet

  // The two steps add up to exactly the limit, which is enough for the worker to retire.
  time.clock.Advance(1);
  // The idle wait began one wake-up ago; keep waking until the worker notices.
  ASSERT_TRUE(WaitFor([&] {
    worker->WakeUp();
    return worker->GetState() == JobWorker::eEnded;
  }));
  g_GlobalGameFrame = 0;
  manager.Process(0);  // joins the ended thread
  // eEnded means that the thread's function has returned but the thread is not yet joined. After
  // the join the worker is eStopped, as before its first job.
  EXPECT_EQ(worker->GetState(), JobWorker::eStopped);

  manager.AddNewJob(CountRun, nullptr, Ptr(&counters), -1, nullptr, 0, false);
  ASSERT_TRUE(WaitFor([&] { return counters.ran.load() == 2; }));
}

TEST(JobManagerIdle, JobAddedToAnEndedWorkerRestartsItsThread) {
  ScopedManualClock time;
  JobManager manager;
  manager.Init(2);
  JobWorker* worker = manager.GetWorker(0);
  Counters counters;
  manager.AddNewJob(CountRun, nullptr, Ptr(&counters), -1, nullptr, 0, false);
  ASSERT_TRUE(WaitFor([&] { return worker->GetState() == JobWorker::eIdle; }));
  time.clock.Advance(JobWorker::kIdleRetireMicroseconds);
  ASSERT_TRUE(WaitFor([&] {
    worker->WakeUp();
    return worker->GetState() == JobWorker::eEnded;
  }));
  // Process has not been called since the thread ended, so adding the job must itself deal with
  // the finished thread and start a new one. Otherwise the job would sit in a queue that nobody
  // serves.
  manager.AddNewJob(CountRun, nullptr, Ptr(&counters), -1, nullptr, 0, false);
  ASSERT_TRUE(WaitFor([&] { return counters.ran.load() == 2; }));
}

}  // namespace
