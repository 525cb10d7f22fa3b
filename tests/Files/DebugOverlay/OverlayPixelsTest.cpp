// The overlay drawn for real on Mesa's software renderer over a game-like
// frame: the menu bar in the dark style's colour, the collapsed "FPS" title
// bar, every other pixel as the game drew it, and nothing at all once the
// overlay is hidden again.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/qjMatrix.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/DebugRef.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptRef.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugViewControls.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/TextureWindow.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tests/common/opengl/GLHarness.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr uint32_t kBackground = 0xFF604020;  // 0xAABBGGRR

struct Vertex {
  float x, y, z;
  uint32_t colour;
};

using Image = std::vector<uint32_t>;

class OverlayPixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_ready = GLHarness_InstallBackEnd(&s_why); }
  static void TearDownTestSuite() { GLHarness_RemoveBackEnd(); }

  void SetUp() override {
    ASSERT_TRUE(s_ready) << "no headless OpenGL context: " << s_why;
    GraphicsPerf_Reset();
    DebugOverlay_Install(nullptr);
    m_target = Graphics::CreateTexture(kWidth, kHeight, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
    ASSERT_NE(m_target, nullptr);
    ASSERT_TRUE(Graphics::SaveRenderTarget());
    ASSERT_TRUE(Graphics::SetRenderTarget(0, m_target, nullptr));
    g_DeviceWidth = kWidth;
    g_DeviceHeight = kHeight;
    Graphics::SetViewPort(0, 0, kWidth, kHeight);
  }
  void TearDown() override {
    GraphicsPerf::ms_DisplayFlags = 0;
    Graphics::Flush();
    Graphics::RestoreRenderTarget();
    if (m_target != nullptr) Graphics::FreeTexture(m_target);
    GraphicsPerf_Reset();
    Input_OverlayFocus() = InputOverlayFocus();
    VirtualKeys_DrawHooks() = VirtualKeysDrawHooks();
    Step_ResetHooks();
    InputSource_SetTypedHook(nullptr);
    g_DeviceWidth = GLHarness_Width();
    g_DeviceHeight = GLHarness_Height();
  }

  // The game's part of a frame: a cleared background and three rectangles.
  static void DrawGame() {
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
    Graphics::Clear(kBackground, 1.0f, 0, kClearColour | kClearDepth);
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -kWidth / 2.0f, -kHeight / 2.0f, 16000, 1};
    qjMatrix projection;
    qjMatrix::OrthoLH(&projection, float(kWidth), -float(kHeight), 1, 32000);
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Graphics::SetMatrices(world, view, projection.m);
    const float rects[3][4] = {{10, 10, 200, 120}, {300, 40, 620, 340}, {50, 200, 250, 350}};
    const uint32_t colours[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    for (int i = 0; i < 3; ++i) {
      auto* v = static_cast<Vertex*>(Graphics::AllocVerts(kPrimTriangleList, nullptr, 16, 6));
      const float* r = rects[i];
      const float corners[6][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]},
                                   {r[2], r[3]}, {r[0], r[3]}, {r[0], r[1]}};
      for (int k = 0; k < 6; ++k) v[k] = Vertex{corners[k][0], corners[k][1], 0, colours[i]};
    }
  }

  // One frame through the overlay's brackets; its pixels, top row first.
  static Image Frame() {
    GraphicsPerf::BeginFrame();
    DrawGame();
    GraphicsPerf::EndFrame();
    Graphics::Flush();
    int w = kWidth, h = kHeight, format = 0;
    uint8_t* bytes = Graphics::GrabScreenRect(kWidth, kHeight, 0, 0, &w, &h, &format);
    Image image(size_t(kWidth) * kHeight);
    if (bytes != nullptr && w == kWidth && h == kHeight) std::memcpy(image.data(), bytes, image.size() * 4);
    QJ_MEM_FREE(bytes);
    return image;
  }

  static uint32_t Pack(const ImVec4& c) {
    auto byte = [](float f) { return uint32_t(f * 255.0f + 0.5f); };
    return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16 | byte(c.w) << 24;
  }
  static bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }

  Texture* m_target = nullptr;
  CapturedConsole console;  // the context probe's lines
  static inline bool s_ready = false;
  static inline const char* s_why = "";
};

