// The GUI space: its mapping onto the window with and without the maximise
// mode, a size change during the GUI pass, and a size of 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Files/Base/Setting.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/RoomDraw/GuiView.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

// Checks how GUI coordinates map onto window pixels and back, and which GUI rectangle the window
// shows. The state lies in globals: a test sets the device size, application surface, GUI size or
// maximise values, has the GUI code recompute, then reads the scales, the matrix, g_roomExtents
// and the point conversions. Because tests share those globals, SetUp starts from a reset GUI view
// on a 640 x 480 window and TearDown resets them again. After changing a value, a test must
// recompute before it reads a result.
class GuiViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiView_Reset();
    m_graphics->OpenWindow(nullptr, 640, 480, 0);
  }
  void TearDown() override {
    GuiView_Reset();
    ViewArea_Reset();
    HeaderFields_Reset();
    // FakeApplicationSurface sets both of these; left on, they would letterbox the GUI of the next
    // test.
    g_ApplicationSurface = kNoApplicationSurface;
    g_KeepAspectRatio = false;
  }
  void UseWindow(int width, int height) { g_DeviceWidth = width, g_DeviceHeight = height; }
  // A 1280 x 720 application surface presented with its aspect kept.
  void FakeApplicationSurface() {
    g_ApplicationSurface = 1;
    g_bUsingAppSurface = true;
    g_ApplicationWidth = 1280;
    g_ApplicationHeight = 720;
    g_KeepAspectRatio = true;
  }

  // Built with the fixture, before SetUp runs, so the window can be opened there; it outlives
  // TearDown.
  ScopedRecordingGraphics m_graphics;
};

