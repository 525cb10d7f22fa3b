// Which threads may touch script values: the main one, and another only while
// it builds values inside a structure of its own.
#include <gtest/gtest.h>

#include <thread>

#include "Files/Base/ValueThread.h"
#include "tests/common/SanitizerBuild.h"

namespace {

bool MayTouchOnAWorker(bool privately) {
  bool answer = false;
  std::thread worker([&answer, privately] {
    if (privately) {
      PrivateValuesScope building;
      answer = ValueThread_MayTouch();
    } else {
      answer = ValueThread_MayTouch();
    }
  });
  worker.join();
  return answer;
}

TEST(ValueThread, OnlyTheMainThreadOrAPrivateScopeMayTouchValues) {
  EXPECT_TRUE(ValueThread_MayTouch());
  EXPECT_FALSE(MayTouchOnAWorker(false));
  EXPECT_TRUE(MayTouchOnAWorker(true));
  {
    PrivateValuesScope outer;
    PrivateValuesScope inner;
  }
  EXPECT_TRUE(ValueThread_MayTouch());
}

TEST(ValueThread, TheThreadStartUpMarksBecomesTheMainOne) {
  bool workerMayTouch = false;
  std::thread worker([&workerMayTouch] {
    ValueThread_SetMain();
    workerMayTouch = ValueThread_MayTouch();
  });
  worker.join();
  EXPECT_TRUE(workerMayTouch);
  EXPECT_FALSE(ValueThread_MayTouch());
  ValueThread_SetMain();  // back to this thread for the tests that follow
  EXPECT_TRUE(ValueThread_MayTouch());
}

// ThreadSanitizer does not follow a forked child that starts threads.
#if defined(RUNNER_CHECK_VALUE_THREAD) && !defined(RUNNER_UNDER_TSAN)
TEST(ValueThreadDeathTest, TheCheckOnAWorkerOutsideAPrivateScopeStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread worker([] { VALUE_THREAD_CHECK(); });
        worker.join();
      },
      "touched outside the main thread");
}
#endif

}  // namespace
