/*
 * Checks that messages and script errors land on standard error when the shell's message layer is
 * installed without a window. Each test installs the layer, captures standard error around one
 * action and compares the text. The display hooks are process-wide, so both tests put them back at
 * the end; what one left behind would reach the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/MessageWindow.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Step/Step.h"
#include "desktop/ShellMessages.h"

namespace {

TEST(ShellMessages, WithoutAShownWindowMessagesGoToStandardError) {
  ShellMessages_SetWindow(nullptr);
  ShellMessages_Install();
  testing::internal::CaptureStderr();
  MessageWindow_Show("Unable to find game!!: x.ios");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to find game!!: x.ios\n");
  MessageWindow_Install(nullptr);
  g_pShowErrorForm = ShowErrorFormOnStandardError;
}

TEST(ShellMessages, AScriptErrorInAFrameReachesTheErrorDisplayWithItsReport) {
  FrameLoop_Reset();
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  ShellMessages_SetWindow(nullptr);
  ShellMessages_Install();
  const ExitProcessFunc previousExit = g_pExitProcess;
  // An empty exit hook: a call through it returns instead of ending the test program.
  g_pExitProcess = [](int) {};
  g_fNoErrorWindow = false;
  option_displayerrors = true;
  aborterror = false;
  SetStepFunction([](DefaultSteps&) { QJError("the door has no handle"); });
  testing::internal::CaptureStderr();
  MainLoop_Process();
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("the door has no handle"), std::string::npos) << shown;
  SetStepFunction(nullptr);
  g_pExitProcess = previousExit;
  g_pShowErrorForm = ShowErrorFormOnStandardError;
  MessageWindow_Install(nullptr);
  aborterror = false;
  New_Room = ROOM_CHANGE_NONE;
  FrameLoop_Reset();
}

}  // namespace
