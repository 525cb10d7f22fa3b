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
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Step/StepHooks.h"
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

}  // namespace
