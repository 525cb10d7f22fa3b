// The application surface over several frames on the real driver: what the
// scripts ask for (enable, resize) and what each frame's upkeep then makes
// of it, as application_surface_is_enabled and the surface queries see it.
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Camera/WindowViews.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/Surface/ApplicationSurface.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Surface/SurfaceFixture.h"

namespace {

// Stands for the application surface's id in a call's arguments.
constexpr double kApplicationSurfaceArgument = -2;

class ApplicationSurface : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    FINALIZE_Code_Function();
    InitGraphicFunctions();
    InitQujaFunctions();
    GuiView_Reset();
    INITIALIZE_Graphics_Window();
  }
  void TearDown() override {
    FINALIZE_Code_Function();
    GuiView_Reset();
    g_NewApplicationSize = false;
    g_ApplicationSurface = kNoApplicationSurface;
    SurfaceTest::TearDown();
  }
  static double Call(const char* name, std::vector<double> numbers = {}) {
    std::vector<RValue> args;
    for (double number : numbers) {
      args.emplace_back();
      RValue_SetReal(&args.back(), number);
    }
    RValue result = CallRegistered(name, args);
    const double answer = result.Kind() == VALUE_REAL ? result.val : -1;
    FREE_RValue(&result);
    return answer;
  }
  // The frame's state as "size WxH, in use" or "none, WxH".
  static std::string State() {
    const std::string size = std::to_string(g_ApplicationWidth) + "x" + std::to_string(g_ApplicationHeight);
    if (!GR_Surface_Exists(g_ApplicationSurface))
      return "none " + size + (g_bUsingAppSurface ? " in use" : "");
    return "surface " + std::to_string(GR_Surface_Get_Width(g_ApplicationSurface)) + "x" +
           std::to_string(GR_Surface_Get_Height(g_ApplicationSurface)) + " app " + size +
           (g_bUsingAppSurface ? " in use" : "");
  }
};

TEST_F(ApplicationSurface, RequestsTakeEffectAtTheNextFramesUpkeep) {
  Setting<int32_t> width(g_ApplicationWidth, 40), height(g_ApplicationHeight, 30);
  const std::string device = std::to_string(g_DeviceWidth) + "x" + std::to_string(g_DeviceHeight);
  const struct {
    const char* name;
    const char* call;  // a built-in taking the numbers below, or null
    std::vector<double> numbers;
    std::string before;  // the state right after the call ("": not checked)
    std::string after;   // after the next upkeep
    int region;          // the window region's width: the size the surface was last made at
  } frames[] = {
      // Never switched off: no old size to take back; the surface is made at
      // the application size.
      {"the first frame", nullptr, {}, "none 40x30 in use", "surface 40x30 app 40x30 in use", 40},
      {"a resize waits for the frame",
       "surface_resize",
       {kApplicationSurfaceArgument, 20, 10},
       "surface 40x30 app 40x30 in use",
       "surface 20x10 app 20x10 in use",
       40},
      {"switched off: freed, the device size", "application_surface_enable", {0}, "", "none " + device, 40},
      {"switched on again: the size it had comes back",
       "application_surface_enable",
       {1},
       "",
       "surface 20x10 app 20x10 in use",
       20},
  };
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.name);
    if (frame.call != nullptr) {
      std::vector<double> numbers = frame.numbers;
      if (!numbers.empty() && numbers[0] == kApplicationSurfaceArgument) numbers[0] = g_ApplicationSurface;
      const double result = Call(frame.call, numbers);
      if (std::string(frame.call) == "surface_resize") {
        EXPECT_EQ(result, 1);
      }
    }
    if (!frame.before.empty()) {
      EXPECT_EQ(State(), frame.before);
    }
    EXPECT_EQ(Call("application_surface_is_enabled"), g_AppSurfaceEnabled ? 1 : 0);
    ApplicationSurface_Upkeep();
    EXPECT_EQ(State(), frame.after);
    EXPECT_EQ(wind_regionwidth, frame.region);
    if (g_bUsingAppSurface) {
      EXPECT_TRUE(QJKZL_surface_set_target(g_ApplicationSurface, -1));
      EXPECT_TRUE(QJKZL_surface_reset_target());
    }
  }
}

// An application size of no pixels (none kept, none read from the game) would
// make a surface that swallows every frame: the device size stands in.
TEST_F(ApplicationSurface, AnApplicationSizeOfNoPixelsTakesTheDeviceSize) {
  for (const auto& size : {std::pair{0, 30}, std::pair{40, 0}, std::pair{-1, -1}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    Setting<int32_t> width(g_ApplicationWidth, size.first), height(g_ApplicationHeight, size.second);
    ApplicationSurface_Upkeep();
    EXPECT_TRUE(g_bUsingAppSurface);
    EXPECT_EQ(GR_Surface_Get_Width(g_ApplicationSurface), g_DeviceWidth);
    EXPECT_EQ(GR_Surface_Get_Height(g_ApplicationSurface), g_DeviceHeight);
    GR_Surface_Free(g_ApplicationSurface, true);
  }
}

TEST_F(ApplicationSurface, TheWindowModuleStartsWithTheSurfaceOnAndNoViews) {
  GR_Window_View_Define(3, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1, -1);
  g_AppSurfaceEnabled = g_bUsingAppSurface = false;
  INITIALIZE_Graphics_Window();
  EXPECT_TRUE(g_AppSurfaceEnabled);
  EXPECT_TRUE(g_bUsingAppSurface);
  EXPECT_EQ(WindowView_Count(), 0);
  EXPECT_FALSE(WindowView_Get(3)->defined);
}

}  // namespace
