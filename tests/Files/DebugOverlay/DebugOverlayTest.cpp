// The overlay frame driven through the runner's frame brackets and its own
// input: the display bits, the menus, the windows' open and collapsed bits.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

// Fixture whose constructor and destructor do the set-up and clean-up. ImGui's context outlives
// each test, so both run frames to leave no open menu, held button or half-finished frame behind.
struct DebugOverlayFrame : ::testing::Test {
  DebugOverlayFrame() {
    GraphicsPerf_Reset();
    DebugOverlay_Install(nullptr);
    g_DeviceWidth = 1280;
    g_DeviceHeight = 720;
    // Whatever frame or menu an earlier test left open is finished first.
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    GraphicsPerf::BeginFrame();
    // Must happen inside a frame. Level 0 closes the whole stack of pop-ups, and false leaves the
    // focus where it is.
    if (ImGui::GetCurrentContext()->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
    GraphicsPerf::EndFrame();
    GraphicsPerf::ms_DisplayFlags = 0;
    // Drops what the clean-up frame drew, so a test can expect an empty list.
    batch->reservations.clear();
  }
  ~DebugOverlayFrame() override {
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    // The scale is static and one test changes it to 2.
    GraphicsPerf::ms_frameScale = 1.0f;
    InputState_Reset();
    // With the input reset, these frames let ImGui see the buttons released before the flags are
    // cleared.
    Frame();
    Frame();
    GraphicsPerf_Reset();
    Input_OverlayFocus() = InputOverlayFocus();
    VirtualKeys_DrawHooks() = VirtualKeysDrawHooks();
    Step_ResetHooks();
    InputSource_SetTypedHook(nullptr);
  }
  ScopedBatchCapture batch;

  static void Frame() {
    GraphicsPerf::BeginFrame();
    GraphicsPerf::EndFrame();
  }
  // Device pixels of an overlay position.
  static void MoveTo(float x, float y) {
    const float scale = GraphicsPerf::ms_frameScale;
    // With a scale of 2 the overlay position (100, 5) becomes the device position (200, 10).
    PlatformInput_MouseMove(int(x * scale), int(y * scale));
    IO_UpdateM();
  }
  // Hovers, presses and releases the item the last frames drew under `label`.
  static bool Click(const std::string& label) {
    float rect[4];
    // An item in a menu that has just opened gets its rectangle only once it is drawn, so up to
    // four frames are run to wait for it.
    for (int i = 0; i < 4 && !DebugOverlay_ItemRect(label, rect); ++i) Frame();
    if (!DebugOverlay_ItemRect(label, rect)) return false;
    // The rectangle holds left, top, right and bottom, so this is its centre.
    MoveTo((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
    // ImGui works out hovering from the layout of earlier frames, so the pointer rests on the item
    // before the button goes down.
    Frame();
    Frame();
    PlatformInput_ButtonDown(1);
    IO_UpdateM();
    Frame();
    // Released in a frame of its own, since ImGui counts a click only after seeing the button
    // down.
    PlatformInput_ButtonUp(1);
    IO_UpdateM();
    Frame();
    return true;
  }
};

TEST_F(DebugOverlayFrame, TheSevenWindowsComeInMenuOrderWithTheirBits) {
  struct Window {
    const char* name;
    uint32_t bit;
  };
  const Window expected[] = {{"FPS", 0x2},        {"Log", 0x4},       {"Audio", 0x10},
                             {"Memory", 0x200},   {"Texture", 0x400}, {"FlexPanel", 0x1000},
                             {"DebugView", 0x100}};
  std::vector<KZDebugWindowBase*> windows;
  for (KZDebugWindowBase* w = g_pDebugWindows; w != nullptr; w = w->m_pNext) windows.push_back(w);
  // Must hold before the loop below indexes the expected table by the same position.
  ASSERT_EQ(windows.size(), std::size(expected));
  for (size_t i = 0; i < windows.size(); ++i) {
    EXPECT_STREQ(windows[i]->m_pName, expected[i].name);
    EXPECT_EQ(windows[i]->m_bit, expected[i].bit);
  }
  EXPECT_EQ(g_pFPS, windows[0]);
  EXPECT_EQ(g_pDebugView, windows[6]);
  // The "Debug" menu lists them top to bottom in that order.
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
  // The items have rectangles only while their menu is open and drawn.
  ASSERT_TRUE(Click("Debug"));
  float last = -1;
  for (const Window& w : expected) {
    float rect[4];
    ASSERT_TRUE(DebugOverlay_ItemRect(w.name, rect)) << w.name;
    // Each top edge must lie strictly below the one before; the starting value of -1 lets the
    // first item pass.
    EXPECT_GT(rect[1], last) << w.name;
    last = rect[1];
  }
}

TEST_F(DebugOverlayFrame, InputGoesToTheOverlayOnlyWhileItIsOpen) {
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
  MoveTo(20, 5);  // over the menu bar
  Frame();
  Frame();
  // Set by hand, because no text field has the keyboard here.
  ImGui::GetIO().WantCaptureKeyboard = true;
  EXPECT_TRUE(GraphicsPerf::IsMouseOverDebugOverlay());
  EXPECT_TRUE(GraphicsPerf::IsKeyboardDebugOverlay());
  EXPECT_TRUE(Input_OverlayFocus().mouse());
  GraphicsPerf::ms_DisplayFlags = 0x2;  // a window bit without the overlay
  // No frame has run since the flags changed, so ImGui still asks for the mouse. The two false
  // results below therefore come from the missing overlay bit alone.
  EXPECT_TRUE(ImGui::GetIO().WantCaptureMouse);
  EXPECT_FALSE(GraphicsPerf::IsMouseOverDebugOverlay());
  EXPECT_FALSE(GraphicsPerf::IsKeyboardDebugOverlay());
}

TEST_F(DebugOverlayFrame, ScaleTwoHalvesTheDisplayFromTheNextFrame) {
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
  ASSERT_TRUE(Click("System"));
  float rect[4];
  ASSERT_TRUE(DebugOverlay_ItemRect("Scale", rect));
  // Hovering is enough to open a submenu, and Click then waits until its entry is drawn.
  MoveTo((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
  ASSERT_TRUE(Click("x2"));
  EXPECT_EQ(GraphicsPerf::ms_frameScale, 2.0f);
  // The click changes the scale at once, but the display size is worked out as a frame begins:
  // 1280 / 2 = 640 and 720 / 2 = 360.
  Frame();
  const ImGuiIO& io = ImGui::GetIO();
  EXPECT_EQ(io.DisplaySize.x, 640.0f);
  EXPECT_EQ(io.DisplaySize.y, 360.0f);
  EXPECT_EQ(io.DisplayFramebufferScale.x, 2.0f);
  // The alpha menu sets the windows' background.
  ASSERT_TRUE(Click("System"));
  ASSERT_TRUE(DebugOverlay_ItemRect("Alpha", rect));
  MoveTo((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
  ASSERT_TRUE(Click("0.5"));
  EXPECT_EQ(GraphicsPerf::ms_debugAlpha, 0.5f);
}

TEST_F(DebugOverlayFrame, AWindowOpenedFromTheMenuGetsItsBitThatFrameAndComesBackCollapsed) {
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
  ASSERT_TRUE(Click("Debug"));
  ASSERT_TRUE(Click("Log"));
  // Checked before another frame runs, so the bit must have been set by the frame that handled the
  // click.
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, kPerfOverlayOpen | kPerfWindowLog);
  Frame();
  // The ImGui window is named "console", unlike its menu entry "Log".
  ImGuiWindow* window = ImGui::FindWindowByName("console");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Collapsed);
  EXPECT_EQ(GraphicsPerf::ms_MinimisedFlags & kPerfWindowLog, 0u);

  // Its title bar's arrow collapses it: the bit goes into the minimised flags.
  const ImGuiStyle& style = ImGui::GetStyle();
  // The arrow fills a square one font size wide behind the frame padding, so half a font size
  // further in is its centre.
  const float half = ImGui::GetFontSize() / 2;
  MoveTo(window->Pos.x + style.FramePadding.x + half, window->Pos.y + style.FramePadding.y + half);
  Frame();
  PlatformInput_ButtonDown(1);
  IO_UpdateM();
  Frame();
  PlatformInput_ButtonUp(1);
  IO_UpdateM();
  Frame();
  Frame();
  EXPECT_TRUE(window->Collapsed);
  EXPECT_NE(GraphicsPerf::ms_MinimisedFlags & kPerfWindowLog, 0u);

  // Closed from outside, then opened again: still collapsed.
  GraphicsPerf::ms_DisplayFlags &= ~kPerfWindowLog;
  Frame();
  // The window follows its bit, while the minimised bit stays set and is what brings it back
  // collapsed.
  EXPECT_FALSE(g_pLog->m_open);
  EXPECT_NE(GraphicsPerf::ms_MinimisedFlags & kPerfWindowLog, 0u);
  GraphicsPerf::ms_DisplayFlags |= kPerfWindowLog;
  Frame();
  EXPECT_TRUE(g_pLog->m_open);
  EXPECT_TRUE(window->Collapsed);
}

TEST_F(DebugOverlayFrame, TheFpsWindowShowsTheFramesFiguresAndStartsAsTheFlagsSay) {
  // The FPS window's bit, 0x2, is in both sets of flags, so the window starts both open and
  // collapsed.
  GraphicsPerf::ms_DisplayFlags = 0x40000002;
  GraphicsPerf::ms_MinimisedFlags = 0x40000002;
  // The window draws nothing in its first five frames open.
  for (int i = 0; i < 7; ++i) Frame();
  ImGuiWindow* fps = nullptr;
  // The visible title changes with the figures. ImGui takes a window's identity from the part
  // after ###, so that is what the search uses.
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string(w->Name).find("###FPS") != std::string::npos) fps = w;
  ASSERT_NE(fps, nullptr);
  // "FPS - tswaps=" is 13 characters long; the figure behind it varies.
  EXPECT_EQ(std::string(fps->Name).substr(0, 13), "FPS - tswaps=");
  EXPECT_TRUE(fps->Collapsed);
  EXPECT_TRUE(fps->WasActive);
}

TEST_F(DebugOverlayFrame, AHiddenOverlayKeepsItsImGuiFrameAndDrawsNothing) {
  GraphicsPerf::ms_DisplayFlags = 0;
  // The first hidden frame leaves an ImGui frame begun but not finished. Later hidden frames keep
  // that one instead of starting more, so the frame count stands still.
  Frame();
  EXPECT_TRUE(DebugOverlay_FramePending());
  const int frame = ImGui::GetFrameCount();
  Frame();
  Frame();
  EXPECT_EQ(ImGui::GetFrameCount(), frame);
  EXPECT_TRUE(batch->reservations.empty());
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
  Frame();
  // Opening the overlay finishes the waiting frame, and only then is anything drawn.
  EXPECT_FALSE(DebugOverlay_FramePending());
  EXPECT_FALSE(batch->reservations.empty());  // the menu bar
}

TEST_F(DebugOverlayFrame, TheStepBeginResendsEveryRenderStateAtTheNextFlush) {
  // Something set a state behind the manager's back: the manager believes
  // the device still has what it applied last.
  g_States.SetRenderState(eRenderState_CullMode, 1);
  Graphics::Flush();
  ASSERT_EQ(batch->appliedRender[eRenderState_CullMode], 1u);
  // Changes only the captured device's record, so the manager, which still believes the state is
  // 1, has no reason of its own to send it again.
  batch->appliedRender[eRenderState_CullMode] = 0;
  // The first flush is removed from the log, so the count below covers only what follows the
  // step's beginning.
  batch->ClearLog();
  DoAStep_Begin();
  Graphics::Flush();
  // Exactly one call for each state, including those that never changed.
  EXPECT_EQ(batch->Count(GraphicsOp::SetRenderState), size_t(eRenderState_Count));
  EXPECT_EQ(batch->appliedRender[eRenderState_CullMode], 1u);
}

TEST_F(DebugOverlayFrame, TheVirtualKeysDrawInTheOverlaysPass) {
  // Set by DebugOverlay_Install in the fixture's constructor.
  ASSERT_NE(VirtualKeys_DrawHooks().begin, nullptr);
  const int top = g_States.StackTop();
  VirtualKeys_DrawHooks().begin();
  // Begin pushes one level of render state and end pops it. The two must stay paired, or the
  // virtual keys' state would remain in force for later drawing.
  EXPECT_EQ(g_States.StackTop(), top + 1);
  VirtualKeys_DrawHooks().end();
  EXPECT_EQ(g_States.StackTop(), top);
}

}  // namespace
