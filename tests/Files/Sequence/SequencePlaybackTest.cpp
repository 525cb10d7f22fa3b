/*
 * Checks how a sequence's play head moves, using tables of cases run against plain structs, with
 * no game loop. One part calls HandleSequenceWrapping with a head, a direction and two flags by
 * reference and checks what it leaves in them. The other calls SequenceInstance_AdvanceHead for a
 * single step and checks how far the head moved. The two are tested apart: wrapping cases hand in
 * a head already out of range, and advance cases stay near 5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequencePlayback.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The direction is the one before the call and matters in mode 0: a head of -0.5 ends playback
// when moving at -1, yet is only clamped to 0 when moving at 1.
struct WrapCase {
  const char* name;
  int loopmode;
  float length;
  float head, direction;
  float wantHead, wantDirection;
  bool wantEnd, wantWrapped;
};

// Ping-pong repeats every two lengths: with length 10, a head of 25 is one full trip of 20 plus 5,
// so it lands on 5 still going forward, while 10.5 folds back to 9.5 going backward.
TEST(SequencePlaybackTest, WrappingByLoopMode) {
  const WrapCase cases[] = {
      {"once forward clamps and ends", 0, 10, 10.5f, 1, 10, 1, true, true},
      {"once backward ends at 0", 0, 10, -0.5f, -1, 0, -1, true, true},
      {"once below 0 moving forward only clamps", 0, 10, -0.5f, 1, 0, 1, false, false},
      {"once at 0 moving forward only clamps", 0, 10, 0, 1, 0, 1, false, false},
      {"once past the end moving backward only clamps", 0, 10, 11, -1, 10, -1, false, false},
      {"once inside stays", 0, 10, 4.5f, 1, 4.5f, 1, false, false},
      {"loop past the end", 1, 10, 10.5f, 1, 0.5f, 1, false, true},
      {"loop exactly the length", 1, 10, 10, 1, 0, 1, false, true},
      {"loop below 0", 1, 10, -0.5f, -1, 9.5f, -1, false, true},
      {"loop several lengths", 1, 10, 35, 1, 5, 1, false, true},
      {"loop inside stays", 1, 10, 9.5f, 1, 9.5f, 1, false, false},
      {"ping-pong past the end turns", 2, 10, 10.5f, 1, 9.5f, -1, false, true},
      {"ping-pong below 0 turns", 2, 10, -0.5f, -1, 0.5f, 1, false, true},
      {"ping-pong exactly the length", 2, 10, 10, 1, 10, -1, false, true},
      {"ping-pong two lengths on", 2, 10, 25, 1, 5, 1, false, true},
      {"mode 3 does nothing", 3, 10, 12, 1, 12, 1, false, false},
      {"loop length 0 leaves the head", 1, 0, 3, 1, 3, 1, false, false},
      {"loop negative length leaves the head", 1, -5, 3, 1, 3, 1, false, false},
      {"ping-pong length 0 keeps direction", 2, 0, 3, -1, 3, -1, false, false},
      {"loop infinite head left", 1, 10, kInf, 1, kInf, 1, false, false},
      {"ping-pong minus infinity left", 2, 10, -kInf, -1, -kInf, -1, false, false},
      {"loop infinite length left", 1, kInf, 3e38f, 1, 3e38f, 1, false, false},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSequence sequence;
    sequence.loopmode = c.loopmode;
    sequence.length = c.length;
    float head = c.head, direction = c.direction;
    // The flags start at opposite values, so a case wanting end false proves it is cleared, and
    // one wanting wrapped true proves it is set.
    bool end = true, wrapped = false;
    HandleSequenceWrapping(&sequence, head, direction, end, wrapped);
    EXPECT_FLOAT_EQ(head, c.wantHead);
    EXPECT_EQ(direction, c.wantDirection);
    EXPECT_EQ(end, c.wantEnd);
    EXPECT_EQ(wrapped, c.wantWrapped);
  }
}

// Comparisons with NaN are false, so neither range test can fire, whichever of the two values is
// NaN.
TEST(SequencePlaybackTest, NaNHeadOrLengthNeverWrapsOrEnds) {
  for (int mode : {0, 1, 2}) {
    for (auto [head0, length] : {std::pair{kNaN, 10.0f}, std::pair{5.0f, kNaN}}) {
      SCOPED_TRACE(mode);
      CSequence sequence;
      sequence.loopmode = mode;
      sequence.length = length;
      float head = head0, direction = 1;
      bool end = false, wrapped = false;
      HandleSequenceWrapping(&sequence, head, direction, end, wrapped);
      EXPECT_FALSE(end);
      EXPECT_FALSE(wrapped);
      EXPECT_EQ(direction, 1);
    }
  }
  // wrapped is only ever set, and nothing happens without a sequence.
  float head = 3, direction = 1;
  // Both start true so that a write of false by the null path would show.
  bool end = true, wrapped = true;
  HandleSequenceWrapping(nullptr, head, direction, end, wrapped);
  EXPECT_TRUE(end);
  EXPECT_TRUE(wrapped);
}

struct AdvanceCase {
  const char* name;
  float speed;
  int speedType;
  double fps;
  float direction, speedScale;
  bool paused, finished;
  float wantMove;
};

// Type 0 divides by the game's rate: 30 / 60 * 1 * 1 moves 0.5. Type 1 ignores the rate and moves
// 2.5 as given. Direction and scale multiply, so -1 and 2 at 30 fps give -2, and a rate of 0 gives
// 0 instead of a division by zero.
TEST(SequencePlaybackTest, OneStepsAdvance) {
  const AdvanceCase cases[] = {
      {"30 fps at 60 game fps", 30, 0, 60, 1, 1, false, false, 0.5f},
      {"per game frame", 2.5f, 1, 60, 1, 1, false, false, 2.5f},
      {"speed scale -1 plays backward", 30, 0, 60, 1, -1, false, false, -0.5f},
      {"direction -1 and scale 2", 30, 0, 30, -1, 2, false, false, -2},
      {"paused stays", 30, 0, 60, 1, 1, true, false, 0},
      {"finished stays", 30, 0, 60, 1, 1, false, true, 0},
      {"no frame rate takes no step", 30, 0, 0, 1, 1, false, false, 0},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSequence sequence;
    sequence.playbackSpeed = c.speed;
    sequence.playbackSpeedType = c.speedType;
    CSequenceInstance instance;
    instance.headPosition = 5;
    instance.headDirection = c.direction;
    instance.speedScale = c.speedScale;
    instance.paused = c.paused;
    instance.finished = c.finished;
    SequenceInstance_AdvanceHead(&instance, &sequence, c.fps);
    EXPECT_FLOAT_EQ(instance.headPosition - 5, c.wantMove);
  }
}

}  // namespace
