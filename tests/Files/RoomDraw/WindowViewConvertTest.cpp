// Window, port space and room through the window's view records: letterbox
// round trips, the view under the pointer, and sizes that would divide by
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Camera/WindowViews.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Instance/Room.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/WindowViewConvert.h"

namespace {

// The code under test works on global state: the client, device and application sizes, the
// cameras, the view records and Run_Room. Each test therefore starts from reset tables and a 1280
// x 720 window, and puts the globals back afterwards.
class WindowViewConvert : public testing::Test {
 protected:
  void SetUp() override {
    CameraManager_Reset();
    ViewCameras_Reset();
    WindowViews_Reset();
    GuiView_Reset();
    Size(1280, 720, 1280, 720);
  }
  // Run_Room is cleared here because m_room, which owns the room, is destroyed with the fixture
  // after this call, and the raw global would then dangle.
  void TearDown() override {
    Run_Room = nullptr;
    g_KeepAspectRatio = false;
    Size(0, 0, 0, 0);
    WindowViews_Reset();
    GuiView_Reset();
    CameraManager_Reset();
    ViewCameras_Reset();
    WindowFunctions_Reset();
  }
  // The client size follows the device size, so a test that wants them to differ sets
  // g_ClientWidth and g_ClientHeight after this call.
  static void Size(int device, int deviceH, int application, int applicationH) {
    g_DeviceWidth = g_ClientWidth = device;
    g_DeviceHeight = g_ClientHeight = deviceH;
    g_ApplicationWidth = application;
    g_ApplicationHeight = applicationH;
  }
  // A view over a room rectangle with a camera of its own.
  static void View(int index, float portX, float portY, float portW, float portH, float viewX, float viewY,
                   float viewW, float viewH, int surface = -1) {
    // The room rectangle goes in twice, to the camera and to the view record, which refers to the
    // camera by its ID. BuildView comes after the setters so that it works from the final position
    // and size.
    CCamera* camera = g_CM.CreateCamera();
    camera->SetViewX(viewX);
    camera->SetViewY(viewY);
    camera->SetViewWidth(viewW);
    camera->SetViewHeight(viewH);
    camera->BuildView();
    GR_Window_View_Define(index, portX, portY, portW, portH, viewX, viewY, viewW, viewH, 0, surface,
                          camera->GetID());
  }
  void Room(std::initializer_list<int> visible) {
    m_room = std::make_unique<CRoom>();
    for (int view : visible) m_room->m_Views[view].visible = true;
    Run_Room = m_room.get();
  }
  std::unique_ptr<CRoom> m_room;
};

TEST_F(WindowViewConvert, ALetterboxedSurfaceRoundTripsWithinOnePixel) {
  Size(1280, 1024, 1280, 720);
  g_KeepAspectRatio = true;
  g_bUsingAppSurface = true;
  int l = 0, t = 0, r = 0, b = 0;
  // The 720-row picture in 1024 rows leaves 304 spare, half of it above: the top is at 152 and the
  // bottom at 152 + 720 = 872.
  Get_FullScreenOffset(&l, &t, &r, &b);
  ASSERT_EQ(t, 152);
  ASSERT_EQ(b, 872);
  View(0, 0, 0, 1280, 720, 100, 50, 1280, 720);
  // The rows are the picture's first two, one in the middle and its last, since 872 is already
  // outside.
  for (int y : {152, 153, 400, 871}) {
    for (int x : {0, 1, 639, 1279}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      int rx = -1, ry = -1, wx = -1, wy = -1;
      ASSERT_TRUE(GR_Window_View_Convert(0, x, y, rx, ry));
      EXPECT_NEAR(rx, 100 + x, 1);
      EXPECT_NEAR(ry, 50 + y - 152, 1);
      // Window row 400 becomes room row 50 + 400 - 152 = 298, which comes back as port row 248.
      // Adding the 152 of the top bar gives 400 again.
      GR_Window_View_Convert_World(0, float(rx), float(ry), wx, wy);
      EXPECT_NEAR(wx, x, 1);
      EXPECT_NEAR(wy + 152, y, 1);  // the port space starts below the top bar
    }
  }
}

TEST_F(WindowViewConvert, TheHigherViewWinsAndSurfaceViewsAreNeverUnderThePointer) {
  View(0, 0, 0, 800, 600, 0, 0, 800, 600);
  View(1, 100, 100, 200, 200, 1000, 1000, 200, 200);
  View(2, 150, 150, 50, 50, 0, 0, 50, 50, 7);       // draws into surface 7
  EXPECT_EQ(GR_Window_Views_Get_ID(160, 160), -1);  // no room yet
  Room({0, 1, 2});
  // The surface is set in the room's view as well as in the window's record above.
  m_room->m_Views[2].surfaceId = 7;
  // The point lies in all three ports. View 2 is highest but draws into a surface, so view 1 gets
  // it.
  EXPECT_EQ(GR_Window_Views_Get_ID(160, 160), 1);
  EXPECT_EQ(GR_Window_Views_Get_ID(50, 50), 0);
  EXPECT_EQ(GR_Window_Views_Get_ID(900, 50), -1);
  int rx = 0, ry = 0;
  // (150, 120) is 50 and 20 pixels into view 1's port, which has the scale of its room rectangle:
  // 1000 + 50 and 1000 + 20.
  GR_Window_Views_Convert(150, 120, rx, ry);
  EXPECT_NEAR(rx, 1050, 1);
  EXPECT_NEAR(ry, 1020, 1);
  // With view 1 hidden the same point falls through to view 0, and view 2 is still passed over.
  m_room->m_Views[1].visible = false;
  EXPECT_EQ(GR_Window_Views_Get_ID(160, 160), 0);
}

TEST_F(WindowViewConvert, DevicesOutsideTheTableAndUnusableViewsGiveNothing) {
  Room({});
  for (int device : {10, -1}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(GR_Window_Views_Mouse_Get_X(device), 0);
    EXPECT_EQ(GR_Window_Views_Mouse_Get_Y(device), 0);
  }
  View(3, 0, 0, 0, 100, 0, 0, 100, 100);  // a port of no width
  // The odd starting values show that a failed conversion leaves its outputs alone.
  int rx = 7, ry = 8;
  EXPECT_FALSE(GR_Window_View_Convert(3, 10, 10, rx, ry));
  EXPECT_FALSE(GR_Window_View_Convert(40, 10, 10, rx, ry));
  EXPECT_FALSE(GR_Window_View_Convert(5, 10, 10, rx, ry));  // never defined
  EXPECT_EQ(rx, 7);
  EXPECT_EQ(ry, 8);
}

TEST_F(WindowViewConvert, ZeroSizesAndNaNScalesNeverReachUndefinedArithmetic) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    int client;
    float scale;
  } cases[] = {{0, 1}, {1280, 0}, {1280, nan}, {1, std::numeric_limits<float>::infinity()}};
  Room({0});
  View(0, 0, 0, 1280, 720, 0, 0, 1280, 720);
  // No result is compared in this loop. It feeds in zero, NaN and infinite factors, and the calls
  // must come back without dividing by zero or turning an unrepresentable float into an int, which
  // C++ leaves undefined.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client);
    g_ClientWidth = g_ClientHeight = c.client;
    g_DisplayScaleX = g_DisplayScaleY = c.scale;
    int rx = 0, ry = 0;
    GR_Window_Views_Convert(640, 360, rx, ry);
    GR_Window_View_Convert(0, -5, 99999, rx, ry);
    GR_Window_View_Convert_World(0, nan, 1e30f, rx, ry);
  }
  // Far ports and far positions: the port offset saturates instead of overflowing.
  ViewCameras_Reset();
  g_ClientWidth = g_ClientHeight = 1280;
  // Both port offsets lie outside the int range of about 2.147e9, and the view has no camera (ID
  // -1).
  GR_Window_View_Define(1, -3e9f, 3e9f, 10, 10, 0, 0, 10, 10, 0, -1, -1);
  int far = 0, farY = 0;
  ASSERT_TRUE(
      GR_Window_View_Convert(1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), far, farY));
  // Taking the far negative offset from the largest int would go above the range, and taking the
  // far positive one from the smallest would go below it, so each result stays at its limit.
  EXPECT_EQ(far, std::numeric_limits<int>::max());
  EXPECT_EQ(farY, std::numeric_limits<int>::min());
  // Now no view is visible, and the room and the client both have a width of zero.
  m_room->m_width = 0;
  m_room->m_Views[0].visible = false;
  g_ClientWidth = 0;
  int rx = 0, ry = 0;
  GR_Window_Views_Convert(10, 10, rx, ry);
  SUCCEED();
}

