// The planning screen's background, the controller's darkening and the
// hand's view on the test world, their events called on plain instances of
// the world's planning objects with drawing recorded: the screen stack's
// targets and easing and its three copies, the darkening's rectangle, the
// hand's band by the view, and the hand view's Create.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "game/code/planning/PlanningRules.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/cards/HandWorld.h"

// These declarations must stay outside the namespaces below; inside one they would name different
// functions, and the calls would not link to the game's events.
void kzl_Object_obj_planejamento_background_Create_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_background_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_controller_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_mao_cartas_Create_0(CInstance*, CInstance*);

namespace planning_screen_test {
namespace {

using game_world::Builtin;
using hand_world::HandTest;

CInstance* InstanceOf(const QJRValue& id) { return AsInstance(game_code::LiveInstance(id)); }

// Adds to the hand's test world a way to set the controller's fields and a filter for recorded
// drawing, and puts back the global texture size that the background test changes.
class PlanningScreen : public HandTest {
 protected:
  void SetUp() override {
    HandTest::SetUp();
    sizeBefore_ = game_world::Global("ram_texture_size");
  }
  // The size is restored while the world still stands, before the base class takes it down.
  void TearDown() override {
    game_world::SetGlobal("ram_texture_size", sizeBefore_);
    HandTest::TearDown();
  }
  void SetController(const char* name, const QJRValue& value) {
    QJMemberName member(name);
    game_code::SetTargetVariable(controller, member, value);
  }
  // Taking the calls empties the record, so calls of other builtins are lost too. A check that
  // needs several builtins in order has to take them once and filter for all of them, as the
  // darkening test does.
  static std::vector<std::string> Drawn(const char* builtin) {
    return hand_world::Only(game_world::TakeCalls(), {builtin});
  }

 private:
  QJRValue sizeBefore_;
};

// The stack's offset y_telas carries over from one part to the next: it is driven to each target,
// eased once from 0, and then held still while the copies are compared.
TEST_F(PlanningScreen, TheBackgroundScrollsToItsScreenAndDrawsThreeCopies) {
  // The background's part is played by a plain instance.
  const QJRValue background = Builtin("instance_create_depth",
                                      {0.0, 0.0, 0.0, double(hand_world::ObjectIndex(hand_world::kEffects))});
  CInstance* self = InstanceOf(background);
  kzl_Object_obj_planejamento_background_Create_0(self, self);
  EXPECT_EQ(Field(background, "y_telas").asReal(), 0);
  // A long frame puts the stack at its target.
  const struct {
    // The special card counts only together with sub-step 1 in these rows. Each screen is 2560
    // high, so the second sits at -2560 and the third at -5120, and the list also walks back up to
    // 0.
    double subStep;
    bool special;
    double target;
  } screens[] = {{0, false, 0}, {1, false, -2560}, {1, true, -5120}, {1, false, -2560}, {0, false, 0}};
  // Frame time is in microseconds, so this is a single frame of 20 seconds.
  g_KZL_DeltaTime = 20000000;
  for (const auto& s : screens) {
    SCOPED_TRACE(testing::Message() << s.subStep << (s.special ? ", special" : ""));
    SetController("planejamento_subetapa", s.subStep);
    SetController("carta_especial_selecionada", s.special);
    kzl_Object_obj_planejamento_background_Draw_0(self, self);
    EXPECT_NEAR(Field(background, "y_telas").asReal(), s.target, 1e-6);
  }
  // Half a second of 20 ms frames closes 99.9 % of the way.
  SetController("planejamento_subetapa", 1.0);
  SetController("carta_especial_selecionada", false);
  g_KZL_DeltaTime = 20000;
  // The stack starts at 0 from the last row above. After 25 frames of 20 ms it has covered 0.999 *
  // 2560 = 2557.44, which fixes the speed of the easing and not just its end.
  for (int i = 0; i < 25; ++i) kzl_Object_obj_planejamento_background_Draw_0(self, self);
  const double y = Field(background, "y_telas").asReal();
  EXPECT_NEAR(y, -2557.44, 0.01);
  // The three copies: the small texture size's sprite at twice the scale,
  // the middle one mirrored about x 3440.
  game_world::TakeCalls();
  // With no time passing the draws below leave the offset alone, so the y read above stays right
  // for both texture sizes.
  g_KZL_DeltaTime = 0;
  for (const double size : {0.0, 1.0}) {
    SCOPED_TRACE(testing::Message() << "texture size " << size);
    game_world::SetGlobal("ram_texture_size", size);
    kzl_Object_obj_planejamento_background_Draw_0(self, self);
    const std::string sprite = size == 0 ? "676" : "677", s = size == 0 ? "2" : "1";
    // Builds the text of one recorded draw call. Only the x scale is passed in, because mirroring
    // changes its sign while the y scale stays positive.
    const auto copy = [&](const char* x, double top, const std::string& xscale) {
      return "draw_sprite_ext(" + sprite + ", 0, " + x + ", " + game_world::Show(QJRValue(top)) + ", " +
             xscale + ", " + s + ", 0, 16777215, 1)";
    };
    // The copies are 2560 apart: with y near -2557.44 they lie at about -2557.44, 2.56 and
    // 2562.56. The list's order is the drawing order.
    EXPECT_EQ(
        Drawn("draw_sprite_ext"),
        (std::vector<std::string>{copy("0", y, s), copy("3440", y + 2560, "-" + s), copy("0", y + 5120, s)}));
  }
  Builtin("instance_destroy", {background});
}

// The opacity is the blur divided by 50, so a blur of 15 gives 0.3. At 0 the rectangle is still
// drawn, with opacity 0.
TEST_F(PlanningScreen, TheControllerDarkensTheWholeRoomByItsBlur) {
  game_world::RecordBuiltins({"draw_set_colour", "draw_set_alpha"});
  const double width = QJBuiltinVariable("room_width").Get(InstanceOf(controller)).asReal();
  const double height = QJBuiltinVariable("room_height").Get(InstanceOf(controller)).asReal();
  // The rectangle is filled (its outline argument false, recorded as 0).
  for (const double blur : {0.0, 14.985, 15.0}) {
    SCOPED_TRACE(blur);
    SetController("desfoque", blur);
    game_world::TakeCalls();
    kzl_Object_obj_planejamento_controller_Draw_0(InstanceOf(controller), InstanceOf(controller));
    const std::vector<std::string> calls =
        hand_world::Only(game_world::TakeCalls(), {"draw_set_colour", "draw_set_alpha", "draw_rectangle"});
    // The whole sequence is compared, so the opacity must be set before the rectangle and put back
    // to 1 after it; otherwise whatever is drawn next would be faded too.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"draw_set_colour(987415)",
                                        "draw_set_alpha(" + game_world::Show(QJRValue(blur / 50)) + ")",
                                        "draw_rectangle(-1, -1, " + game_world::Show(QJRValue(width + 1)) +
                                            ", " + game_world::Show(QJRValue(height + 1)) + ", 0)",
                                        "draw_set_alpha(1)"}));
  }
}