TEST_F(OverlayPixels, TheMenuBarAndTheCollapsedFpsWindowCoverOnlyTheirPixels) {
  GraphicsPerf::ms_DisplayFlags = 0;
  const Image plain = Frame();
  ASSERT_EQ(plain[size_t(5) * kWidth + 5] & 0xFFFFFF, kBackground & 0xFFFFFF);

  // As "-debug" starts the runner: the overlay open with "FPS", collapsed.
  GraphicsPerf::ms_DisplayFlags = 0x40000002;
  GraphicsPerf::ms_MinimisedFlags = 0x40000002;
  Image shown;
  for (int i = 0; i < 10; ++i) shown = Frame();

  // The menu bar's row between "System" and the version text. The overlay
  // draws for the window, y down; on this surface its rows may come back
  // flipped, so the bar is looked for at the top and at the bottom.
  float system[4], version[4];
  ASSERT_TRUE(DebugOverlay_ItemRect("System", system));
  ASSERT_TRUE(DebugOverlay_ItemRect("version", version));
  ASSERT_LT(system[2] + 4, version[0]);
  const uint32_t menuBar = Pack(ImGui::GetStyle().Colors[ImGuiCol_MenuBarBg]);
  const int x = int((system[2] + version[0]) / 2), barY = int((system[1] + system[3]) / 2);
  const bool top = Near(shown[size_t(barY) * kWidth + x], menuBar, 2);
  const bool bottom = Near(shown[size_t(kHeight - 1 - barY) * kWidth + x], menuBar, 2);
  ASSERT_TRUE(top != bottom) << std::hex << shown[size_t(barY) * kWidth + x];
  auto row = [top](int y) { return top ? y : kHeight - 1 - y; };
  const int barBottom = int(ImGui::GetFrameHeight());
  for (int bx = int(system[2]) + 2; bx < int(version[0]) - 2; bx += 7)
    EXPECT_TRUE(Near(shown[size_t(row(barY)) * kWidth + bx], menuBar, 2)) << bx;

  // The "FPS" window: collapsed to its title bar, in the collapsed title colour.
  ImGuiWindow* fps = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string(w->Name).find("###FPS") != std::string::npos) fps = w;
  ASSERT_NE(fps, nullptr);
  ASSERT_TRUE(fps->Collapsed);
  const int fx1 = int(fps->Pos.x), fy1 = int(fps->Pos.y), fx2 = int(fps->Pos.x + fps->Size.x),
            fy2 = int(fps->Pos.y + fps->Size.y);
  EXPECT_LE(fy2 - fy1, int(ImGui::GetFrameHeight()) + 1);
  const ImVec4 title = ImGui::GetStyle().Colors[ImGuiCol_TitleBgCollapsed];
  const uint32_t under = plain[size_t(row(fy1 + 2)) * kWidth + (fx1 + fx2) / 2];
  auto blend = [&](int shift, float channel) {
    return uint32_t(float((under >> shift) & 0xFF) * (1 - title.w) + channel * 255.0f * title.w + 0.5f)
           << shift;
  };
  const uint32_t expectedTitle = blend(0, title.x) | blend(8, title.y) | blend(16, title.z);
  EXPECT_TRUE(Near(shown[size_t(row(fy1 + 2)) * kWidth + (fx1 + fx2) / 2], expectedTitle, 3))
      << std::hex << shown[size_t(row(fy1 + 2)) * kWidth + (fx1 + fx2) / 2] << " against " << expectedTitle;

  // Everywhere else the game's own pixels (y is the overlay's row).
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int px = 0; px < kWidth; ++px) {
      if (y < barBottom + 1) continue;
      if (px >= fx1 - 2 && px < fx2 + 2 && y >= fy1 - 2 && y < fy2 + 2) continue;
      const size_t at = size_t(row(y)) * kWidth + px;
      if (!Near(shown[at], plain[at], 0) && ++differing <= 3)
        ADD_FAILURE() << "pixel (" << px << ", " << y << ") " << std::hex << shown[at] << " against "
                      << plain[at];
    }
  }
  EXPECT_EQ(differing, 0);

  // Hidden again: the next frame is the game's alone.
  GraphicsPerf::ms_DisplayFlags = 0;
  EXPECT_EQ(Frame(), plain);
}

