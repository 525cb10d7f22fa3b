// Many producers hold one token; a final job depends on it. Run under
// ThreadSanitizer to check the queue and token locking.
#include <gtest/gtest.h>

#include <atomic>

#include "Files/Run/JobManager.h"
#include "JobTestSupport.h"

namespace {

// A snapshot of -1 means that the final job has not run.
struct FanIn {
  std::atomic<int> produced{0};
  std::atomic<int> finals{0};
  std::atomic<int> producedWhenFinalRan{-1};
};

void Produce(int64_t user) { reinterpret_cast<FanIn*>(user)->produced.fetch_add(1); }
// The snapshot is stored before finals is raised. The test polls finals, so once it sees 1 the
// snapshot is already there.
void Final(int64_t user) {
  FanIn* fan = reinterpret_cast<FanIn*>(user);
  fan->producedWhenFinalRan.store(fan->produced.load());
  fan->finals.fetch_add(1);
}

TEST(JobFanIn, FinalJobRunsExactlyOnceAfterEveryProducer) {
  JobManager manager;
  manager.Init(8);  // six workers
  constexpr int kRounds = 20;
  constexpr int kProducers = 500;
  FanIn fans[kRounds];
  for (int round = 0; round < kRounds; ++round) {
    FanIn* fan = &fans[round];
    // The test holds the first reference itself, so the token can't vanish while producers are
    // still being added. In rounds 0, 5, 10 and 15 the final job goes to the main thread.
    int token = manager.GenTaskToken();
    // The final job is queued first: it must still wait for every producer.
    manager.AddNewJob(Final, nullptr, reinterpret_cast<int64_t>(fan), -1, &token, 1, round % 5 == 0);
    for (int i = 0; i < kProducers; ++i)
      manager.AddNewJob(Produce, nullptr, reinterpret_cast<int64_t>(fan), token, nullptr, 0, false);
    manager.ReleaseTaskToken(token);
  }
  ASSERT_TRUE(WaitFor([&] {
    manager.Process(1000);  // main-thread finals
    for (FanIn& fan : fans)
      if (fan.finals.load() == 0) return false;
    return true;
  }));
  for (FanIn& fan : fans) {
    EXPECT_EQ(fan.finals.load(), 1);
    EXPECT_EQ(fan.producedWhenFinalRan.load(), kProducers);
  }
  // The fans are destroyed before the manager, so its threads are ended while they still exist.
  manager.Terminate();
}

TEST(JobFanIn, ConcurrentAddersAndRemovers) {
  JobManager manager;
  manager.Init(6);
  std::atomic<int> ran{0}, aborted{0};
  // The manager takes plain function pointers. Lambdas without captures convert to those, and
  // static pointers let them reach this test's counters.
  static std::atomic<int>* ranCounter;
  static std::atomic<int>* abortCounter;
  ranCounter = &ran;
  abortCounter = &aborted;
  auto run = [](int64_t) { ranCounter->fetch_add(1); };
  auto abort = [](int64_t) { abortCounter->fetch_add(1); };
  constexpr int kThreads = 4, kJobs = 1000;
  std::thread adders[kThreads];
  std::atomic<int> removed{0};
  for (auto& adder : adders) {
    adder = std::thread([&] {
      for (int i = 0; i < kJobs; ++i) {
        int64_t id = manager.AddNewJob(run, abort, 0, -1, nullptr, 0, false);
        // A removal can lose the race against a worker, so only successful ones are counted.
        if (i % 3 == 0 && manager.RemoveJob(id)) removed.fetch_add(1);
        (void)manager.HasJobFinished(id);
      }
    });
  }
  for (auto& adder : adders) adder.join();
  // Each of the 4000 jobs must either run or be aborted, and the aborts must match the successful
  // removals.
  ASSERT_TRUE(WaitFor([&] { return ran.load() + aborted.load() == kThreads * kJobs; }));
  EXPECT_EQ(aborted.load(), removed.load());
  manager.Terminate();
}

}  // namespace