TEST_F(PlanningScreen, TheHandsBandFollowsTheViewWithinItsLimits) {
  // Left is the view's left edge plus 270 but at least 310, so an edge at 40 still gives 310 and
  // one at 41 gives 311. The band ends 1450 short of the view's right edge: 2560 - 1450 - 310 =
  // 800. The wide view would give 3440 - 1450 - 310 = 1680 but is held at 1600, and the low view's
  // top is held at 1950.
  const struct {
    const char* what;
    double camX, camY, halfW, halfH;
    double left, top, width;
  } cases[] = {
      {"the placed view", 1280, 1280, 1280, 720, 310, 1510, 800},
      {"the view's left edge at 40", 1320, 1280, 1280, 720, 310, 1510, 840},
      {"the view's left edge left of 0", 1000, 1280, 1280, 720, 310, 1510, 520},
      {"the view's left edge at 41", 1321, 1280, 1280, 720, 311, 1510, 840},
      {"a 3440-wide view centred at 1720", 1720, 1280, 1720, 720, 310, 1510, 1600},
      {"a low view", 1280, 1900, 1280, 720, 310, 1950, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const game_code::PlanHandBand band = game_code::PlanningHandBand(c.camX, c.camY, c.halfW, c.halfH);
    EXPECT_EQ(band.left, c.left);
    EXPECT_EQ(band.top, c.top);
    EXPECT_EQ(band.width, c.width);
  }
}

// The cards' fields and the selection first get values that a fresh start would not have, so the
// checks fail if Create leaves one of them untouched.
TEST_F(PlanningScreen, TheHandsViewStartsWithNoSelectionAndItsCardsLaidOutAfresh) {
  const QJRValue cards[] = {AddCard(0), AddCard(5), AddCard(8)};
  for (const QJRValue& card : cards)
    for (const char* field : {"draw_x", "draw_y", "draw_scale", "draw_rot"})
      Builtin("variable_instance_set", {card, field, 7.0});
  game_world::SetGlobal("cartas_em_maos_selecionada", game_world::Array({2.0, 0.0, 1.0, 3.0}));
  kzl_Object_obj_planejamento_mao_cartas_Create_0(InstanceOf(holder), InstanceOf(holder));
  EXPECT_EQ(game_world::Show(game_world::Global("cartas_em_maos_selecionada")), "[-1, -1, -1, -1]");
  // The same number is the hand's focus in the offered cards' navigation.
  EXPECT_EQ(HolderField("botao_id").asReal(), 13);
  EXPECT_EQ(HolderField("carta_in_dragging").asReal(), -4);
  // Every card in the hand is reset, not only the selected ones.
  for (const QJRValue& card : cards)
    for (const char* field : {"draw_x", "draw_y", "draw_scale", "draw_rot"})
      EXPECT_EQ(Field(card, field).asReal(), -1) << field;
}

}  // namespace
}  // namespace planning_screen_test
