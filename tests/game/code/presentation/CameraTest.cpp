// The camera's screen fitting, zoom, angle fold and step records, called as
// the game calls them, on the world's view 0 (the window size comes from
// recorders, so any size can be asked for). Following the characters room by
// room is checked on the built game (tests/tools/gamebuild).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/CameraRules.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Array;
using game_world::Builtin;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;

// Window sizes are answers given to the recorded builtins, and each fitting call reads them anew.
// The tests then compare the camera's real view, the globals derived from it and the number of
// surface resizes.
class Camera : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::RecordBuiltins({"window_get_width", "window_get_height", "surface_resize"});
    // The fitting runs on its caller; here the global object stands for the
    // camera, with nothing applied yet.
    for (const char* name : {"display_w", "display_h", "resolucao_previa"}) SetGlobal(name, 0.0);
  }
  // Tests leave different codes behind, as numbers or as text, so the code goes back to the text
  // 1100 for whatever runs next.
  void TearDown() override {
    SetGlobal("resolucao", "1100");
    GameCodeTest::TearDown();
  }

  static void Window(double width, double height) {
    game_world::SetAnswer("window_get_width", width);
    game_world::SetAnswer("window_get_height", height);
  }
  static double ViewWidth() { return Builtin("camera_get_view_width", {View()}).asReal(); }
  static double ViewHeight() { return Builtin("camera_get_view_height", {View()}).asReal(); }
  static QJRValue View() { return Builtin("view_get_camera", {0.0}); }
  // Counts the resizes since the calls were last taken and empties the record, so a second call
  // starts from zero. Calling it without using the result simply discards earlier resizes.
  static size_t Resizes() {
    size_t count = 0;
    for (const std::string& call : game_world::TakeCalls()) count += call.rfind("surface_resize(", 0) == 0;
    return count;
  }
};

TEST_F(Camera, TheViewFitsTheScreenByAspectWithinItsLimits) {
  // Without a listed code the window's aspect decides. Wider than 16:9, the height stays 1440 and
  // the width grows: 2560 x 1080 gives 3413.33, while 3840 x 1080 would give 5120 and is held at
  // 3440. Narrower, the width stays 2560 and the height grows: 1080 x 1920 would give 4551.11 and
  // is held at 2560.
  const struct {
    const char* name;
    // A script value, so that the rows can hold a code as a number or as text.
    QJRValue code;
    double windowWidth, windowHeight;
    double width, height;
  } cases[] = {
      {"16:9 window", 1100.0, 1920, 1080, 2560, 1440},
      {"wider window", 1100.0, 2560, 1080, 1440.0 * 2560 / 1080, 1440},
      {"widest window, limited", 1100.0, 3840, 1080, 3440, 1440},
      {"code 1007 whatever the window", 1007.0, 1920, 1080, 2560, 1600},
      {"tall window, limited", 1100.0, 1080, 1920, 2560, 2560},
      {"code 1000, exactly 16:9", 1000.0, 800, 600, 2560, 1440},
      {"code read as text", "1003", 1080, 1920, 2560, 1440},
      {"text that is no code uses the window", "abc", 2560, 1080, 1440.0 * 2560 / 1080, 1440},
      {"a code not listed uses the window", 1234.0, 1920, 1080, 2560, 1440},
      {"zero height: infinite aspect", 1100.0, 1920, 0, 3440, 1440},
      {"zero width", 1100.0, 0, 1080, 2560, 2560},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the recorded width keeps a case from passing as unchanged after the one before it,
    // since each case expects exactly one resize.
    SetGlobal("display_w", 0.0);
    SetGlobal("resolucao", c.code);
    Window(c.windowWidth, c.windowHeight);
    game_world::TakeCalls();
    Call("camera_set_responsividade_de_tela");
    EXPECT_NEAR(ViewWidth(), c.width, 0.001);
    EXPECT_NEAR(ViewHeight(), c.height, 0.001);
    EXPECT_NEAR(Global("cam_w").asReal(), c.width, 0.001);
    EXPECT_NEAR(Global("cam_h").asReal(), c.height, 0.001);
    // These are compared exactly with the view itself, because they must agree with what the
    // camera shows and not merely with the rounded table.
    EXPECT_EQ(Global("xMAX").asReal(), ViewWidth());
    EXPECT_EQ(Global("yMAX").asReal(), ViewHeight());
    EXPECT_EQ(Global("xMEIO").asReal(), ViewWidth() / 2);
    EXPECT_EQ(Global("yMEIO").asReal(), ViewHeight() / 2);
    EXPECT_EQ(Resizes(), 1u);
  }
  // An unlisted code became the number 1100 (not written anywhere).
  EXPECT_EQ(Global("resolucao").Kind(), VALUE_REAL);
  EXPECT_EQ(Global("resolucao").asReal(), 1100);
}

