// The planning screen's focus and popup model on the test world: the
// controller's popup test as its Create binds it, asked through the
// controller's object; whether the mouse was used in a step, through the
// real commands with the mouse's buttons and place injected; and two widgets
// in instance order sharing one step's input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/presentation/Commands.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/cards/HandWorld.h"

void kzl_Object_obj_inputs_controle_Step_1(CInstance*, CInstance*);

namespace planning_model_test {
namespace {

using game_world::Builtin;
using game_world::SetGlobal;

double s_mouseX = 0, s_mouseY = 0;
bool MouseXDouble(CInstance*, int, RValue* value) {
  RValue_SetReal(value, s_mouseX);
  return true;
}
bool MouseYDouble(CInstance*, int, RValue* value) {
  RValue_SetReal(value, s_mouseY);
  return true;
}

QJRValue Field(const QJRValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
void SetField(const QJRValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
CInstance* InstanceOf(const QJRValue& id) { return AsInstance(game_code::LiveInstance(id)); }

// The globals a test here sets, put back after it.
const char* const kKeptGlobals[] = {
    "input_player", "multiplayer_n_jogadores", "player_interacted", "ui_clicou_nesse_step",
    "in_pause_any", "in_ridizado_get",         "comando_check",     "comando_player_clicked"};

// The controller as its Create leaves the model (no slots: this world has
// no planning room), found through its object by name; plain instances
// stand for widgets and popup owners.
class PlanningModel : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::SetAssets({{"obj_planejamento_controller", Controller()}});
    controller = Create(Controller());
    CInstance* self = InstanceOf(controller);
    QJMemberName block("check_block_pupup");
    game_code::BindOwnMethod(self, block, game_code::PlanCheckBlockPopup);
    SetField(controller, "botao_selecionado", QJRValue(0.0));
    SetField(controller, "em_popup_de", QJRValue(-4.0));
    SetField(controller, "mouse_moveu", QJRValue(false));
    for (QJRValue& widget : widgets) widget = Create(Widget());
    Variable_BuiltIn_Replace("mouse_x", MouseXDouble, nullptr);
    Variable_BuiltIn_Replace("mouse_y", MouseYDouble, nullptr);
    s_mouseX = s_mouseY = 0;
    // The commands answer for nobody while the feedback form is open.
    for (const char* name : kKeptGlobals) kept_.push_back(game_world::Global(name));
    SetGlobal("player_interacted", 0.0);
    SetGlobal("ui_clicou_nesse_step", false);
    SetGlobal("in_pause_any", false);
    SetGlobal("in_ridizado_get", false);
    // The game's own commands, whatever an earlier test's doubles left.
    QJMemberName check("comando_check"), clicked("comando_player_clicked");
    game_code::BindGlobalFunction(AsInstance(g_pGlobal), check, kzl_Script_comando_check);
    game_code::BindGlobalFunction(AsInstance(g_pGlobal), clicked, kzl_Script_comando_player_clicked);
  }
  void TearDown() override {
    Builtin("instance_destroy", {controller});
    for (const QJRValue& widget : widgets) Builtin("instance_destroy", {widget});
    InputVariables_Install();
    for (size_t i = 0; i < kept_.size(); ++i) SetGlobal(kKeptGlobals[i], kept_[i]);
    GameCodeTest::TearDown();
  }
  static int Controller() { return hand_world::ObjectIndex(hand_world::kController); }
  static int Widget() { return hand_world::ObjectIndex(hand_world::kActivateButton); }
  static QJRValue Create(int object) {
    return Builtin("instance_create_depth", {0.0, 0.0, 0.0, double(object)});
  }
  bool Blocks(const QJRValue& owner) {
    CInstance* self = InstanceOf(widgets[0]);
    return game_code::PlanPopupBlocks(self, self, owner);
  }

  QJRValue controller;
  QJRValue widgets[2];

 private:
  std::vector<QJRValue> kept_;
};

TEST_F(PlanningModel, APopupBlocksEveryOwnerButItsOwn) {
  const QJRValue a = widgets[0], b = widgets[1], none(-4.0);
  const struct {
    QJRValue open;
    QJRValue owner;
    bool blocked;
  } cases[] = {
      {none, a, false},
      {none, b, false},
      {none, controller, false},
      {none, none, false},
      {a, a, false},
      {a, b, true},
      {a, controller, true},
      {a, none, true},
      {b, a, true},
      {b, b, false},
      // The card slots pass the controller, which never owns a popup.
      {controller, controller, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "open " << c.open.asReal() << ", owner " << c.owner.asReal());
    SetField(controller, "em_popup_de", c.open);
    EXPECT_EQ(Blocks(c.owner), c.blocked);
  }
}

TEST_F(PlanningModel, TheMouseIsUsedWhenItMovesOrItsOwnersLeftButtonActs) {
  game_world::RecordBuiltins(
      {"mouse_check_button", "mouse_check_button_pressed", "mouse_check_button_released"});
  enum Button { kNone, kPressed, kHeld, kReleased };
  const char* const builtins[] = {"", "mouse_check_button_pressed", "mouse_check_button",
                                  "mouse_check_button_released"};
  const struct {
    bool ownsMouse;
    bool moved;
    Button button;
    bool used;
  } cases[] = {
      {true, false, kNone, false},
      {true, false, kPressed, true},
      {true, false, kHeld, true},
      {true, false, kReleased, true},
      {true, true, kNone, true},
      {true, true, kPressed, true},
      {true, true, kHeld, true},
      {true, true, kReleased, true},
      // Player 0 on the keyboard, player 1 owning the mouse: the buttons are
      // not player 0's.
      {false, false, kNone, false},
      {false, false, kPressed, false},
      {false, false, kHeld, false},
      {false, false, kReleased, false},
      {false, true, kNone, true},
      {false, true, kPressed, true},
      {false, true, kHeld, true},
      {false, true, kReleased, true},
  };
  CInstance* self = InstanceOf(controller);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.ownsMouse ? "owner" : "not owner")
                                    << (c.moved ? ", moved" : ", still") << ", button " << c.button);
    SetGlobal("input_player", c.ownsMouse ? game_world::Array({10.0, 0.0, 0.0, 0.0})
                                          : game_world::Array({5.0, 10.0, 0.0, 0.0}));
    SetGlobal("multiplayer_n_jogadores", c.ownsMouse ? 1.0 : 2.0);
    for (int b = kPressed; b <= kReleased; ++b) game_world::SetAnswer(builtins[b], b == c.button ? 1 : 0);
    s_mouseX = 500;
    s_mouseY = 300;
    const QJRValue previousX(c.moved ? 499.0 : 500.0), previousY(300.0);
    EXPECT_EQ(game_code::PlanMouseUsed(self, self, previousX, previousY), c.used);
  }
  // A move in y alone counts too.
  SetGlobal("input_player", game_world::Array({10.0, 0.0, 0.0, 0.0}));
  for (int b = kPressed; b <= kReleased; ++b) game_world::SetAnswer(builtins[b], 0);
  EXPECT_TRUE(game_code::PlanMouseUsed(self, self, QJRValue(500.0), QJRValue(301.0)));
}