TEST_F(GuiViewTest, AKeptAspectSurfaceIsLetterboxedAndTheGuiFollowsIt) {
  UseWindow(1920, 1200);
  FakeApplicationSurface();
  int left, top, right, bottom;
  Get_FullScreenOffset(&left, &top, &right, &bottom);
  // The smaller of 1920 / 1280 = 1.5 and 1200 / 720 = 1.67 wins. 720 * 1.5 = 1080 rows are used
  // and the other 120 are split into bars of 60, so the picture runs from row 60 to 1140.
  EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{0, 60, 1920, 1140}));

  qjMatrix view, screenToGui;
  float xscale, yscale, xoffset, yoffset;
  CalcGUITransformMat(&view, &screenToGui, &xscale, &yscale, &xoffset, &yoffset);
  EXPECT_FLOAT_EQ(xscale, 1.5f);
  EXPECT_FLOAT_EQ(yscale, 1.5f);
  // The offsets are minus half the scaled GUI: 1280 * 1.5 / 2 = 960 and 720 * 1.5 / 2 = 540.
  EXPECT_FLOAT_EQ(xoffset, -960.0f);
  EXPECT_FLOAT_EQ(yoffset, -540.0f);
  // The rectangle covers the whole window, bars included: 60 pixels at scale 1.5 are 40 GUI units,
  // which gives -40 at the top and 720 + 40 = 760 at the bottom.
  const GuiRect rect = Calc_GUI_Matrices_And_Rect(nullptr, nullptr);
  EXPECT_EQ((std::vector<float>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<float>{0, -40, 1280, 760}));

  SetGuiView();
  EXPECT_EQ((std::vector<float>{g_roomExtents[0], g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]}),
            (std::vector<float>{0, -40, 1280, 760}));
  EXPECT_FLOAT_EQ(gui_x_to_mouse_x(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(gui_y_to_mouse_y(0, 0), 60.0f);
  EXPECT_FLOAT_EQ(gui_x_to_mouse_x(1280, 720), 1920.0f);
  EXPECT_FLOAT_EQ(gui_y_to_mouse_y(1280, 720), 1140.0f);
  float gx, gy;
  // The window's centre must be the GUI's centre: 960 / 1.5 = 640 and (600 - 60) / 1.5 = 360.
  ConvertRawToGUI(960, 600, &gx, &gy);
  EXPECT_FLOAT_EQ(gx, 640.0f);
  EXPECT_FLOAT_EQ(gy, 360.0f);
}

TEST_F(GuiViewTest, MaximiseWithoutOffsetsPutsTheOriginTopLeft) {
  UseWindow(1920, 1200);
  FakeApplicationSurface();
  // Maximise overrides the letterbox: the surface is still set, yet GUI y 0 lands on row 0 instead
  // of row 60.
  g_GUI_Maximise = true;
  g_GUI_X_Scale = g_GUI_Y_Scale = 2.0f;
  SetGuiView();
  EXPECT_FLOAT_EQ(gui_x_to_mouse_x(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(gui_y_to_mouse_y(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(mouse_x_to_gui(100, 50), 50.0f);
  EXPECT_FLOAT_EQ(mouse_y_to_gui(100, 50), 25.0f);
  // The window size divided by the scale: 1920 / 2 = 960 and 1200 / 2 = 600.
  EXPECT_EQ((std::vector<float>{g_roomExtents[0], g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]}),
            (std::vector<float>{0, 0, 960, 600}));

  // Offsets are window pixels and are not multiplied by the scale of 2, or the origin would land
  // at (60, 80).
  g_GUI_Xoffset = 30;
  g_GUI_Yoffset = 40;
  SetGuiView();
  EXPECT_FLOAT_EQ(gui_x_to_mouse_x(0, 0), 30.0f);
  EXPECT_FLOAT_EQ(gui_y_to_mouse_y(0, 0), 40.0f);
}

TEST_F(GuiViewTest, RecomputingTheScaleTakesTheNewGuiSize) {
  SetGuiView();
  EXPECT_FLOAT_EQ(g_roomExtents[2], 640.0f);
  g_GUI_Width = 320;
  g_GUI_Height = 240;
  // Without another SetGuiView this call alone must refresh both the mapping and g_roomExtents:
  // 640 / 320 = 2, so GUI (320, 240) is the window's far corner.
  Calc_GUI_Scale();
  EXPECT_FLOAT_EQ(gui_x_to_mouse_x(320, 240), 640.0f);
  EXPECT_FLOAT_EQ(gui_y_to_mouse_y(320, 240), 480.0f);
  EXPECT_EQ((std::vector<float>{g_roomExtents[0], g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]}),
            (std::vector<float>{0, 0, 320, 240}));
}

TEST_F(GuiViewTest, AGuiSizeOfZeroFollowsTheSurfaceOrTheDeviceLikeANegativeOne) {
  const struct {
    const char* name;
    bool surface;
    float scale, right, bottom;
  } settings[] = {
      {"the 640 x 480 window", false, 1.0f, 640, 480},
      {"a 1280 x 720 surface letterboxed on 1920 x 1200", true, 1.5f, 1280, 760},
  };
  // The mixed pairs make sure that 0 and -1 mean the same on either axis.
  const struct { int width, height; } sizes[] = {{0, 0}, {-1, -1}, {0, -1}, {-1, 0}};
  // The window setting has to come first, because the surface setting changes globals that the
  // loop does not put back.
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.name);
    if (setting.surface) {
      UseWindow(1920, 1200);
      FakeApplicationSurface();
    }
    for (const auto& c : sizes) {
      SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
      g_GUI_Width = c.width;
      g_GUI_Height = c.height;
      qjMatrix view, screenToGui;
      float xscale, yscale, xoffset, yoffset;
      CalcGUITransformMat(&view, &screenToGui, &xscale, &yscale, &xoffset, &yoffset);
      EXPECT_FLOAT_EQ(xscale, setting.scale);
      EXPECT_FLOAT_EQ(yscale, setting.scale);
      // A size of 0 used as a divisor would show up here as an infinite or NaN entry.
      for (float entry : screenToGui.m) EXPECT_TRUE(std::isfinite(entry));
      const GuiRect rect = Calc_GUI_Matrices_And_Rect(nullptr, nullptr);
      EXPECT_FLOAT_EQ(rect.right, setting.right);
      EXPECT_FLOAT_EQ(rect.bottom, setting.bottom);
    }
  }
}

TEST_F(GuiViewTest, AMaximiseScaleOfZeroOrNotANumberCountsAsOneAndATinyOneStaysInRange) {
  UseWindow(1920, 1200);
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  // Each axis is judged by itself: with scales 0 and 2, x counts as 1 (100 stays 100) while y
  // still halves (50 becomes 25). Infinities of either sign count as 1 too.
  const struct {
    float xscale, yscale;
    // GUI point of window pixel (100, 50) and the GUI rectangle's far corner.
    float guiX, guiY, right, bottom;
  } cases[] = {
      {0.0f, 0.0f, 100, 50, 1920, 1200},
      {0.0f, 2.0f, 100, 25, 1920, 600},
      {nan, nan, 100, 50, 1920, 1200},
      {inf, -inf, 100, 50, 1920, 1200},
      {1e-30f, 1e-30f, 1e32f, 5e31f, 2147483648.0f, 2147483648.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xscale << " x " << c.yscale);
    g_GUI_Maximise = true;
    g_GUI_X_Scale = c.xscale;
    g_GUI_Y_Scale = c.yscale;
    SetGuiView();
    for (float entry : g_ScreenToGUITransform.m) EXPECT_TRUE(std::isfinite(entry));
    // Points are not clamped, so 100 / 1e-30 gives 1e32, while the rectangle's corner 1920 / 1e-30
    // stops at the int limit, which is 2147483648 as a float.
    EXPECT_FLOAT_EQ(mouse_x_to_gui(100, 50), c.guiX);
    EXPECT_FLOAT_EQ(mouse_y_to_gui(100, 50), c.guiY);
    EXPECT_EQ((std::vector<float>{g_roomExtents[0], g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]}),
              (std::vector<float>{0, 0, c.right, c.bottom}));
  }
}

TEST_F(GuiViewTest, MaximiseOffsetsPastTheIntRangeOrNotANumberKeepTheRectangleInRange) {
  UseWindow(1920, 1200);
  const float nan = std::nanf("");
  // An offset of 1e30 pushes left and right past the same int limit, so both edges clamp to one
  // value and the rectangle has no width. NaN gives 0 for every edge.
  const struct {
    float xoffset, yoffset;
    std::vector<float> rect;
  } cases[] = {
      {1e30f, -1e30f, {-2147483648.0f, 2147483648.0f, -2147483648.0f, 2147483648.0f}},
      {nan, nan, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xoffset << ", " << c.yoffset);
    g_GUI_Maximise = true;
    g_GUI_Xoffset = c.xoffset;
    g_GUI_Yoffset = c.yoffset;
    SetGuiView();
    EXPECT_EQ((std::vector<float>{g_roomExtents[0], g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]}),
              c.rect);
  }
}

TEST_F(GuiViewTest, AWindowWithoutAreaLeavesTheMappingFinite) {
  UseWindow(0, 0);
  SetGuiView();
  // With no surface the GUI size follows the window, so both sides of the scale's division would
  // be 0 here.
  for (float entry : g_ScreenToGUITransform.m) EXPECT_TRUE(std::isfinite(entry));
  EXPECT_EQ((std::vector<float>{g_roomExtents[0], g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]}),
            (std::vector<float>{0, 0, 0, 0}));
}

}  // namespace