// Each fitting call is followed by a count, which also clears the record for the next one. Both
// triggers are tried alone: first the window changes under the same code, then the code under the
// same window.
TEST_F(Camera, OnlyAChangeOfWindowOrCodeResizesAgain) {
  SetGlobal("resolucao", "1100");
  Window(1920, 1080);
  Call("camera_set_responsividade_de_tela");
  EXPECT_EQ(Resizes(), 1u);
  Call("camera_set_responsividade_de_tela");
  EXPECT_EQ(Resizes(), 0u);
  Window(2560, 1080);
  Call("camera_set_responsividade_de_tela");
  EXPECT_EQ(Resizes(), 1u);
  Call("set_resolucao", {1004.0});
  Call("camera_set_responsividade_de_tela");
  EXPECT_EQ(Resizes(), 1u);
  // The new code overrides the window, which by its own aspect would give a width of 3413.33.
  EXPECT_EQ(ViewWidth(), 2560);
  Call("camera_set_responsividade_de_tela");
  EXPECT_EQ(Resizes(), 0u);
}

// A 0 x 0 window has no aspect, as 0 / 0 is not a number, so the view, its middle and the recorded
// window size must all stay as they were.
TEST_F(Camera, AWindowOfNoSizeKeepsTheLastViewUntilARealSizeComes) {
  SetGlobal("resolucao", "1100");
  Window(2560, 1080);
  Call("camera_set_responsividade_de_tela");
  const double width = ViewWidth();
  // Drops the first fitting's resize so that the loop counts only its own.
  Resizes();
  Window(0, 0);
  // The second pass shows that the empty size is refused again and not just on the first call.
  for (int i = 0; i < 2; ++i) {
    Call("camera_set_responsividade_de_tela");
    EXPECT_EQ(ViewWidth(), width);
    EXPECT_EQ(ViewHeight(), 1440);
    EXPECT_EQ(Global("xMEIO").asReal(), width / 2);
    EXPECT_EQ(Global("display_w").asReal(), 2560);
    EXPECT_EQ(Resizes(), 0u);
  }
  // Back to the size before: it applies, since the empty one was never recorded.
  Window(1920, 1080);
  Call("camera_set_responsividade_de_tela");
  EXPECT_EQ(ViewWidth(), 2560);
  EXPECT_EQ(Resizes(), 1u);
}

// Code 1007 gives a view of 2560 x 1600, whose middle is 1280, 800. The position is read from the
// globals because the global object stands for the camera here.
TEST_F(Camera, RepositioningCentresTheCameraOnTheView) {
  SetGlobal("resolucao", 1007.0);
  Call("camera_set_responsividade_de_tela", {true});
  EXPECT_EQ(Global("x").asReal(), 1280);
  EXPECT_EQ(Global("y").asReal(), 800);
}

// The zoom multiplies cam_w and cam_h, not the current view; otherwise going back to a zoom of 1
// would leave the width at 3840. The fitting's width limit of 3440 does not hold for the zoomed
// view.
TEST_F(Camera, ZoomScalesTheFittedView) {
  SetGlobal("cam_w", 2560.0);
  SetGlobal("cam_h", 1440.0);
  EXPECT_EQ(Global("cam_zoom").asReal(), 1);
  SetGlobal("cam_zoom", 1.5);
  Call("zoom_camera", {true});
  EXPECT_EQ(ViewWidth(), 3840);
  EXPECT_EQ(ViewHeight(), 2160);
  EXPECT_EQ(Global("xMEIO").asReal(), 1920);
  EXPECT_EQ(Global("yMEIO").asReal(), 1080);
  SetGlobal("cam_zoom", 1.0);
  Call("zoom_camera", {true});
  EXPECT_EQ(ViewWidth(), 2560);
}

TEST_F(Camera, TheZoomFieldIsAnInverseDistanceAverage) {
  const QJRValue field = Array({Array({0.0, 0.0, 1.0}), Array({100.0, 0.0, 2.0})});
  // The distances are 25 and 75, so the weights 1/25 and 1/75 stand as 3 to 1: (3 * 1 + 1 * 2) / 4
  // = 1.25.
  EXPECT_DOUBLE_EQ(Call("CalcularGradienteMetodo2", {field, 25.0, 0.0}).asReal(), 1.25);
  // On a point of the field the distance is 0 and its weight would be a division by zero, so the
  // point's own value is the answer.
  EXPECT_EQ(Call("CalcularGradienteMetodo2", {field, 100.0, 0.0}).asReal(), 2);
  // A millionth away counts as on the point: plain weighting would give about 2 - 1e-8, which this
  // exact comparison would reject.
  EXPECT_EQ(Call("CalcularGradienteMetodo2", {field, 100.000001, 0.0}).asReal(), 2);
  // An empty field, or a value that is no array, gives 1, which leaves the zoom unchanged.
  EXPECT_EQ(Call("CalcularGradienteMetodo2", {Array({}), 5.0, 5.0}).asReal(), 1);
  EXPECT_EQ(Call("CalcularGradienteMetodo2", {"no field", 5.0, 5.0}).asReal(), 1);
  EXPECT_DOUBLE_EQ(Call("CalcularGradiente", {field, 25.0, 0.0}).asReal(), 1.25);
}