// A test widget's step as the planning buttons take input: through the
// gate, then right moves the focus from `focus` to `neighbour`.
std::vector<std::string>& Moves() {
  static std::vector<std::string> moves;
  return moves;
}
void WidgetStep(CInstance* self, double focus, double neighbour) {
  const QJRValue id(double(self->i_id));
  if (!game_code::PlanInputOpen(self, self, id)) return;
  if (!game_code::PlanFocused(self, self, focus)) return;
  if (!game_code::PlanCommand(self, self, game_code::kCmdRight, game_code::kModePressed)) return;
  game_code::PlanSetFocus(self, self, neighbour);
  game_code::PlanTakeInput();
  Moves().push_back(std::to_string(int(focus)) + " -> " + std::to_string(int(neighbour)));
}

// comando_check answering only right pressed, for any player.
QJRValue RightPressed(int argc, RValue** args) {
  return QJRValue(QJRValue(QJArgument(argc, args, 1)).asReal() == game_code::kCmdRight &&
                  QJRValue(QJArgument(argc, args, 2)).asReal() == game_code::kModePressed);
}

TEST_F(PlanningModel, OneWidgetTakesAStepsInputAndTheNextBeginStepFreesIt) {
  hand_world::LoggedGlobals commands(
      {{"comando_check", RightPressed}, {"comando_joystick_check_pressed_update", nullptr}});
  CInstance* first = InstanceOf(widgets[0]);
  CInstance* second = InstanceOf(widgets[1]);
  ASSERT_LT(first->i_id, second->i_id);
  const auto step = [&] {
    WidgetStep(first, game_code::kFocusReroll, game_code::kFocusBan);
    WidgetStep(second, game_code::kFocusBan, game_code::kFocusAccept);
  };
  Moves().clear();
  SetField(controller, "botao_selecionado", double(game_code::kFocusReroll));
  step();
  // The second widget holds the focus now, but the press was the first's.
  EXPECT_EQ(Moves(), std::vector<std::string>{"18 -> 19"});
  EXPECT_EQ(Field(controller, "botao_selecionado").asReal(), game_code::kFocusBan);
  EXPECT_TRUE(game_code::PlanInputTaken());
  // The input controller's Begin Step frees the next step's input.
  const QJRValue inputs = Create(Widget());
  kzl_Object_obj_inputs_controle_Step_1(InstanceOf(inputs), InstanceOf(inputs));
  Builtin("instance_destroy", {inputs});
  EXPECT_FALSE(game_code::PlanInputTaken());
  step();
  EXPECT_EQ(Moves(), (std::vector<std::string>{"18 -> 19", "19 -> 17"}));
  // A pause, or a popup of another owner, closes the gate.
  for (const bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "paused" : "a popup");
    game_code::PlanTakeInput(false);
    SetGlobal("in_pause_any", paused);
    SetField(controller, "em_popup_de", paused ? QJRValue(-4.0) : widgets[1]);
    SetField(controller, "botao_selecionado", double(game_code::kFocusReroll));
    step();
    EXPECT_EQ(Moves().size(), 2u);
    EXPECT_FALSE(game_code::PlanInputTaken());
  }
}

}  // namespace
}  // namespace planning_model_test