// The texture inspector's alpha view: a white backdrop scaled by each texel's
// alpha, so an opaque texel shows white and a transparent one black,
// whatever its colour; point filtering keeps the two texels apart.
TEST_F(OverlayPixels, TheTextureInspectorShowsAlphaAsGreyLevels) {
  const uint8_t texels[8] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00};  // opaque red, clear green
  const int id = GR_Texture_Create_And_Fill(2, 1, texels, sizeof texels, eTextureFormat_RGBA8, 0);
  ASSERT_GE(id, 0);
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowTexture;
  Frame();
  auto* view = static_cast<KZTextureView*>(g_pTextureView);
  ASSERT_NE(view, nullptr);
  view->m_textureIndex = id;
  view->m_drawAlpha = true;
  view->m_grid = false;
  view->m_tooltipZoom = false;
  Image shown;
  for (int i = 0; i < 3; ++i) shown = Frame();
  const ImVec2 origin = view->m_displayOrigin, size = view->m_displaySize;
  ASSERT_GT(size.x, 8);
  const int y = int(origin.y) + 3;
  ASSERT_LT(y, kHeight);
  const int left = int(origin.x + size.x / 4), right = int(origin.x + size.x * 3 / 4);
  auto at = [&shown](int x, int row) { return shown[size_t(row) * kWidth + x] & 0xFFFFFF; };
  // The rows may come back bottom row first: one of the two readings holds.
  const bool top = at(left, y) == 0xFFFFFF && at(right, y) == 0;
  const bool bottom = at(left, kHeight - 1 - y) == 0xFFFFFF && at(right, kHeight - 1 - y) == 0;
  EXPECT_TRUE(top || bottom) << std::hex << at(left, y) << " " << at(right, y) << " / "
                             << at(left, kHeight - 1 - y) << " " << at(right, kHeight - 1 - y);
  GraphicsPerf::ms_DisplayFlags = 0;
  GR_Texture_Free(id);
}

// The button's method: what a script function setting a global would do.
int s_pressed = 0;
RValue& Pressed(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++s_pressed;
  return result;
}

double Number(QJObjectBase* object, int slot) {
  QJRValue value;
  Variable_GetValue_Direct(object, slot, kDbgRefNoIndex, &value, false, false);
  return REAL_RValue_Ex(&value);
}