// Whole turns are added or taken off only until the angle is in range, so both ends survive: 540 -
// 360 stays 180 and -900 + 720 stays -180. An angle a millionth above 180 is left as it is.
TEST_F(Camera, AnglesFoldIntoHalfTurnsEitherWay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double angle, folded;
  } cases[] = {{540, 180},
               {-190, 170},
               {190, -170},
               {-180, -180},
               {180, 180},
               {0, 0},
               {3600.5, 0.5},
               {-900, -180},
               {360.0 * 5000 + 90, 90},
               {180.000001, 180.000001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(Call("angle_180", {c.angle}).asReal(), c.folded);
  }
  // Taking turns off an infinity never brings it into range, so these must end as not a number
  // instead of looping.
  for (const double angle : {inf, -inf, nan}) {
    SCOPED_TRACE(angle);
    EXPECT_TRUE(std::isnan(Call("angle_180", {angle}).asReal()));
  }
  // Far beyond the stepping, the fold still ends inside the range.
  for (const double angle : {1e300, -1e300, 1e18 + 0.5}) {
    SCOPED_TRACE(angle);
    // At 1e300 a step of 360 is far smaller than the gap between neighbouring doubles, so
    // subtracting it would change nothing and repeated steps would never finish.
    const double folded = game_code::Angle180(angle);
    EXPECT_GE(folded, -180);
    EXPECT_LE(folded, 180);
  }
}

// Nine arguments go in and the rest of the record gets fixed starting values: no path, and no
// angle added by one. The angle 270 is stored as 270 - 360 = -90.
TEST_F(Camera, AStepRecordHoldsItsArgumentsWithTheAngleFolded) {
  const QJRValue curve = Array({7.0});
  const QJRValue step =
      Call("pseudo_cutscene_create_step", {10.0, 20.0, 270.0, 1.0, 2.0, curve, curve, 3.0, 4.0});
  // The fields below are read through the object pointer, so the test must stop here if the result
  // is not an object.
  ASSERT_EQ(step.Kind(), VALUE_OBJECT);
  auto field = [&](const char* name) { return QJMemberGet(step.pObj, QJMemberName(name).Id()); };
  EXPECT_EQ(field("x_destino").asReal(), 10);
  EXPECT_EQ(field("y_destino").asReal(), 20);
  EXPECT_EQ(field("angle_destino").asReal(), -90);
  EXPECT_EQ(field("zoom_destino").asReal(), 1);
  EXPECT_EQ(field("zoom_no_destino").asReal(), 2);
  // Comparing the array pointers shows that the record shares the caller's array and does not copy
  // it.
  EXPECT_EQ(field("ac_para_chegar").pRefArray, curve.pRefArray);
  EXPECT_EQ(field("ac_zoom_no_lugar").pRefArray, curve.pRefArray);
  EXPECT_EQ(field("timer_para_chegar").asReal(), 3);
  EXPECT_EQ(field("timer_no_destino").asReal(), 4);
  EXPECT_EQ(field("path").asReal(), -4);
  EXPECT_EQ(field("angle_path_add").asReal(), 0);
  EXPECT_EQ(field("is_path").Kind(), VALUE_BOOL);
  EXPECT_FALSE(field("is_path").asBool());
}

// No camera function is called here: the values must already be there once the test world is set
// up.
TEST_F(Camera, TheStartValuesAreSetBeforeAnyRoom) {
  EXPECT_FALSE(Global("pseudo_cutscene_ativo").asBool());
  EXPECT_EQ(Global("pseudo_cutscene_step").asReal(), 0);
  EXPECT_EQ(Global("pseudo_cutscene_timer").asReal(), 0);
  EXPECT_EQ(game_world::Show(Global("pseudo_cutscene_array")), "[]");
  for (const char* border : {"borda_seguranca_camera_left", "borda_seguranca_camera_top",
                             "borda_seguranca_camera_right", "borda_seguranca_camera_bottom"})
    EXPECT_EQ(Global(border).asReal(), 0) << border;
}

// The view sizing on sizes no window has: NaN, infinities and zeros either
// keep the last view or give a view within the limits, never NaN.
TEST(CameraRules, ViewSizingNeverGivesANumberOutsideTheLimits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Every pair is tried, including quotients that leave the range of doubles: 1e300 / 1e-300
  // overflows to infinity and 1e-300 / 1e300 becomes 0, and both must still give a view within the
  // limits.
  const double sizes[] = {0, 1e-300, 1, 900, 1080, 1920, 1e300, inf, nan};
  for (const double w : sizes) {
    for (const double h : sizes) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
      const game_code::ViewFit fit = game_code::FitViewToScreen(w, h);
      if (!fit.applies) {
        // Refusing is allowed only when the aspect is not a number, as for 0 / 0, infinity /
        // infinity or a NaN side. A zero or infinite aspect has to give a view.
        EXPECT_TRUE(std::isnan(w / h));
        continue;
      }
      // A NaN width or height would fail these checks too, since every comparison with NaN is
      // false.
      EXPECT_GE(fit.width, 2560);
      EXPECT_LE(fit.width, 3440);
      EXPECT_GE(fit.height, 1440);
      EXPECT_LE(fit.height, 2560);
    }
  }
}

}  // namespace
