// Alarms of the calling instance, and the game's target speed in frames per
// second or microseconds per frame.
#include <cmath>
#include <limits>

#include "Files/Base/GameTimer.h"
#include "Files/Code/StandardObjects.h"
#include "tests/Files/Function/Common/MiscGameSupport.h"

namespace misc_game {
namespace {

// Calls the alarm and game speed builtins by name and checks the result both through the matching
// getter and in the state behind it, the instance's timers or the global g_GameTimer. That timer
// outlives a test, so TearDown resets it before the base class tears down.
class GameControl : public MiscGame {
 protected:
  void TearDown() override {
    GameTimer_Reset();
    MiscGame::TearDown();
  }
  double Speed(int kind) { return CallAs("game_get_speed", nullptr, nullptr, {Real(kind)}).val; }
};

TEST_F(GameControl, AlarmsZeroToElevenBelongToTheCallingInstance) {
  CInstance* instance = Make(kLoner);
  // The fraction is dropped, so 5.9 is stored as 5.
  CallAs("alarm_set", instance, instance, {Real(11), Real(5.9)});
  EXPECT_EQ(instance->GetTimer(11), 5);
  EXPECT_EQ(CallAs("alarm_get", instance, instance, {Real(11)}).val, 5);
  CallAs("alarm_set", instance, instance, {Real(12), Real(5)});
  CallAs("alarm_set", instance, instance, {Real(-1), Real(5)});
  // Indices 12 and -1 fall just outside the range. Slots 0 to 10 must still hold the unset value
  // -1, which shows that neither write landed in a neighbouring slot.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(instance->GetTimer(i), -1) << i;
  EXPECT_EQ(CallAs("alarm_get", instance, instance, {Real(12)}).val, -1);
}

TEST_F(GameControl, AStructHasNoAlarms) {
  RValue made;
  RValue_SetUndefined(&made);
  JS_StandardBuiltInObjectConstructor(made, nullptr, nullptr, 0, nullptr);
  // The builtins take self as a CInstance pointer even when it is a plain struct, so the cast
  // imitates a call made from struct scope. The struct must stay alive until both calls are done.
  CInstance* structSelf = reinterpret_cast<CInstance*>(made.pObj);
  CallAs("alarm_set", structSelf, structSelf, {Real(0), Real(5)});
  EXPECT_EQ(CallAs("alarm_get", structSelf, structSelf, {Real(0)}).val, -1);
  FREE_RValue(&made);
}

TEST_F(GameControl, SpeedIsKeptAsAFrameRate) {
  CallAs("game_set_speed", nullptr, nullptr, {Real(60), Real(0)});
  EXPECT_EQ(Speed(0), 60);
  EXPECT_DOUBLE_EQ(Speed(1), 1000000.0 / 60);
  // 16666 microseconds become 1000000 / 16666 = 60.0024 frames per second.
  CallAs("game_set_speed", nullptr, nullptr, {Real(16666), Real(1)});
  EXPECT_NEAR(g_GameTimer.GetFrameRate(), 60.0024, 0.0001);
  CallAs("game_set_speed", nullptr, nullptr, {Real(30), Real(7)});  // unknown kind
  EXPECT_NEAR(Speed(0), 60.0024, 0.0001);
  // A frame time of zero is stored as rate 0, not as an infinite rate, and reading either kind
  // back then gives 0 without dividing by it.
  CallAs("game_set_speed", nullptr, nullptr, {Real(0), Real(1)});
  EXPECT_EQ(g_GameTimer.GetFrameRate(), 0);
  EXPECT_EQ(Speed(0), 0);
  EXPECT_EQ(Speed(1), 0);
}

TEST_F(GameControl, SpeedThatCannotPaceFramesIsRefusedOrIgnored) {
  // A rate of 50 is the baseline that each ignored call below must leave in place.
  CallAs("game_set_speed", nullptr, nullptr, {Real(50), Real(0)});
  EXPECT_EQ(ScriptErrorOf([] {
              CallAs("game_set_speed", nullptr, nullptr, {Real(-1), Real(0)});
            }),
            "game_set_speed() - game time can't run backwards");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double speed;
    // 1e-320 is finite and positive, but 1000000 / 1e-320 overflows a double to infinity. An
    // infinite frame time would convert to rate 0, which is otherwise a legal setting.
    int kind;
  } ignored[] = {{nan, 0}, {nan, 1}, {infinity, 0}, {infinity, 1}, {1e-320, 1}};
  for (const Case& c : ignored) {
    SCOPED_TRACE(std::to_string(c.speed) + " kind " + std::to_string(c.kind));
    CallAs("game_set_speed", nullptr, nullptr, {Real(c.speed), Real(c.kind)});
    EXPECT_EQ(g_GameTimer.GetFrameRate(), 50);
  }
}

}  // namespace
}  // namespace misc_game
