// One player's input queue: the frame delay and its clamping, padding and
// dropping as the delay changes, prediction and the first incorrect frame,
// the text form of a record, and what a new generation does to the queue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/InputQueue.h"

namespace {

using rollback_session::GameInput;
using rollback_session::InputQueue;

GameInput Input(int generation, int frame, std::vector<uint8_t> bytes) {
  GameInput input;
  input.init(bytes.data(), int(bytes.size()));
  input.generation = generation;
  input.frame = frame;
  return input;
}

// The frames and first bytes of a list of stored records.
std::vector<std::pair<int, int>> FramesAndBytes(const std::vector<GameInput>& list) {
  std::vector<std::pair<int, int>> out;
  for (const GameInput& input : list) out.emplace_back(input.frame, input.bits[0]);
  return out;
}

std::vector<GameInput> Add(InputQueue& queue, int generation, int frame, uint8_t byte) {
  GameInput input = Input(generation, frame, {byte});
  return queue.AddInput(input);
}

TEST(InputQueue, FrameDelayIsClampedAndAdjustedInSteps) {
  const struct {
    const char* what;
    int from;
    bool adjust;
    int request;
    int result;
  } cases[] = {
      {"set 0", 2, false, 0, 1},
      {"set -3", 2, false, -3, 5},
      {"set 25", 2, false, 25, 20},
      {"set 20", 2, false, 20, 20},
      {"set 7", 2, false, 7, 7},
      {"adjust 2 to 12", 2, true, 12, 7},
      {"adjust 7 to 8", 7, true, 8, 7},
      {"adjust 7 to 5", 7, true, 5, 7},
      {"adjust 7 to 4", 7, true, 4, 4},
      {"adjust 7 to 0", 7, true, 0, 2},
      {"adjust 18 to 30", 18, true, 30, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InputQueue queue(1);
    queue.SetFrameDelay(c.from);
    ASSERT_EQ(queue.GetFrameDelay(), c.from);
    if (c.adjust) {
      queue.AdjustFrameDelay(c.request);
    } else {
      queue.SetFrameDelay(c.request);
    }
    EXPECT_EQ(queue.GetFrameDelay(), c.result);
  }
}

TEST(InputQueue, TheFirstInputIsPaddedUpToItsDelay) {
  InputQueue queue(1);
  queue.Init(0, 1);
  queue.SetFrameDelay(3);
  const std::vector<GameInput> stored = Add(queue, 0, 0, 0xAA);
  EXPECT_EQ(FramesAndBytes(stored), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0xAA}}));
  EXPECT_EQ(queue.GetLastConfirmedFrame(), 3);
  for (int frame = 0; frame <= 3; ++frame) {
    GameInput out;
    ASSERT_TRUE(queue.GetConfirmedInput(frame, &out)) << frame;
    EXPECT_EQ(out.generation, 0);
    EXPECT_EQ(out.bits[0], frame == 3 ? 0xAA : 0) << frame;
  }
}

TEST(InputQueue, ARaisedDelayRepeatsTheLastInputAndALoweredOneDropsInputs) {
  InputQueue raised(1);
  raised.Init(0, 1);
  raised.SetFrameDelay(3);
  Add(raised, 0, 0, 0x11);
  Add(raised, 0, 1, 0x22);  // stored as frame 4
  raised.SetFrameDelay(5);
  EXPECT_EQ(FramesAndBytes(Add(raised, 0, 2, 0x33)),
            (std::vector<std::pair<int, int>>{{5, 0x22}, {6, 0x22}, {7, 0x33}}));

  InputQueue lowered(1);
  lowered.Init(0, 1);
  lowered.SetFrameDelay(5);
  for (int frame = 0; frame < 3; ++frame) Add(lowered, 0, frame, uint8_t(frame + 1));  // up to frame 7
  lowered.SetFrameDelay(3);
  EXPECT_TRUE(Add(lowered, 0, 3, 0x44).empty());
  EXPECT_TRUE(Add(lowered, 0, 4, 0x55).empty());
  EXPECT_EQ(FramesAndBytes(Add(lowered, 0, 5, 0x66)), (std::vector<std::pair<int, int>>{{8, 0x66}}));
  GameInput out;
  ASSERT_TRUE(lowered.GetConfirmedInput(7, &out));
  EXPECT_EQ(out.bits[0], 3);  // the dropped inputs changed nothing stored
}

