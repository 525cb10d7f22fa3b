/*
 * Exercises the platform's threading pieces: starting a CThread and choosing its argument,
 * sleeping and waking, then the recursive mutex and the short lock. The sleeping tests share a
 * fixture that owns one worker and joins it, and a global that carries the sleep result out: 0 for
 * woken, 1 for timed out. Where a wake-up must count, the order is fixed: start, wait until the
 * worker reports itself asleep, wake it, join, and only then read the result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Thread.h"

namespace {

TEST(CThread, PassesItselfOrItsDataToTheFunction) {
  static std::atomic<void*> received{nullptr};
  int data = 7;
  // With m_passSelf at 1 the body gets the CThread itself and the given data pointer is left
  // aside; with 0 it gets &data. A fresh thread and a cleared `received` in each round keep the
  // first answer from passing for the second.
  for (uint8_t passSelf : {uint8_t(1), uint8_t(0)}) {
    CThread thread;
    thread.m_passSelf = passSelf;
    received = nullptr;
    ASSERT_TRUE(
        thread.Start([](void* argument) { received = argument; }, &data, "Test", CThread::ePriorityNormal));
    EXPECT_EQ(thread.m_error, 0);
    thread.WaitForExit();
    EXPECT_EQ(thread.m_running.load(), 0);
    EXPECT_EQ(received.load(), passSelf ? static_cast<void*>(&thread) : static_cast<void*>(&data));
    thread.CleanPlatformSpecificData();
  }
}

// A started thread whose body parks until the test lets it end.
class SleeperTest : public testing::Test {
 protected:
  void StartWith(void (*body)(void*)) {
    m_thread.m_passSelf = 1;
    ASSERT_TRUE(m_thread.Start(body, nullptr, "Sleeper", CThread::ePriorityLow));
  }
  // Waits once at most, so a test may join early to read its results and TearDown can still call
  // this unconditionally.
  void Join() {
    if (m_joined) return;
    m_thread.WaitForExit();
    m_joined = true;
  }
  void TearDown() override {
    Join();
    m_thread.CleanPlatformSpecificData();
  }
  // A wake-up sent to a thread that is awake is lost, so tests call this before the WakeUp() that
  // has to count. Otherwise an unlimited sleep could begin after its only wake-up and Join() would
  // hang.
  void WaitUntilAsleep() {
    while (!m_thread.IsSleeping()) std::this_thread::yield();
  }
  CThread m_thread;
  bool m_joined = false;
};

// Global because the thread bodies are plain function pointers, so their lambdas cannot capture.
// The -99 is neither sleep result and shows when a body stored nothing.
std::atomic<int> g_sleepResult{-99};

TEST_F(SleeperTest, ZeroTimeoutReturnsTimedOutAtOnce) {
  StartWith([](void* self) { g_sleepResult = static_cast<CThread*>(self)->SleepUntilWoken(0); });
  Join();
  EXPECT_EQ(g_sleepResult.load(), 1);
}

TEST_F(SleeperTest, UnlimitedSleepEndsOnWakeUp) {
  g_sleepResult = -99;
  StartWith([](void* self) { g_sleepResult = static_cast<CThread*>(self)->SleepUntilWoken(-1); });
  WaitUntilAsleep();
  m_thread.WakeUp();
  Join();
  EXPECT_EQ(g_sleepResult.load(), 0);
  EXPECT_FALSE(m_thread.IsSleeping());
}

TEST_F(SleeperTest, AWakeUpWhileAwakeIsLost) {
  static std::atomic<bool> woken{false};
  static std::atomic<bool> checked{false};
  static std::atomic<int> beforeSleep{-99};
  woken = false;
  checked = false;
  StartWith([](void* self) {
    auto* thread = static_cast<CThread*>(self);
    while (!woken.load()) std::this_thread::yield();
    beforeSleep = thread->SleepUntilWoken(0);  // the early wake-up must not count
    checked = true;
    g_sleepResult = thread->SleepUntilWoken(-1);  // only a later one ends this
  });
  // Sent while the worker still spins on `woken`. Were it remembered, the zero-timeout sleep would
  // return 0 instead of 1.
  m_thread.WakeUp();
  woken = true;
  while (!checked.load()) std::this_thread::yield();
  WaitUntilAsleep();
  m_thread.WakeUp();
  Join();
  EXPECT_EQ(beforeSleep.load(), 1);
  EXPECT_EQ(g_sleepResult.load(), 0);
}

TEST_F(SleeperTest, SleepingReleasesAHeldConditionMutex) {
  // The worker holds its condition mutex when it decides to sleep; WakeUp
  // needs that mutex, so the sleep must release every hold.
  g_sleepResult = -99;
  StartWith([](void* self) {
    auto* thread = static_cast<CThread*>(self);
    thread->LockConditionMutex();
    g_sleepResult = thread->SleepUntilWoken(-1);
  });
  WaitUntilAsleep();
  m_thread.WakeUp();
  Join();
  EXPECT_EQ(g_sleepResult.load(), 0);
}

TEST_F(SleeperTest, StopFlagEndsAPollingWorker) {
  static Mutex termination("TermMutex");
  m_thread.m_pTermMutex = &termination;
  StartWith([](void* self) {
    auto* thread = static_cast<CThread*>(self);
    for (;;) {
      thread->m_pTermMutex->Lock();
      const bool stop = thread->m_stopRequested.load() != 0;
      thread->m_pTermMutex->Unlock();
      if (stop) return;
      thread->SleepUntilWoken(-1);
    }
  });
  // The worker must be asleep before the flag is set and the wake-up sent: one landing between its
  // flag check and its sleep would be lost, and the worker would sleep on.
  WaitUntilAsleep();
  termination.Lock();
  m_thread.m_stopRequested = 1;
  termination.Unlock();
  m_thread.WakeUp();
  Join();
  EXPECT_EQ(m_thread.m_running.load(), 0);
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads) {
  Mutex mutex("Test");
  ASSERT_TRUE(mutex.Lock());
  ASSERT_TRUE(mutex.Lock());
  std::atomic<bool> otherGotIt{false};
  std::thread other([&] {
    mutex.Lock();
    otherGotIt = true;
    mutex.Unlock();
  });
  mutex.Unlock();
  EXPECT_FALSE(otherGotIt.load()) << "still held once";
  mutex.Unlock();
  other.join();
  EXPECT_TRUE(otherGotIt.load());
}

TEST(SLock, SerialisesUpdatesFromManyThreads) {
  static SLock lock;
  static int64_t counter = 0;  // deliberately unsynchronised except by the lock
  counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 20000; ++i) {
        SLockGuard guard(lock);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // A single lost increment would leave the sum below 160000.
  EXPECT_EQ(counter, 8 * 20000);
}

TEST(CThread, ReportsHardwareThreads) { EXPECT_GE(CThread::GetNumAvailableHardwareThreads(), 1); }

}  // namespace