// A view made as a game's Create event makes it, then a drag, a click and a
// press by the pointer: the window's title bar over the game, the game's own
// pixels around it, and the writes and the queued call seen afterwards.
TEST_F(OverlayPixels, AScriptViewDrawsOverTheGameAndItsControlsWriteTheVariables) {
  GraphicsPerf::ms_DisplayFlags = 0;
  const Image plain = Frame();
  QJObjectBase* vars = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  const int speedSlot = Code_Variable_FindAlloc_Slot_From_Name(vars, "speed");
  const int toggleSlot = Code_Variable_FindAlloc_Slot_From_Name(vars, "toggled");
  const int methodSlot = Code_Variable_FindAlloc_Slot_From_Name(vars, "method");
  QJRValue speed(1.0), toggled(false), method;
  QJSetScriptRef(&method, Pressed, nullptr);
  Variable_SetValue_Direct(vars, speedSlot, kDbgRefNoIndex, &speed);
  Variable_SetValue_Direct(vars, toggleSlot, kDbgRefNoIndex, &toggled);
  Variable_SetValue_Direct(vars, methodSlot, kDbgRefNoIndex, &method);

  Debug_AddView("Tuning", true, 100, 100, 300, 200);
  Debug_AddSlider(nullptr, Debug_CreateRef("speed", vars, speedSlot, kDbgRefNoIndex), 0, 10, -1);
  DBGControl* slider = DebugViews_First()->m_pLast->m_pLast;
  Debug_AddCheckBox(nullptr, Debug_CreateRef("toggled", vars, toggleSlot, kDbgRefNoIndex));
  DBGControl* box = slider->m_pNext;
  Debug_AddButton("Press", Debug_CreateRef("method", vars, methodSlot, kDbgRefNoIndex), 150, 25);
  DBGControl* button = box->m_pNext;
  ASSERT_EQ(GraphicsPerf::ms_DisplayFlags & 0x40000100u, 0x40000100u);
  Image shown;
  for (int i = 0; i < 4; ++i) shown = Frame();

  auto rectOf = [](DBGControl* control, float r[4]) {
    return DebugOverlay_ItemRect("#" + std::to_string(control->m_id), r);
  };
  auto move = [](float x, float y) {
    PlatformInput_MouseMove(int(x), int(y));
    IO_UpdateM();
  };
  auto button1 = [](bool down) {
    if (down)
      PlatformInput_ButtonDown(1);
    else
      PlatformInput_ButtonUp(1);
    IO_UpdateM();
  };
  float r[4];
  // Drag the slider's grab past its right end.
  ASSERT_TRUE(rectOf(slider, r));
  move(r[0] + 4, (r[1] + r[3]) / 2);
  Frame();
  button1(true);
  Frame();
  move(r[2] + 40, (r[1] + r[3]) / 2);
  Frame();
  button1(false);
  Frame();
  // Click the check box, press the button.
  for (DBGControl* control : {box, button}) {
    ASSERT_TRUE(rectOf(control, r));
    move((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    Frame();
    button1(true);
    Frame();
    button1(false);
    Frame();
  }
  EXPECT_EQ(Number(vars, speedSlot), 10);
  EXPECT_EQ(Number(vars, toggleSlot), 1);
  // The call waits for the asynchronous phase; drawing never runs it.
  EXPECT_EQ(s_pressed, 0);
  HandleAsyncEvents();
  EXPECT_EQ(s_pressed, 1);

  // Away from the pointer: the title bar right of the title text.
  move(5, 300);
  for (int i = 0; i < 2; ++i) shown = Frame();
  const ImGuiStyle& style = ImGui::GetStyle();
  const uint32_t titles[] = {Pack(style.Colors[ImGuiCol_TitleBg]),
                             Pack(style.Colors[ImGuiCol_TitleBgActive])};
  auto isTitle = [&](uint32_t pixel) { return Near(pixel, titles[0], 3) || Near(pixel, titles[1], 3); };
  const bool titleTop = isTitle(shown[size_t(105) * kWidth + 250]);
  const bool titleBottom = isTitle(shown[size_t(kHeight - 1 - 105) * kWidth + 250]);
  EXPECT_TRUE(titleTop || titleBottom) << std::hex << shown[size_t(105) * kWidth + 250];
  auto row = [titleTop](int y) { return titleTop ? y : kHeight - 1 - y; };
  // Outside the window and below the menu bar, the game's pixels.
  const int barBottom = int(ImGui::GetFrameHeight()) + 1;
  int differing = 0;
  for (int y = barBottom; y < kHeight; y += 3) {
    for (int x = 0; x < kWidth; x += 3) {
      if (x >= 96 && x < 404 && y >= 96 && y < 304) continue;
      const size_t at = size_t(row(y)) * kWidth + x;
      if (!Near(shown[at], plain[at], 0) && ++differing <= 3)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << shown[at] << " against "
                      << plain[at];
    }
  }
  EXPECT_EQ(differing, 0);

  DebugViews_Reset();
  DebugRef_Reset();
  QJObjectBase::Free(vars, false);
}

}  // namespace