TEST(InputQueue, AFrameBeforeThePlayerJoinedLeavesTheOutputUntouched) {
  InputQueue queue(2);
  queue.Init(1, 2);
  queue.SetLastAddedFrame(9);
  GameInput out = Input(42, 42, {0xEE, 0xEE});
  EXPECT_FALSE(queue.GetInput(0, 5, &out));
  EXPECT_EQ(out.generation, 42);
  EXPECT_EQ(out.frame, 42);
  EXPECT_EQ(out.bits[0], 0xEE);
  EXPECT_EQ(queue.GetFirstValidFrame(), 10);
}

TEST(InputQueue, APredictionThatProvesRightEndsAtTheLastRequestedFrame) {
  InputQueue queue(1);
  queue.Init(1, 1);
  Add(queue, 0, 0, 0x01);
  Add(queue, 0, 1, 0x01);
  GameInput out;
  EXPECT_TRUE(queue.GetInput(0, 1, &out));
  EXPECT_FALSE(queue.GetInput(0, 2, &out));  // predicted from frame 1
  EXPECT_EQ(out.bits[0], 0x01);
  EXPECT_EQ(out.frame, 2);
  EXPECT_FALSE(queue.GetInput(0, 3, &out));
  Add(queue, 0, 2, 0x01);
  // Still predicting: frame 3 has not arrived.
  EXPECT_FALSE(queue.GetInput(0, 3, &out));
  Add(queue, 0, 3, 0x01);
  EXPECT_EQ(queue.GetFirstIncorrectFrame(), -1);
  EXPECT_TRUE(queue.GetInput(0, 3, &out));  // confirmed again
  EXPECT_TRUE(queue.GetInput(0, 2, &out));
}

TEST(InputQueue, AMismatchMarksTheFirstIncorrectFrameOnce) {
  InputQueue queue(1);
  queue.Init(1, 1);
  Add(queue, 0, 0, 0x01);
  GameInput out;
  for (int frame = 1; frame <= 4; ++frame) EXPECT_FALSE(queue.GetInput(0, frame, &out));
  Add(queue, 0, 1, 0x01);  // matches
  Add(queue, 0, 2, 0x05);  // the first wrong one
  Add(queue, 0, 3, 0x07);  // also wrong, but later
  EXPECT_EQ(queue.GetFirstIncorrectFrame(), 2);
  ASSERT_TRUE(queue.GetConfirmedInput(1, &out));

  queue.ResetPredictionAfter(2);
  EXPECT_EQ(queue.GetFirstIncorrectFrame(), -1);
  EXPECT_TRUE(queue.GetInput(0, 2, &out));
  EXPECT_EQ(out.bits[0], 0x05);
  EXPECT_TRUE(queue.GetInput(0, 3, &out));
  EXPECT_EQ(out.bits[0], 0x07);
  EXPECT_FALSE(queue.GetInput(0, 4, &out));  // a new prediction, from frame 3's input
  EXPECT_EQ(out.bits[0], 0x07);
}

