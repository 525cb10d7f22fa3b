// fps_set through its global name, with the measured rate (the built-in
// variable fps) set by the test and the runner's game speed observed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Builtin;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;
namespace fs = std::filesystem;

// A speed that no case asks for, so finding it afterwards means fps_set did not change the game
// speed.
constexpr double kUntouchedSpeed = 77;

double Speed() { return Builtin("game_get_speed", {0}).asReal(); }

// The four globals that fps_set reads and changes. The multiplier is 60 divided by the rate, so
// 144 goes with 0.41666 and 25 with 2.4.
struct State {
  double atual, multiplicador, cooldown, teto;
};

// The values are listed in the order of the fields of State, which the braces fill by position.
State Now() {
  return {Global("fps_atual").asReal(), Global("fps_multiplicador").asReal(),
          Global("fps_auto_cooldown").asReal(), Global("fps_auto_teto_in_room").asReal()};
}

class FrameRate : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    // Fps outlives the test, so its value is kept here and put back in TearDown.
    saved = Fps;
    Set({60, 1, 0, 240});
    Builtin("game_set_speed", {kUntouchedSpeed, 0});
  }
  void TearDown() override {
    Fps = saved;
    Builtin("game_set_speed", {60, 0});
    // Only the save test makes this file; removing one that does not exist does no harm.
    fs::remove(Settings());
  }
  static void Set(const State& s) {
    SetGlobal("fps_atual", QJRValue(s.atual));
    SetGlobal("fps_multiplicador", QJRValue(s.multiplicador));
    SetGlobal("fps_auto_cooldown", QJRValue(s.cooldown));
    SetGlobal("fps_auto_teto_in_room", QJRValue(s.teto));
  }
  static std::string Settings() { return game_world::SettingsPath(); }
  int32_t saved = 0;
};

// Asking for the rate in force only counts the cooldown up. Another tier sets the rate, multiplier
// and game speed and restarts the cooldown at 0. Both -1 and 75, which is no tier, turn the
// automatic mode on.
TEST_F(FrameRate, OneCallFromTheStartState) {
  const struct {
    QJRValue rate;
    State after;
    bool automatic;
    double speed;
  } cases[] = {
      {QJRValue(60), {60, 1, 1, 240}, false, kUntouchedSpeed},
      {QJRValue(-1), {60, 1, 1, 240}, true, kUntouchedSpeed},
      {QJRValue(75), {60, 1, 1, 240}, true, kUntouchedSpeed},
      {QJRValue(144), {144, 0.4166666666666667, 0, 240}, false, 144},
      {QJRValue(25), {25, 2.4, 0, 240}, false, 25},
      {QJRValue(165), {165, 60.0 / 165, 0, 240}, false, 165},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.asReal());
    // The state is set again for each case, as the case before may have changed the rate and
    // speed.
    Set({60, 1, 0, 240});
    Builtin("game_set_speed", {kUntouchedSpeed, 0});
    Fps = 60;
    Call("fps_set", {c.rate});
    const State s = Now();
    EXPECT_EQ(s.atual, c.after.atual);
    EXPECT_EQ(s.multiplicador, c.after.multiplicador);
    EXPECT_EQ(s.cooldown, c.after.cooldown);
    EXPECT_EQ(s.teto, c.after.teto);
    EXPECT_EQ(Global("fps_auto").asBool(), c.automatic);
    EXPECT_EQ(Speed(), c.speed);
  }
}

TEST_F(FrameRate, TheTierInForceCountsTheCooldownToFiveHundred) {
  Set({60, 1, 497, 240});
  for (const double expected : {498, 499, 500, 500}) {
    Call("fps_set", {60});
    EXPECT_EQ(Now().cooldown, expected);
  }
  EXPECT_EQ(Speed(), kUntouchedSpeed);
}

// The automatic mode as a caller would drive it, once a step: each
// adjustment needs more calls than the rate in force.
std::vector<double> Climb(int calls) {
  // The list starts with the rate in force and grows only when the rate changes, so it holds the
  // path of tiers and not one entry per call.
  std::vector<double> tiers{Global("fps_atual").asReal()};
  for (int i = 0; i < calls; ++i) {
    Call("fps_set", {-1});
    if (Global("fps_atual").asReal() != tiers.back()) tiers.push_back(Global("fps_atual").asReal());
  }
  return tiers;
}

TEST_F(FrameRate, TheAutomaticModeClimbsToOneSixtyFiveAndNeverTo240) {
  Fps = 1000;
  // The four steps up take a little over 60 + 90 + 120 + 144 = 414 calls, so 2000 leave ample room
  // for a further step if there were one.
  EXPECT_EQ(Climb(2000), (std::vector<double>{60, 90, 120, 144, 165}));
  EXPECT_EQ(Speed(), 165);
  EXPECT_EQ(Now().teto, 240);
}

TEST_F(FrameRate, AMeasuredRateBelowTheTierStepsDownAndLowersTheCeiling) {
  // The cooldown of 91 is already past the rate of 90, so the very next call may adjust.
  Set({90, 60.0 / 90, 91, 240});
  Fps = 74;  // 74 * 1.2 < 90
  Call("fps_set", {-1});
  const State s = Now();
  EXPECT_EQ(s.atual, 60);
  EXPECT_EQ(s.multiplicador, 1);
  EXPECT_EQ(s.teto, 60);
  EXPECT_EQ(s.cooldown, 0);
  EXPECT_EQ(Speed(), 60);
  Fps = 1000;
  // However high the measured rate is now, the lowered ceiling holds the rate at 60.
  EXPECT_EQ(Climb(500), (std::vector<double>{60}));
}

TEST_F(FrameRate, TwentyFiveIsTheFloor) {
  // The measured rate would ask for a step down, since 10 * 1.2 < 25, but there is no lower tier.
  // The ceiling still drops to 25, while the cooldown counts on to 27 instead of restarting.
  Set({25, 2.4, 26, 240});
  Fps = 10;
  Call("fps_set", {-1});
  const State s = Now();
  EXPECT_EQ(s.atual, 25);
  EXPECT_EQ(s.multiplicador, 2.4);
  EXPECT_EQ(s.teto, 25);
  EXPECT_EQ(s.cooldown, 27);
  EXPECT_EQ(Speed(), kUntouchedSpeed);
}

// A fixed choice leaves the ceiling where the automatic mode put it.
TEST_F(FrameRate, AFixedChoiceKeepsTheCeiling) {
  Set({60, 1, 0, 60});
  Call("fps_set", {30});
  EXPECT_EQ(Now().teto, 60);
  Fps = 1000;
  // The climb takes only tiers below the ceiling: with 60 as the ceiling it ends at 40, just as
  // 240 ends it at 165.
  EXPECT_EQ(Climb(500), (std::vector<double>{30, 40}));
}

TEST_F(FrameRate, ASaveWritesTheTierOrMinusOne) {
  const struct {
    double rate;
    const char* stored;
  } cases[] = {{-1, "fps=\"-1.000000\""}, {144, "fps=\"144.000000\""}, {75, "fps=\"-1.000000\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    // The second argument asks for the choice to be saved. The cases share one settings file, so
    // the last one also shows that -1 replaces the stored 144.
    Call("fps_set", {c.rate, true});
    std::ifstream file(Settings());
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("[fps]"), std::string::npos) << text;
    EXPECT_NE(text.find(c.stored), std::string::npos) << text;
  }
}

}  // namespace
