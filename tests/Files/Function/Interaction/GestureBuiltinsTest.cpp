// The gesture setting built-ins: seconds stored as whole microseconds, values
// stored unchecked, tap counting read back as a number, and their order.
#include <cmath>
#include <string>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Input/GestureSettings.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Calls the gesture built-ins by name and checks their effect through the paired getters and, in
// places, the globals behind them. Set-up registers the group on top of the base fixture. The
// settings are global state shared by the tests, so tear-down resets them before the base fixture
// goes, and each test can expect the initial values.
class GestureBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    AddGestureFunctions();
  }
  void TearDown() override {
    GestureSettings_Reset();
    BuiltinTest::TearDown();
  }
};

TEST_F(GestureBuiltins, DefaultsAndSettersReadBackThroughTheirGetters) {
  const struct {
    const char* setter;
    const char* getter;
    double initial, given, stored;
  } cases[] = {
      {"gesture_drag_time", "gesture_get_drag_time", 0.16, 0.0000015, 0.000001},
      {"gesture_drag_distance", "gesture_get_drag_distance", 0.1, -2, -2},
      {"gesture_flick_speed", "gesture_get_flick_speed", 2, 3.5, 3.5},
      {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.1, 0.25, 0.25},
      {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.1, 0, 0},
      {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.1, 0.5, 0.5},
      {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 45, 30, 30},
      {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 45, 60, 60},
      {"gesture_rotate_time", "gesture_get_rotate_time", 0.16, -1, -1},
      {"gesture_rotate_angle", "gesture_get_rotate_angle", 5, 10, 10},
  };
  // The drag time row shows the cut to whole microseconds: 0.0000015 s is 1.5 microseconds and
  // reads back as 1, not 2. The tolerance of 1e-7 is a tenth of a microsecond, fine enough to tell
  // these apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    EXPECT_NEAR(Real(c.getter, {}), c.initial, 1e-7);
    Real(c.setter, {c.given});
    EXPECT_NEAR(Real(c.getter, {}), c.stored, 1e-7);
  }
  // The first row's 1.5 microseconds, seen directly in the global.
  EXPECT_EQ(g_GestureDragTriggerTime, 1);
  EXPECT_EQ(g_GesturePinchVelAngleAwayThreshold, 45.0f);  // no built-in moves it
}

TEST_F(GestureBuiltins, TapCountingReadsBackAsOneOrZero) {
  const RValue& on = Call("gesture_get_tap_count");
  EXPECT_EQ(on.Kind(), VALUE_REAL);
  EXPECT_EQ(on.val, 1);
  Real("gesture_tap_count", {0});
  const RValue& off = Call("gesture_get_tap_count");
  EXPECT_EQ(off.Kind(), VALUE_REAL);
  EXPECT_EQ(off.val, 0);
}

TEST_F(GestureBuiltins, NamesAreRegisteredSettersFirstInTheirOrder) {
  const char* first = "gesture_drag_time";
  const char* last = "gesture_get_tap_count";
  const int from = Function_FindBuiltin(first);
  ASSERT_GE(from, 0);
  // Eleven setters fill offsets 0 to 10 and their getters 11 to 21, so an inserted, dropped or
  // moved name shifts one of these offsets.
  EXPECT_EQ(Function_FindBuiltin(last), from + 21);
  EXPECT_EQ(Function_FindBuiltin("gesture_get_drag_time"), from + 11);
}

}  // namespace