TEST(InputQueue, ANewGenerationMakesTheDelayedFramesItsEmptyInputs) {
  InputQueue queue(1);
  queue.Init(0, 1);
  queue.SetFrameDelay(3);
  for (int frame = 0; frame < 10; ++frame) Add(queue, 0, frame, uint8_t(0x10 + frame));  // up to 12
  queue.DiscardFrames(6, 6);
  GameInput out;
  for (int frame = 6; frame <= 8; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(queue.GetConfirmedInput(frame, &out));
    EXPECT_EQ(out.generation, 6);
    EXPECT_EQ(out.bits[0], 0);
  }
  for (int frame = 9; frame <= 12; ++frame) EXPECT_FALSE(queue.GetConfirmedInput(frame, &out)) << frame;
  EXPECT_EQ(queue.GetLastConfirmedFrame(), 5);    // the discarded frames no longer count
  ASSERT_TRUE(queue.GetConfirmedInput(5, &out));  // before the generation: kept
  EXPECT_EQ(out.bits[0], 0x12);

  // The new generation's first input lands after the emptied frames.
  EXPECT_EQ(FramesAndBytes(Add(queue, 6, 6, 0x99)),
            (std::vector<std::pair<int, int>>{{6, 0}, {7, 0}, {8, 0}, {9, 0x99}}));
}

// A remote player's queue (no delay of its own): the other side may begin
// the new generation, and send its first inputs, before this side has
// confirmed the frame and begun it too. Either order leaves the same queue.
TEST(InputQueue, ANewGenerationKeepsItsInputsThatArrivedFirst) {
  for (const bool arrived_first : {true, false}) {
    SCOPED_TRACE(arrived_first ? "inputs before the new generation" : "inputs after it");
    InputQueue queue(1);
    queue.Init(1, 1);
    for (int frame = 0; frame <= 10; ++frame) Add(queue, 0, frame, uint8_t(0x10 + frame));
    if (!arrived_first) queue.DiscardFrames(6, 6);
    for (int frame = 6; frame <= 9; ++frame) Add(queue, 6, frame, uint8_t(0x60 + frame));
    if (arrived_first) queue.DiscardFrames(6, 6);
    queue.ResetPredictionAfter(5);

    EXPECT_EQ(queue.GetLastConfirmedFrame(), 9);
    GameInput out;
    for (int frame = 6; frame <= 9; ++frame) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(queue.GetInput(6, frame, &out));
      EXPECT_EQ(out.generation, 6);
      EXPECT_EQ(out.bits[0], 0x60 + frame);
    }
    // The next input follows them: nothing is padded over them.
    EXPECT_EQ(FramesAndBytes(Add(queue, 6, 10, 0x6a)), (std::vector<std::pair<int, int>>{{10, 0x6a}}));
    ASSERT_TRUE(queue.GetInput(6, 10, &out));
    EXPECT_EQ(out.bits[0], 0x6a);
  }
}

TEST(GameInput, DescriptionWritesEveryBitLeastSignificantFirst) {
  char text[128];
  GameInput two = Input(0, 0, {0x01, 0x80});
  two.desc(text, sizeof text, false);
  EXPECT_STREQ(text, "(size:2, bits: 10000000 00000001)");

  GameInput one = Input(0, 5, {0x05});
  one.desc(text, sizeof text, true);
  EXPECT_STREQ(text, "(gen: 0, frame: 5, size: 1, bits: 10100000)");

  // A short buffer is filled and cut, never overrun.
  char small[12];
  std::memset(small, 'x', sizeof small);
  const size_t left = two.desc(small, 10, false);
  EXPECT_EQ(std::string(small), "(size:2, ");
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(small[10], 'x');
}

TEST(GameInput, EqualityComparesBitsAndOptionallyGenerationAndFrame) {
  const GameInput a = Input(1, 5, {0x0F});
  EXPECT_TRUE(a.equal(Input(1, 5, {0x0F}), false));
  EXPECT_FALSE(a.equal(Input(2, 5, {0x0F}), false));
  EXPECT_TRUE(a.equal(Input(2, 6, {0x0F}), true));
  EXPECT_FALSE(a.equal(Input(1, 5, {0x0E}), true));
  EXPECT_FALSE(a.equal(Input(1, 5, {0x0F, 0x00}), true));  // sizes differ
}

}  // namespace
