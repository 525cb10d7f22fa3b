/*
 * Sends debugger commands through a connected client and checks the reply bytes or the global run
 * state that results. A test gets its client from Connected(), then either reads a reply through
 * Ask or ticks the debugger until the state changes. A reply starts with three words, 0xBE11C0DE,
 * the total length in bytes and the command, and the payload follows. Pause flag, step type,
 * pending room and tags are globals, so what one test leaves set can reach the next.
 */
#include <unistd.h>

#include <string>

#include "Files/Base/DebugCollectors.h"
#include "Files/Code/VM.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "tests/Files/Debug/DebugTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace debug_test {
namespace {

using runner_test::ConsoleCapture;
using runner_test::DbgBytes;
using runner_test::DbgParse;
using runner_test::DbgReply;

class DebugCommands : public DebugWorld {
 protected:
  void SetUp() override {
    DebugWorld::SetUp();
    // Tags left by earlier code would show up in the next ping, where the tests expect an exact
    // count, 0 or 1.
    Debug_FreeTags();
  }
  void TearDown() override {
    Debug_FreeTags();
    DebugWorld::TearDown();
  }
  // Uses EXPECT because the ASSERT macros need a function returning void. After a failed send or
  // receive the caller still gets a DbgReply and goes on with its own checks.
  DbgReply Ask(runner_test::DebuggerClient& client, int command, const DbgBytes& payload = DbgBytes()) {
    DbgReply reply;
    EXPECT_TRUE(client.Send(command, payload));
    EXPECT_TRUE(client.Receive(reply));
    return reply;
  }
};

TEST_F(DebugCommands, SelectedInstanceAndAnEmptyBatchAnswerTheirExactBytes) {
  auto client = Connected();
  // Length 16 is the 12 header bytes plus one payload word, which is 0xFFFFFFFF here.
  EXPECT_EQ(Ask(*client, eDbgSelectedInstance).whole,
            DbgBytes().U32(0xBE11C0DE).U32(16).U32(15).U32(0xFFFFFFFF).bytes());
  EXPECT_EQ(Ask(*client, eDbgBatch, DbgBytes().S32(0)).whole,
            DbgBytes().U32(0xBE11C0DE).U32(16).U32(19).U32(0).bytes());
}

TEST_F(DebugCommands, UnknownCommandsAloneAreLoggedAndUnanswered) {
  auto client = Connected();
  ConsoleCapture console;
  for (const int command : {5, 22, 0, 23, -1}) {
    ASSERT_TRUE(client->Send(command, DbgBytes().U32(0)));
    EXPECT_TRUE(client->NothingArrives(50)) << command;
    EXPECT_TRUE(
        console.Has("ProcessDebugPacket called with unknown command " + std::to_string(command) + "\n"))
        << command;
  }
}

TEST_F(DebugCommands, BatchesAnswerEachEntryAndEndAtOneTheyCannotRead) {
  auto client = Connected();
  // A request is an entry count and the entries; an answer leads with the number of entries
  // written, not the number asked for. With count 5 and one entry present it says 1. In the last
  // case command 22 announces two values but one is there, so its own count drops to 1 and the
  // batch stops.
  struct Case {
    const char* name;
    DbgBytes request;
    DbgBytes answer;
  } cases[] = {
      {"flex-panel nodes inside a batch", DbgBytes().S32(1).S32(22).U32(0), DbgBytes().U32(1).U32(22).U32(0)},
      {"two selected instances", DbgBytes().S32(2).S32(15).S32(15),
       DbgBytes().U32(2).U32(15).U32(0xFFFFFFFF).U32(15).U32(0xFFFFFFFF)},
      // An unknown entry is written and ends the batch: its payload cannot be told apart.
      {"unknown entry ends it", DbgBytes().S32(3).S32(15).S32(99).U32(7).S32(15),
       DbgBytes().U32(2).U32(15).U32(0xFFFFFFFF).U32(99)},
      // A command inside a batch that answers nothing there leaves only its word.
      {"pause inside a batch", DbgBytes().S32(1).S32(3), DbgBytes().U32(1).U32(3)},
      {"count beyond the entries", DbgBytes().S32(5).S32(15), DbgBytes().U32(1).U32(15).U32(0xFFFFFFFF)},
      {"entry cut short", DbgBytes().S32(2).S32(22).U32(2).U64(1),
       DbgBytes().U32(1).U32(22).U32(1).U64(1).U32(0)},
  };
  for (const Case& c : cases) {
    const DbgReply reply = Ask(*client, eDbgBatch, c.request);
    DbgBytes expected;
    expected.U32(0xBE11C0DE).U32(static_cast<uint32_t>(12 + c.answer.bytes().size())).U32(19);
    expected.Raw(c.answer.bytes().data(), c.answer.bytes().size());
    EXPECT_EQ(reply.whole, expected.bytes()) << c.name;
  }
}

TEST_F(DebugCommands, APausedPingWithNothingPendingIsFiftyOneBytes) {
  auto client = Connected();
  ASSERT_TRUE(client->Send(eDbgPause));
  Ask(*client, eDbgPing, DbgBytes().U32(1).S32(0));  // takes the samples of the running game
  const DbgReply reply = Ask(*client, eDbgPing, DbgBytes().U32(0xABCD).S32(0));
  // 12 header bytes, four words (16), the memory word (4), pool space (8), the tag count (2), an
  // empty string as length plus zero (5) and the profile word (4) make 51.
  ASSERT_EQ(reply.whole.size(), 51u);
  DbgParse payload = reply.Payload();
  EXPECT_EQ(reply.command, 1u);
  EXPECT_EQ(payload.U32(), 1u);       // paused
  EXPECT_EQ(payload.U32(), 0xABCDu);  // echo
  EXPECT_EQ(payload.U32(), 0u);       // no samples while paused
  EXPECT_EQ(payload.S32(), Fps);
  payload.U32();  // memory figure
  payload.U64();  // free pool space
  EXPECT_EQ(payload.U16(), 0u);
  EXPECT_EQ(payload.Str(), "");
  EXPECT_EQ(payload.S32(), 0);  // no profile
  EXPECT_EQ(payload.Left(), 0u);
}

TEST_F(DebugCommands, PingFlagsApplyAndNothingIsSentTwice) {
  auto client = Connected();
  g_bRoomSpeedSync = true;
  // Flag value 2 turns room speed sync off, and a ping without it turns sync back on, so the
  // setting follows the latest ping.
  Ask(*client, eDbgPing, DbgBytes().U32(1).S32(2));
  EXPECT_FALSE(g_bRoomSpeedSync);
  Ask(*client, eDbgPing, DbgBytes().U32(1).S32(0));
  EXPECT_TRUE(g_bRoomSpeedSync);

  for (int i = 0; i < 200; ++i) TickDebugger();  // more than the 128 samples kept
  Debug_AddTag(2, "Room switch from %s to %s", "a", "b");
  DbgReply first = Ask(*client, eDbgPing, DbgBytes().U32(2).S32(0));
  DbgParse parse = first.Payload();
  parse.U32();
  parse.U32();
  EXPECT_EQ(parse.U32(), 128u);
  for (int i = 0; i < 128; ++i) parse.F32();
  parse.S32();
  parse.U32();
  parse.U64();
  ASSERT_EQ(parse.U16(), 1u);
  EXPECT_EQ(parse.U16(), 2u);
  EXPECT_EQ(parse.Str(), "Room switch from a to b");

  DbgReply second = Ask(*client, eDbgPing, DbgBytes().U32(3).S32(0));
  DbgParse again = second.Payload();
  again.U32();
  again.U32();
  // Only samples of ticks since the first reply, and no tag again.
  const uint32_t samples = again.U32();
  // A loose bound, since ticks go on while replies are awaited; 128 here would mean old samples
  // were sent again.
  EXPECT_LT(samples, 20u);
  for (uint32_t i = 0; i < samples; ++i) again.F32();
  again.S32();
  again.U32();
  again.U64();
  EXPECT_EQ(again.U16(), 0u);
}

TEST_F(DebugCommands, PauseResumeAndStepDriveTheRunState) {
  auto client = Connected();
  auto settle = [&] {
    // Twenty ticks half a millisecond apart give the sent bytes about 10 ms to cross the socket
    // and be handled.
    for (int i = 0; i < 20; ++i) {
      TickDebugger();
      usleep(500);
    }
  };
  g_SingleStepCurrentLine = 12;
  ASSERT_TRUE(client->Send(eDbgPause));
  settle();
  EXPECT_TRUE(Run_Paused);
  EXPECT_EQ(g_SingleStepCurrentLine, -1);
  ASSERT_TRUE(client->Send(eDbgResume));
  settle();
  EXPECT_FALSE(Run_Paused);
  // Paused between frames, a step lets one frame run (its tick pauses again).
  Run_Paused = true;
  ASSERT_TRUE(client->Send(eDbgSingleStep, DbgBytes().U32(1)));
  while (Run_Paused) TickDebugger();
  EXPECT_EQ(g_DebugStepType, 1);
  EXPECT_EQ(g_SingleStepRetCount, 0);  // no script frame running
  // This tick stands for the end of the stepped frame: it pauses again and clears the step type to
  // -1.
  TickDebugger();
  EXPECT_TRUE(Run_Paused);
  EXPECT_EQ(g_DebugStepType, -1);
}

TEST_F(DebugCommands, RestartAsksForANewGameLiftsBreakpointsAndResumesAPausedOne) {
  auto client = Connected();
  Run_Paused = true;
  g_SingleStepCurrentLine = 7;
  ASSERT_TRUE(client->Send(eDbgRestart));
  while (New_Room != ROOM_CHANGE_RESTART_GAME) TickDebugger();
  EXPECT_TRUE(g_DebuggerRestartingGame);
  EXPECT_FALSE(Run_Paused);
  EXPECT_EQ(g_SingleStepCurrentLine, -1);
  // The restarted game gets its breakpoints back once, through game flow.
  ASSERT_NE(GameFlow_Services().debuggerRestarted, nullptr);
  GameFlow_Services().debuggerRestarted();
  EXPECT_FALSE(g_DebuggerRestartingGame);
  // Withdraws the pending restart, a global that would outlast this test.
  New_Room = ROOM_CHANGE_NONE;
}

TEST_F(DebugCommands, AStepInsideThePauseLoopEndsItWithTrue) {
  auto client = Connected();
  // Sent before the loop is entered, because the loop holds this thread until a command ends it: a
  // step returns true, a resume false.
  ASSERT_TRUE(client->Send(eDbgSingleStep, DbgBytes().U32(0)));
  EXPECT_TRUE(DebuggerMessageLoop());
  EXPECT_FALSE(Run_Paused);
  g_DebugStepType = -1;
  ASSERT_TRUE(client->Send(eDbgResume));
  EXPECT_FALSE(DebuggerMessageLoop());
}

}  // namespace
}  // namespace debug_test