// The expected value is (position - offset) * GUI size / device size, cut towards zero: (300 -
// 100) * 640 / 1280 = 100, and (97 - 100) * 640 / 1280 = -1.5 gives -1. The far case would be 3e9
// and stops at the int limits.
TEST_F(WindowViewConvert, GuiPositionsScaleByTheGuiSizeAfterTheDisplayOffset) {
  const struct {
    const char* name;
    int device, deviceH, gui, guiH, offsetX, offsetY;
    int x, y, gx, gy;
  } cases[] = {
      {"no GUI size: the device's", 1280, 720, -1, -1, 0, 0, 640, 360, 640, 360},
      {"half the device, truncated", 1280, 720, 640, 360, 0, 0, 641, 359, 320, 179},
      {"the offset comes off first", 1280, 720, 640, 360, 100, 40, 300, 240, 100, 100},
      {"left of the offset: towards zero", 1280, 720, 640, 360, 100, 40, 97, 37, -1, -1},
      {"far positions do not overflow", 1280, 720, 1920, 1080, 0, 0, 2000000000, -2000000000, 2147483647,
       -2147483647 - 1},
      {"no device: the position less the offset", 0, 0, 640, 360, 10, 20, 50, 50, 40, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Size(c.device, c.deviceH, c.device, c.deviceH);
    g_GUI_Width = c.gui;
    g_GUI_Height = c.guiH;
    g_DisplayOffsetX = c.offsetX;
    g_DisplayOffsetY = c.offsetY;
    int gx = 0, gy = 0;
    GR_Window_GUI_Convert(c.x, c.y, gx, gy);
    EXPECT_EQ(gx, c.gx);
    EXPECT_EQ(gy, c.gy);
  }
}

// The top byte 0xAB is gone when the colour is read back, which leaves the low 24 bits.
TEST_F(WindowViewConvert, TheOutsideColourKeepsItsLowBitsAndIsOpaque) {
  GR_Window_Set_Color(0xAB123456);
  EXPECT_EQ(GR_Window_Get_Color(), 0x123456u);
}

}  // namespace
