// The background loop answers the debugger while a modal message blocks the
// main thread, and stops cleanly when the box closes.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Files/Base/Profiler.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Debug/DebugCommands.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Dialog/DialogPanels.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "tests/common/DebuggerClient.h"

namespace {

using runner_test::DbgBytes;
using runner_test::DbgReply;

// A modal message that stands for the platform's blocking box: while it is
// "open" the test, on the main thread, plays the debugger.
class DebuggerDuringModal final : public IDialogPanels {
 public:
  explicit DebuggerDuringModal(runner_test::DebuggerClient& client) : m_client(client) {}
  void ShowInput(const char*, const char*, const char*, int) override {}
  void ShowQuestion(const char*, const char*, int) override {}
  void ShowMessage(const char*, const char*, int) override {}
  void ShowLogin(const char*, const char*, int) override {}
  std::string PickFile(bool, const char*, const char*, const char*, const char*) override { return {}; }
  void ShowModalMessage(const char*) override {
    threadRan = DebuggerBackgroundLoopRunning();
    DbgReply reply;
    answered = m_client.Send(eDbgSelectedInstance) && m_client.Receive(reply) &&
               reply.whole == DbgBytes().U32(0xBE11C0DE).U32(16).U32(15).U32(0xFFFFFFFF).bytes();
    m_client.Send(eDbgPause);
    DbgReply ping;
    pausedSeen = m_client.Send(eDbgPing, DbgBytes().U32(5).S32(0)) && m_client.Receive(ping) &&
                 ping.Payload().U32() == 1u;
  }
  bool threadRan = false;
  bool answered = false;
  bool pausedSeen = false;

 private:
  runner_test::DebuggerClient& m_client;
};

TEST(DebugBackgroundLoop, AnswersWhileAModalMessageBlocksAndStopsWithTheBox) {
  DebugLink_Install();
  g_DebuggerServerPort = 0;
  g_pServer = new DbgServer(true);
  ASSERT_TRUE(g_pServer->Init());
  // Logging in is served by the frame tick, as in a running game.
  runner_test::DebuggerClient client([] { TickDebugger(); });
  ASSERT_TRUE(client.Connect(g_pServer->Port()));
  ASSERT_TRUE(client.LogIn());
  ASSERT_TRUE(DebuggerIsConnected());

  // While the box is open only "Debugger Thread" serves the link.
  client.SetPump(nullptr);
  DebuggerDuringModal panels(client);
  DialogPanels_Set(&panels);
  DialogPanels_ShowModalMessage("blocked");
  DialogPanels_Set(nullptr);
  EXPECT_TRUE(panels.threadRan);
  EXPECT_TRUE(panels.answered);
  EXPECT_TRUE(panels.pausedSeen);
  EXPECT_FALSE(DebuggerBackgroundLoopRunning());
  // A second stop with no thread does nothing.
  DebuggerStopBackgroundMessageLoop();
  DebugLink_Remove();
  g_DebuggerServerPort = 6502;
}

// The profile block of a ping reply: its frame count (0: nothing sent).
int32_t PingFrames(const DbgReply& reply) {
  runner_test::DbgParse parse = reply.Payload();
  parse.U32();
  parse.U32();
  const uint32_t samples = parse.U32();
  for (uint32_t i = 0; i < samples; ++i) parse.F32();
  parse.S32();
  parse.U32();
  parse.U64();
  const uint16_t tags = parse.U16();
  for (uint16_t i = 0; i < tags; ++i) {
    parse.U16();
    parse.Str();
  }
  parse.Str();
  return parse.failed ? -1 : parse.S32();
}

// A ping answered on "Debugger Thread" while the main thread is blocked
// inside a frame finds the frame open: it sends no profile and keeps what was
// collected, which the next ping after the frame carries.
class PingDuringModal final : public IDialogPanels {
 public:
  explicit PingDuringModal(runner_test::DebuggerClient& client) : m_client(client) {}
  void ShowInput(const char*, const char*, const char*, int) override {}
  void ShowQuestion(const char*, const char*, int) override {}
  void ShowMessage(const char*, const char*, int) override {}
  void ShowLogin(const char*, const char*, int) override {}
  std::string PickFile(bool, const char*, const char*, const char*, const char*) override { return {}; }
  void ShowModalMessage(const char*) override {
    DbgReply ping;
    if (m_client.Send(eDbgPing, DbgBytes().U32(1).S32(1)) && m_client.Receive(ping))
      framesDuring = PingFrames(ping);
  }
  int32_t framesDuring = -1;

 private:
  runner_test::DebuggerClient& m_client;
};

TEST(DebugBackgroundLoop, APingInsideAnOpenFrameKeepsTheProfile) {
  DebugLink_Install();
  g_DebuggerServerPort = 0;
  g_pServer = new DbgServer(true);
  ASSERT_TRUE(g_pServer->Init());
  runner_test::DebuggerClient client([] { TickDebugger(); });
  ASSERT_TRUE(client.Connect(g_pServer->Port()));
  ASSERT_TRUE(client.LogIn());
  g_Profiler.Init(nullptr, 0, 8, 8);
  DbgReply reply;
  ASSERT_TRUE(client.Send(eDbgPing, DbgBytes().U32(1).S32(1)) && client.Receive(reply));  // collect
  g_Profiler.BeginFrame();
  g_Profiler.BeginStep();
  g_Profiler.EndStep();
  g_Profiler.EndFrame();
  g_Profiler.BeginFrame();  // the frame the message box blocks
  client.SetPump(nullptr);
  PingDuringModal panels(client);
  DialogPanels_Set(&panels);
  DialogPanels_ShowModalMessage("blocked");
  DialogPanels_Set(nullptr);
  g_Profiler.EndFrame();
  EXPECT_EQ(panels.framesDuring, 0);
  client.SetPump([] { TickDebugger(); });
  ASSERT_TRUE(client.Send(eDbgPing, DbgBytes().U32(2).S32(0)) && client.Receive(reply));
  EXPECT_EQ(PingFrames(reply), 1);  // the frame before the box; the blocked one was paused
  g_Profiler.Clean();
  DebugLink_Remove();
  g_DebuggerServerPort = 6502;
}

// Start-up waits for an asked-for debugger until it has connected and sent
// its first breakpoint list, even an empty one; the debugger plays on a
// thread of its own while start-up holds the main thread.
TEST(DebugStartUpWait, HoldsStartUpUntilTheFirstBreakpointList) {
  DebugLink_Install();
  g_DebuggerServerPort = 0;
  g_pServer = new DbgServer(true);
  ASSERT_TRUE(g_pServer->Init());
  const int port = g_pServer->Port();
  g_bWaitForDebuggerConnect = true;
  Run_Paused = false;
  bool connected = false;
  std::thread debugger([port, &connected] {
    runner_test::DebuggerClient client;
    connected = client.Connect(port) && client.LogIn();
    client.Send(eDbgBreakpoints, DbgBytes().U32(0));
  });
  ASSERT_NE(VM_DebuggerLink().startUpWait, nullptr);
  VM_DebuggerLink().startUpWait();
  debugger.join();
  EXPECT_TRUE(connected);
  EXPECT_FALSE(g_bWaitForDebuggerConnect);
  EXPECT_TRUE(bDebug_GotBreakpoints);
  // Without the wait asked for, start-up goes straight on.
  VM_DebuggerLink().startUpWait();
  DebugLink_Remove();
  g_DebuggerServerPort = 6502;
}

}  // namespace
