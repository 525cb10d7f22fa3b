// The console driven through the overlay's frames with typed characters and
// keys: Tab opens the completion pop-up, Down moves the selection, Enter puts
// the candidate in place of the typed word, a second Enter runs the line.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/LogWindow.h"
#include "Files/DebugOverlay/OverlayLog.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Function/Variables/GlobalVariables.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/Script.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

// Fixture that shows the real log window inside the overlay and feeds it input frame by frame. The
// batch member is built before SetUp and destroyed after TearDown, so it covers all frames in
// between.
class ConsoleWindow : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    FINALIZE_Code_Function();
    Function_Add("script_execute", F_ScriptExecute, -1, true);
    Function_Add("show_debug_log", F_ShowDebugLog, 1, true);
    INITIALIZE_Variable_BuiltIn();
    GlobalVariables_Install();
    Object_Init();
    Variable_CreateGlobalObject(nullptr);
    Script_StubClear();
    m_inhibit = g_fInhibitDefaultOutput;
    g_fInhibitDefaultOutput = true;
    GraphicsPerf_Reset();
    InputState_Reset();  // the identity key map
    DebugOverlay_Install(nullptr);
    g_DeviceWidth = 1280;
    g_DeviceHeight = 720;
    OverlayLog_Clear();
    // The window's bit alone is not enough, as its input reaches it only while the overlay is open
    // too.
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowLog;
    // Gives the window time to open and its input line to take the keyboard, as the tests type
    // without clicking first.
    for (int i = 0; i < 3; ++i) Frame();
  }
  void TearDown() override {
    DebugWindows_Destroy();
    // One last frame with the overlay open and no key held completes the ImGui frame; a hidden
    // overlay would leave it pending.
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    InputState_Reset();
    Frame();
    GraphicsPerf_Reset();
    // The overlay hooks itself into input, drawing and the step, so these globals go back to their
    // empty defaults.
    Input_OverlayFocus() = InputOverlayFocus();
    VirtualKeys_DrawHooks() = VirtualKeysDrawHooks();
    Step_ResetHooks();
    InputSource_SetTypedHook(nullptr);
    OverlayLog_Clear();
    g_fInhibitDefaultOutput = m_inhibit;
    Script_StubClear();
    FINALIZE_Object_Main();
    FINALIZE_Code_Function();
    Variable_Global_Forget();
    ObjectTest::TearDown();
  }
  static void Frame() {
    GraphicsPerf::BeginFrame();
    GraphicsPerf::EndFrame();
  }
  // Press and release each get their own input update and frame, because ImGui sees only the state
  // at the start of a frame and would miss a key that went down and up between two.
  static void Press(int key) {
    PlatformInput_KeyDown(key, false);
    IO_UpdateM();
    Frame();
    PlatformInput_KeyUp(key);
    IO_UpdateM();
    Frame();
  }
  static void Type(const char* text) {
    // The characters go straight into ImGui's queue, past the platform input. The cast through
    // uint8_t keeps bytes above 127 from being sign-extended into huge character codes.
    for (const char* c = text; *c != '\0'; ++c) ImGui::GetIO().AddInputCharacter(uint32_t(uint8_t(*c)));
    Frame();
  }
  static KZLogWindow* Log() { return static_cast<KZLogWindow*>(g_pLog); }

  ScopedBatchCapture batch;
  bool m_inhibit = false;
};

TEST_F(ConsoleWindow, TabDownAndEnterCompleteThenEnterRuns) {
  Type("sho");
  EXPECT_STREQ(Log()->m_input, "sho");
  Press(9);  // Tab
  ASSERT_TRUE(Log()->m_popupOpen);
  // The test picks the second candidate, so at least two must exist before it is indexed.
  ASSERT_GE(Log()->m_candidates.size(), 2u);
  EXPECT_EQ(Log()->m_selectedIndex, 0);
  Press(40);  // Down
  EXPECT_EQ(Log()->m_selectedIndex, 1);
  // Copied now, because the candidate list need not outlive the pop-up.
  const std::string second = Log()->m_candidates[1];
  Press(13);  // Enter: the selection goes in place of "sho"
  // Enter only marks the choice; the input's callback puts it in place in a later frame.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(std::string(Log()->m_input), second);
  EXPECT_FALSE(Log()->m_popupOpen);
  Press(13);  // Enter: runs it
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_STREQ(Log()->m_input, "");
  // Only the echoed line is looked for, so the test holds whichever name comes second.
  EXPECT_NE(OverlayLog_Copy().find(">" + second + "\n"), std::string::npos) << OverlayLog_Copy();
  ASSERT_NE(Log()->m_pLast, nullptr);
  EXPECT_EQ(std::string(Log()->m_pLast->m_pLabel), second);
}

TEST_F(ConsoleWindow, UpBringsBackTheLastLine) {
  Type("nosuch 1");
  Press(13);
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_NE(OverlayLog_Copy().find(">nosuch 1\nERROR : unknown command \"nosuch\"\n"), std::string::npos)
      << OverlayLog_Copy();
  // Works without a click, so the input line must still have the keyboard after Enter.
  Press(38);  // Up
  EXPECT_STREQ(Log()->m_input, "nosuch 1");
}

}  // namespace
