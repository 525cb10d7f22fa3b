// The GUI-space built-ins: GUI size and maximise mode as the getters read
// them back, changes during the GUI pass, mouse positions in GUI space and
// the application surface switches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Quja/GuiSpaceBuiltins.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

using Handler = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);

// Calls the GUI-space handlers directly, without the function table, against a recording graphics
// device with a 641 by 481 window. What one handler stores in the GUI globals is read back through
// another, or through g_roomExtents once SetGuiView has built the view from it. Those globals
// outlast a test, so SetUp resets the GUI view and the hooks and TearDown resets them again.
class GuiSpaceBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiView_Reset();
    RoomDraw_ResetHooks();
    // The odd size makes rounding visible: half of 641 is 320.5, so a test can tell that the
    // getters answer 320.
    m_graphics->OpenWindow(nullptr, 641, 481, 0);
  }
  void TearDown() override {
    GuiView_Reset();
    RoomDraw_ResetHooks();
    ViewArea_Reset();
    HeaderFields_Reset();
    g_ApplicationSurface = kNoApplicationSurface;
  }
  // The handler's result for real arguments (undefined when it sets none).
  static RValue Call(Handler handler, std::vector<double> arguments = {}) {
    std::vector<RValue> values(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) RValue_SetReal(&values[i], arguments[i]);
    RValue result;
    // The result starts as undefined, so a handler that sets nothing can be told apart from one
    // that answers 0.
    RValue_SetUndefined(&result);
    handler(result, nullptr, nullptr, int(values.size()), values.data());
    return result;
  }
  static double Real(Handler handler) { return Call(handler).val; }

  ScopedRecordingGraphics m_graphics;
};

TEST_F(GuiSpaceBuiltinsTest, SetSizeReadsBack) {
  EXPECT_EQ(Call(F_DisplaySetGuiSize, {640, 360}).val, 0.0);
  EXPECT_EQ(Real(F_DisplayGetGuiWidth), 640);
  EXPECT_EQ(Real(F_DisplayGetGuiHeight), 360);
  // A size of 0 follows the device, as the GUI view does, or the
  // application surface when there is one.
  Call(F_DisplaySetGuiSize, {0, 0});
  EXPECT_EQ(Real(F_DisplayGetGuiWidth), 641);
  EXPECT_EQ(Real(F_DisplayGetGuiHeight), 481);
  g_ApplicationSurface = 1;
  g_ApplicationWidth = 1280;
  g_ApplicationHeight = 720;
  EXPECT_EQ(Real(F_DisplayGetGuiWidth), 1280);
  EXPECT_EQ(Real(F_DisplayGetGuiHeight), 720);
}

TEST_F(GuiSpaceBuiltinsTest, MaximiseReadsItsArgumentsByCount) {
  // The getters divide the window by the scale and drop the fraction: 641 / 2 gives 320, 481 / 4
  // gives 120. With one argument, 3, the width is 641 / 3 = 213 and the height keeps scale one. A
  // third argument is the x offset; offsets left out keep the "not given" marker.
  const struct {
    std::vector<double> arguments;
    double width, height;  // what the getters answer afterwards
    float xoffset;
  } cases[] = {
      {{2, 2}, 320, 240, kGuiOffsetNotGiven},
      {{-1, -1}, 641, 481, kGuiOffsetNotGiven},
      {{3}, 213, 481, kGuiOffsetNotGiven},
      {{2, 4, 10}, 320, 120, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arguments.size() << " arguments");
    // A fixed size is set first, so the maximise call has to replace it: getters that still
    // answered 100 would fail.
    Call(F_DisplaySetGuiSize, {100, 100});
    EXPECT_EQ(Call(F_DisplaySetGuiMaximise, c.arguments).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(g_GUI_Maximise);
    EXPECT_EQ(Real(F_DisplayGetGuiWidth), c.width);
    EXPECT_EQ(Real(F_DisplayGetGuiHeight), c.height);
    EXPECT_EQ(g_GUI_Xoffset, c.xoffset);
    EXPECT_EQ(g_GUI_Yoffset, kGuiOffsetNotGiven);
  }
}

TEST_F(GuiSpaceBuiltinsTest, AMaximiseScaleOfZeroOrNotFiniteCountsAsOneForTheGettersAndTheView) {
  // Copies the four values, because the next SetGuiView overwrites the global array.
  const auto extents = [] {
    return std::vector<float>{g_roomExtents[0], g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]};
  };
  Call(F_DisplaySetGuiMaximise, {1, 1});
  SetGuiView();
  const std::vector<float> scaleOne = extents();
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // Such scales must not reach the division: 641 / 0 has no usable size and NaN would spread into
  // the view. Taken as one, they leave 641 by 481 and the same extents as scale 1.
  for (double scale : {0.0, nan, inf, -inf}) {
    SCOPED_TRACE(scale);
    Call(F_DisplaySetGuiMaximise, {scale, scale});
    SetGuiView();
    EXPECT_EQ(Real(F_DisplayGetGuiWidth), 641);
    EXPECT_EQ(Real(F_DisplayGetGuiHeight), 481);
    EXPECT_EQ(extents(), scaleOne);
  }
}

