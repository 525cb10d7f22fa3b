// How many frames an endpoint recommends waiting, from the frame-advantage
// samples of its last 40 sent inputs, and the idle-input rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Multiplayer/Session/TimeSync.h"
#include "tests/Files/Multiplayer/Session/LogCapture.h"

namespace {

using rollback_session::GameInput;
// "class": one of the session's event codes has the same name.
using FrameTimeSync = class rollback_session::TimeSync;
using rollback_test::LogCapture;

GameInput InputOf(int frame, uint8_t value) {
  GameInput input;
  input.init(&value, 1);
  input.frame = frame;
  return input;
}

TEST(TimeSync, RecommendationFromTheAverageAdvantage) {
  struct Row {
    const char* what;
    std::vector<std::pair<int, int>> samples;  // (count, frames ahead)
    int expected;
  };
  // The average over 40 slots is rounded to the nearest whole frame, then anything below 3 becomes
  // 0 and anything above 9 becomes 9. So 100 / 40 = 2.5 gives 3, while an average of exactly 2
  // gives no wait.
  const Row rows[] = {
      {"40 of 2", {{40, 2}}, 0},
      {"40 of 3", {{40, 3}}, 3},
      {"40 of 20 (capped)", {{40, 20}}, 9},
      {"20 of 5 and 20 of 0 (2.5 rounds up)", {{20, 5}, {20, 0}}, 3},
      {"39 of 3 and one 0 (2.925)", {{39, 3}, {1, 0}}, 3},
      {"40 of -20 (behind)", {{40, -20}}, 0},
      {"nothing recorded", {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FrameTimeSync sync;
    int frame = 0;
    // The frame number runs on from one run of samples to the next, so {20, 5} and {20, 0} fill 40
    // different slots instead of overwriting each other.
    for (const auto& [count, ahead] : row.samples)
      for (int i = 0; i < count; i++, frame++) sync.add_local_frames_ahead(InputOf(frame, 0), ahead);
    EXPECT_EQ(sync.recommend_frame_wait_duration(false), row.expected);
  }
}

TEST(TimeSync, SamplesAreOverwrittenByFrameNumber) {
  FrameTimeSync sync;
  for (int f = 0; f < 40; f++) sync.add_local_frames_ahead(InputOf(f, 0), 3);
  ASSERT_EQ(sync.recommend_frame_wait_duration(false), 3);
  // Frame 45 replaces frame 5's sample: 39 x 3 + -40 averages 1.925.
  sync.add_local_frames_ahead(InputOf(45, 0), -40);
  EXPECT_EQ(sync.recommend_frame_wait_duration(false), 0);
  // 85 and 45 both leave 5 when divided by 40, so this sample replaces the -40 and the average is
  // 3 again.
  sync.add_local_frames_ahead(InputOf(85, 0), 3);
  EXPECT_EQ(sync.recommend_frame_wait_duration(false), 3);
}

TEST(TimeSync, IdleInputIsRequiredOnRequest) {
  for (int changed = 1; changed <= 9; changed++) {
    SCOPED_TRACE(changed);
    FrameTimeSync sync;
    // One frame in ten carries a 1, which puts the first differing input at slot `changed`. The
    // samples average 5, so only the idle rule can bring the result down to 0.
    for (int f = 0; f < 40; f++) sync.add_local_frames_ahead(InputOf(f, f % 10 == changed ? 1 : 0), 5);
    LogCapture log;
    EXPECT_EQ(sync.recommend_frame_wait_duration(true), 0);
    EXPECT_EQ(log.Lines().back(), "iteration 5:  rejecting due to input stuff at position " +
                                      std::to_string(changed) + "...!!!\n");
    EXPECT_EQ(sync.recommend_frame_wait_duration(false), 5);
  }
  FrameTimeSync idle;
  for (int f = 0; f < 40; f++) idle.add_local_frames_ahead(InputOf(f, 7), 5);
  EXPECT_EQ(idle.recommend_frame_wait_duration(true), 5);
  // Slots never filled compare as empty, without failing.
  FrameTimeSync fresh;
  // Frames 0, 10, 20 up to 390 land only in slots 0, 10, 20 and 30, so slots 1 to 9 stay unfilled.
  for (int f = 0; f < 40; f++) fresh.add_local_frames_ahead(InputOf(f * 10, 7), 5);
  EXPECT_EQ(fresh.recommend_frame_wait_duration(true), 0);
}

}  // namespace
