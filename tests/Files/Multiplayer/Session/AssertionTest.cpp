// The assertion report: a broken invariant is reported with its text, file,
// line and process id, and ends the process with a failure (abort), never
// with a success status.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "Files/Multiplayer/Session/BitVector.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/InputQueue.h"
#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/UdpMsg.h"
#include "tests/Files/Multiplayer/Session/SyncHarness.h"

namespace {

using namespace rollback_session;

// Small functions each break one invariant of the session code, and a single table-driven test
// runs them one row at a time. The functions share no state, so rows can be added or moved freely.
// The expected reports are regular expressions that quote the asserted condition and its source
// file name, so rewording an assertion or moving it to another file means changing its row too.
void Broken() { ROLLBACK_ASSERT(1 + 1 == 3); }

void EmptyInput() {
  GameInput input;
  input.init(nullptr, 0);
}

// Frame 0 is queued first, so the later SetLastAddedFrame(5) meets the check on _first_frame.
void JoinAfterTheFirstInput() {
  InputQueue queue(1);
  GameInput input;
  input.init(nullptr, 1);
  input.generation = 0;
  input.frame = 0;
  queue.AddInput(input);
  queue.SetLastAddedFrame(5);
}

// The frame asked for lies exactly kSavedFrameCount before frame 30, too old to be still in its
// slot, so the slot's frame number differs from the one requested.
void StateOverwrittenInTheRing() {
  sync_harness::SyncHarness game(1, 1);
  for (int frame = 0; frame < 30; ++frame) {
    game.Local(0);
    game.Simulate();
  }
  game.sync.GetSavedState(30 - kSavedFrameCount);
}

void InputBufferTooSmall() {
  sync_harness::SyncHarness game(2, 2);
  unsigned char values[3];
  game.sync.SynchronizeInputs(values, 3);
}

void SizingATypeNeverSent() {
  UdpMsg msg{UdpMsg::MsgType(8)};
  (void)msg.PayloadSize();
}

// 6 + 3 = 9 bits exceed the capacity of 8. Both values fit their widths, so the capacity check
// alone can fail.
void WritingPastTheWritersCapacity() {
  uint8_t bytes[1] = {};
  BitVectorWriter w(bytes, 8);
  w.Write(0x3F, 6);
  w.Write(0x3, 3);
}

// Two bits hold 0 to 3, so 4 is the smallest value refused; 2 of 8 bits leaves the capacity check
// satisfied.
void AValueTooWideForItsWidth() {
  uint8_t bytes[1] = {};
  BitVectorWriter w(bytes, 8);
  w.Write(4, 2);
}

TEST(RollbackAssertion, ReportsTheInvariantAndAborts) {
  const struct {
    const char* what;
    std::function<void()> run;
    const char* report;
  } cases[] = {
      {"own check", Broken, "Assertion: 1 \\+ 1 == 3 @ AssertionTest\\.cpp:[0-9]+ \\(pid:[0-9]+\\)"},
      {"empty input", EmptyInput, "Assertion: new_size @ GameInput\\.cpp:[0-9]+ \\(pid:[0-9]+\\)"},
      {"late join", JoinAfterTheFirstInput,
       "Assertion: _first_frame @ InputQueue\\.cpp:[0-9]+ \\(pid:[0-9]+\\)"},
      {"ring", StateOverwrittenInTheRing,
       "Assertion: state\\.frame == frame @ Sync\\.cpp:[0-9]+ \\(pid:[0-9]+\\)"},
      {"buffer", InputBufferTooSmall,
       "Assertion: size >= _config\\.num_players \\* _config\\.input_size @ Sync\\.cpp"},
      {"peer message type", SizingATypeNeverSent, "Assertion: false @ UdpMsg\\.cpp:[0-9]+"},
      {"bit capacity", WritingPastTheWritersCapacity,
       "Assertion: \\(_offset \\+ uint64_t\\{number_of_bits\\}\\) <= _size @ BitVector\\.cpp"},
      {"bit value", AValueTooWideForItsWidth,
       "Assertion: val < \\(1u << number_of_bits\\) @ BitVector\\.cpp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The call runs in a child process, so its abort leaves this loop alive for the next row.
    EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), c.report);
  }
}

}  // namespace