TEST_F(GuiSpaceBuiltinsTest, SizeChangesReachTheViewAtOnceOnlyDuringTheGuiPass) {
  SetGuiView();
  Call(F_DisplaySetGuiSize, {320, 240});
  EXPECT_FLOAT_EQ(g_roomExtents[2], 641.0f);  // outside the pass: the next SetGuiView
  // With the flag set, the same call rebuilds the view at once. The mouse mapping follows: the
  // window's right edge, 641, becomes 320 in GUI space.
  g_InGUI_Zone = true;
  Call(F_DisplaySetGuiSize, {320, 240});
  EXPECT_FLOAT_EQ(g_roomExtents[2], 320.0f);
  EXPECT_FLOAT_EQ(mouse_x_to_gui(641, 0), 320.0f);
}

// The device number is added to the position, so the result shows which device was asked: device 3
// reads 103, 203.
bool FakeMouse(int device, int* x, int* y) {
  *x = 100 + device;
  *y = 200 + device;
  return true;
}

TEST_F(GuiSpaceBuiltinsTest, MousePositionsInGuiSpaceForDevicesZeroToNine) {
  RoomDraw_Hooks().rawMouse = FakeMouse;
  g_GUI_Maximise = true;
  g_GUI_X_Scale = g_GUI_Y_Scale = 2.0f;
  SetGuiView();
  EXPECT_EQ(Call(F_DeviceMouseRawX, {10}).val, 110);
  EXPECT_EQ(Call(F_DeviceMouseRawY, {10}).val, 210);
  // The raw handlers still accept device 10 and answer 0 for 11, whereas the GUI-space handlers
  // stop at 9 and leave the result undefined.
  EXPECT_EQ(Call(F_DeviceMouseRawX, {11}).val, 0);
  EXPECT_EQ(Call(F_DeviceMouseXToGui, {3}).val, 51);  // floor(103 / 2)
  // 203 / 2 is 101.5, rounded down as for x.
  EXPECT_EQ(Call(F_DeviceMouseYToGui, {3}).val, 101);
  EXPECT_EQ(Call(F_DeviceMouseXToGui, {10}).kind, uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(Call(F_DeviceMouseYToGui, {-1}).kind, uint32_t(VALUE_UNDEFINED));
}

TEST_F(GuiSpaceBuiltinsTest, ApplicationSurfaceSwitches) {
  EXPECT_EQ(Real(F_ApplicationSurfaceIsEnabled), 1);
  // 0.4 is not zero and still switches the surface off, so the argument is read as a script
  // boolean and not by a test for zero.
  Call(F_ApplicationSurfaceEnable, {0.4});
  EXPECT_EQ(Real(F_ApplicationSurfaceIsEnabled), 0);
  Call(F_ApplicationSurfaceDrawEnable, {0.6});
  RValue position = Call(F_ApplicationGetPosition);
  ASSERT_EQ(position.kind, uint32_t(VALUE_ARRAY));
  ASSERT_EQ(position.pRefArray->m_length, 4);
  EXPECT_EQ(position.pRefArray->m_Array[2].val, 641);
  EXPECT_EQ(position.pRefArray->m_Array[3].val, 481);
  // The handler returned an array that this value holds a reference to, so the test has to release
  // it.
  FREE_RValue(&position);
}

}  // namespace
