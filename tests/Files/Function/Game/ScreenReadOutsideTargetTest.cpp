// Screen reads through the built-ins on the real driver, with a surface as
// the target: what lies outside the surface reads as transparent black, and
// a saved part keeps its size with opaque black there.
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Game/RoomGameBuiltins.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Surface/SurfaceFixture.h"
#include "tests/common/PngReader.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

// Alpha is the top byte and red the lowest, so this is opaque red and appears in a file as 255, 0,
// 0, 255.
constexpr uint32_t kRed = 0xFF0000FF;

class ScreenReadOutsideTarget : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    FINALIZE_Code_Function();
    InitGraphicFunctions();
    InitGameFunctions();
  }
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    FINALIZE_Code_Function();
    SurfaceTest::TearDown();
  }
  // Arguments and result stay in m_kept until TearDown frees them, so callers can pass
  // temporaries. Only the number comes back, so this suits results that are numeric or not needed.
  double Call(const char* name, std::vector<RValue> args) {
    m_kept.insert(m_kept.end(), args.begin(), args.end());
    m_kept.push_back(CallRegistered(name, args));
    return m_kept.back().val;
  }
  std::vector<RValue> m_kept;
};

TEST_F(ScreenReadOutsideTarget, PixelsOutsideTheTargetReadAsZero) {
  const int surface = FilledSurface(64, 48, kRed);
  for (const bool onSurface : {false, true}) {
    SCOPED_TRACE(onSurface ? "surface target" : "window");
    if (onSurface) {
      ASSERT_TRUE(QJKZL_surface_set_target(surface, -1));
    } else {
      GR_Draw_Clear(kRed);
    }
    // (20, 48) and (64, 0) lie just past the last row 47 and the last column 63 of the surface;
    // the window pass needs them to be outside the window as well.
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{-50, -50}, {5000, 20}, {20, 48}, {64, 0}}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      // Reading a red pixel first shows that the target is filled, and a value left over from it
      // could not pass for the 0 expected next.
      ASSERT_EQ(Call("draw_getpixel_ext", {Number(11), Number(11)}), double(kRed));
      EXPECT_EQ(Call("draw_getpixel_ext", {Number(x), Number(y)}), 0.0);
    }
    if (onSurface) {
      ASSERT_TRUE(QJKZL_surface_reset_target());
    }
  }
}

TEST_F(ScreenReadOutsideTarget, ASavedPartReachingPastASmallerTargetIsOpaqueBlackThere) {
  TempFileAreas areas("screen_save_part_target");
  ScopedRecordingWindow window;
  window->width = 64;  // screen_save_part clips to the window, not to the target
  window->height = 64;
  const int surface = FilledSurface(32, 32, kRed);
  ASSERT_TRUE(QJKZL_surface_set_target(surface, -1));
  Call("screen_save_part", {Text("part.png"), Number(0), Number(0), Number(64), Number(64)});
  ASSERT_TRUE(QJKZL_surface_reset_target());
  runner_test::PngPixels png;
  ASSERT_TRUE(runner_test::ReadPngFile((areas.Save() / "part.png").string(), png));
  ASSERT_EQ(png.width, 64);
  ASSERT_EQ(png.height, 64);
  const auto pixel = [&](int x, int y) {
    // Rows follow each other at four bytes a pixel: (5, 32) starts at (32 * 64 + 5) * 4 = 8212.
    const uint8_t* p = &png.rgba[(size_t(y) * size_t(png.width) + size_t(x)) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(5, 5), (std::vector<int>{255, 0, 0, 255}));
  // (31, 31) is the last pixel of the surface, and x = 32 or y = 32 the first beyond it. There
  // alpha is 255, unlike the 0 that draw_getpixel_ext gives outside a target.
  EXPECT_EQ(pixel(31, 31), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(32, 5), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(5, 32), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(63, 63), (std::vector<int>{0, 0, 0, 255}));
}

}  // namespace
