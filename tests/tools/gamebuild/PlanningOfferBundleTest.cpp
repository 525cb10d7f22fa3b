// The planning screen's offer in the started bundle: the reroll, ban,
// back-to-battle and accept buttons under scripted commands (navigation,
// the mode each acts on, the mouse, the gates, the leave rule and the
// arming delay), the accept's move of the offer into the hand and its
// automatic acceptance, the battle confirmation popup, and the offered
// cards laid out by the room's own frames.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "game/code/planning/OfferRules.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/PlanningCommands.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_planejamento_botao_rerroll_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_banir_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_voltar_a_peleja_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Alarm_0(CInstance*, CInstance*);
void kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_cartas_ofertadas_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Draw_0(CInstance*, CInstance*);

namespace {

using namespace game_bundle_test;

constexpr double kOfrCardObject = 51;
constexpr int kOfrRoom = 6;

CInstance* OfrFirst(const char* object) {
  return CInstance::Find(Builtin("instance_find", {double(Object_Find(object)), 0.0}).asInt32());
}
QJRValue OfrId(CInstance* instance) { return QJRValue(double(instance->i_id)); }
QJRValue OfrGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
QJRValue OfrGet(CInstance* instance, const char* name) { return OfrGet(OfrId(instance), name); }
void OfrSet(const RValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
void OfrSet(CInstance* instance, const char* name, const QJRValue& value) {
  OfrSet(OfrId(instance), name, value);
}
QJRValue OfrGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void OfrSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
double OfrLayer(const char* name) { return Builtin("layer_get_id", {name}).asReal(); }

// The calls the doubles below saw, in order, as "name(a, b)".
std::vector<std::string>& OfrCalls() {
  static std::vector<std::string> calls;
  return calls;
}
std::string OfrShown(const RValue& value) {
  if (value.Kind() == VALUE_BOOL) return QJRValue(value).asBool() ? "true" : "false";
  return Show(value);
}

// Global functions replaced while the scope lasts: each call is logged and
// then either answered with a number or passed on to the function it
// replaces.
struct OfrDoubleSlot {
  std::string name;
  bool forward = false;
  double answer = 0;
  QJRValue original;
  bool used = false;
};
OfrDoubleSlot* OfrDoubleSlots() {
  static OfrDoubleSlot slots[8];
  return slots;
}
template <int N>
RValue& OfrDoubleCall(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  OfrDoubleSlot& slot = OfrDoubleSlots()[N];
  std::string call = slot.name + "(";
  for (int i = 0; i < argc; ++i) call += (i > 0 ? ", " : "") + OfrShown(*args[i]);
  OfrCalls().push_back(call + ")");
  if (!slot.forward) return game_code::Return(result, QJRValue(slot.answer));
  QJRValue method = slot.original;
  QJKZL_CallMethod(self, other, result, argc, &method, args);
  return result;
}
constexpr PFUNC_QJC kOfrDoubles[] = {OfrDoubleCall<0>, OfrDoubleCall<1>, OfrDoubleCall<2>, OfrDoubleCall<3>,
                                     OfrDoubleCall<4>, OfrDoubleCall<5>, OfrDoubleCall<6>, OfrDoubleCall<7>};

class OfrDouble {
 public:
  // Answers `answer`.
  OfrDouble(const char* name, double answer) : OfrDouble(name, false, answer) {}
  // Logs and passes the call on.
  explicit OfrDouble(const char* name) : OfrDouble(name, true, 0) {}
  ~OfrDouble() {
    OfrSetGlobal(OfrDoubleSlots()[slot_].name.c_str(), OfrDoubleSlots()[slot_].original);
    OfrDoubleSlots()[slot_] = OfrDoubleSlot{};
  }
  OfrDouble(const OfrDouble&) = delete;
  OfrDouble& operator=(const OfrDouble&) = delete;
  void Answer(double answer) { OfrDoubleSlots()[slot_].answer = answer; }

 private:
  OfrDouble(const char* name, bool forward, double answer) {
    while (OfrDoubleSlots()[slot_].used) ++slot_;
    OfrDoubleSlot& slot = OfrDoubleSlots()[slot_];
    slot = OfrDoubleSlot{name, forward, answer, OfrGlobal(name), true};
    QJRValue method;
    QJSetScriptRef(&method, kOfrDoubles[slot_], nullptr);
    OfrSetGlobal(name, method);
  }
  int slot_ = 0;
};

// The planning room entered as the planning phase enters it, player 0
// acting; at the end the cards and the persistent controller end, the
// counters and hands are emptied and the room the test began in returns.
class OfrScreen {
 public:
  OfrScreen() : start_(Current_Room) {
    InputState_Reset();
    Clear();
    OfrSetGlobal("in_planejamento", true);
    OfrSetGlobal("player_interacted", 0.0);
    Builtin("room_goto", {double(kOfrRoom)});
    MainLoop_Process();
    DismissPlanningTutorial();
    controller = OfrFirst("obj_planejamento_controller");
    offer = OfrFirst("obj_planejamento_cartas_ofertadas");
    reroll = OfrFirst("obj_planejamento_botao_rerroll");
    ban = OfrFirst("obj_planejamento_botao_banir");
    back = OfrFirst("obj_planejamento_botao_voltar_a_peleja");
    accept = OfrFirst("obj_planejamento_botao_aceitar_cartas_ofertadas");
    hand = OfrFirst("obj_planejamento_mao_cartas");
  }
  // No controller or card of an earlier screen (both persist), no counts,
  // hands or offers.
  static void Clear() {
    Builtin("instance_destroy", {kOfrCardObject});
    Builtin("instance_destroy", {double(Object_Find("obj_planejamento_controller"))});
    CallGlobal("rerolls_reset");
    for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
      OfrSetGlobal(list, Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    OfrSetGlobal("cartas_ofertadas_no_planejamento_selecionada", Builtin("array_create", {4.0, -1.0}));
  }
  ~OfrScreen() {
    Clear();
    OfrSetGlobal("in_planejamento", false);
    OfrSetGlobal("in_pause_any", false);
    OfrSetGlobal("ui_clicou_nesse_step", false);
    Builtin("room_goto", {double(start_)});
    MainLoop_Process();
    InputState_Reset();
  }
  OfrScreen(const OfrScreen&) = delete;
  OfrScreen& operator=(const OfrScreen&) = delete;

  double Focus() { return OfrGet(controller, "botao_selecionado").asReal(); }
  void SetFocus(double focus) { OfrSet(controller, "botao_selecionado", focus); }
  void SetSubStep(double subStep) { OfrSet(controller, "planejamento_subetapa", subStep); }
  static QJRValue Offer() { return QJRValue(OfrGlobal("cartas_ofertadas_no_planejamento")[0]); }
  static QJRValue Hand() { return QJRValue(OfrGlobal("cartas_em_maos")[0]); }
  static double OfferSelection() {
    return QJRValue(OfrGlobal("cartas_ofertadas_no_planejamento_selecionada")[0]).asReal();
  }
  // A card of the table's row for player 0, in the hand.
  QJRValue HandCard(const char* id) {
    QJRValue card = CallGlobal("carta_criar_instancia", {id, 0.0}, controller);
    OfrSet(card, "onde_esta_essa_carta", 1.0);
    CallGlobal("cartas_em_maos_add_inst", {card, 0.0, false}, controller);
    return card;
  }

  CInstance* controller = nullptr;
  CInstance* offer = nullptr;
  CInstance* reroll = nullptr;
  CInstance* ban = nullptr;
  CInstance* back = nullptr;
  CInstance* accept = nullptr;
  CInstance* hand = nullptr;

 private:
  int start_;
};

// The window's client area as the desktop shell reports it, which the
// mouse's room position follows.
class OfrClientSize {
 public:
  OfrClientSize() : width_(g_ClientWidth), height_(g_ClientHeight) {
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
  }
  ~OfrClientSize() {
    g_ClientWidth = width_;
    g_ClientHeight = height_;
  }
  OfrClientSize(const OfrClientSize&) = delete;
  OfrClientSize& operator=(const OfrClientSize&) = delete;

 private:
  int width_, height_;
};

// The hand holder's two selection methods replaced by loggers while the
// scope lasts.
class OfrHandMethods {
 public:
  explicit OfrHandMethods(CInstance* hand) : hand_(hand) {
    for (int i = 0; i < 2; ++i) {
      saved_[i] = OfrGet(hand_, kNames[i]);
      QJRValue method;
      QJSetScriptRef(&method, i == 0 ? Last : First, AsObject(hand_));
      OfrSet(hand_, kNames[i], method);
    }
  }
  ~OfrHandMethods() {
    for (int i = 0; i < 2; ++i) OfrSet(hand_, kNames[i], saved_[i]);
  }
  OfrHandMethods(const OfrHandMethods&) = delete;
  OfrHandMethods& operator=(const OfrHandMethods&) = delete;

 private:
  static constexpr const char* kNames[2] = {"carta_selecionar_ultima", "carta_selecionar_primeira"};
  static RValue& Last(CInstance*, CInstance*, RValue& result, int, RValue**) {
    OfrCalls().push_back("carta_selecionar_ultima()");
    return game_code::ReturnUndefined(result);
  }
  static RValue& First(CInstance*, CInstance*, RValue& result, int, RValue**) {
    OfrCalls().push_back("carta_selecionar_primeira()");
    return game_code::ReturnUndefined(result);
  }
  CInstance* hand_;
  QJRValue saved_[2];
};

using OfrStepFn = void (*)(CInstance*, CInstance*);

struct OfrButton {
  const char* name;
  CInstance* OfrScreen::*instance;
  OfrStepFn step;
  double id, subStep;
};
const OfrButton kOfrButtons[] = {
    {"reroll", &OfrScreen::reroll, kzl_Object_obj_planejamento_botao_rerroll_Step_0, 18, 0},
    {"ban", &OfrScreen::ban, kzl_Object_obj_planejamento_botao_banir_Step_0, 19, 0},
    {"back to battle", &OfrScreen::back, kzl_Object_obj_planejamento_botao_voltar_a_peleja_Step_0, 29, 1},
    {"accept", &OfrScreen::accept, kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Step_0, 17, 0},
};

// Each button's navigation blocks: from its focus, one command pressed,
// with the other button's maximum and the hand as the row gives them; the
// focus after, the offer's selection (-9: not asked) and the hand's method
// called. Every move takes the step's input.
TEST_F(StartedBundle, PlanningOfferButtonsPassTheFocusByTheirTables) {
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  ASSERT_NE(screen.accept, nullptr);
  PlanningCommands commands;
  OfrHandMethods methods(screen.hand);
  OfrDouble rerollsMax("atributo_get_valor_final_de_rerolls_max", 1),
      bansMax("atributo_get_valor_final_de_banimentos_max", 1);
  for (CInstance* b : {screen.back, screen.accept}) OfrSet(b, "evitando_pular_direto_timer", 0.0);
  OfrSet(screen.controller, "mouse_moveu", false);
  constexpr int kL = 0, kR = 1, kU = 2, kD = 3, kN = 7, kP = 8;
  const struct {
    int button, command;
    double otherMax;
    bool handHoldsCards;
    double focus, selection;
    const char* method;
  } rows[] = {
      {0, kR, 1, false, 19, -9, ""},
      {0, kR, 0, false, 1, -9, ""},
      {0, kR, 0.5, false, 19, -9, ""},
      {0, kL, 1, false, 0, -9, ""},
      {0, kU, 1, false, 0, -9, ""},
      {0, kP, 1, false, 0, -9, ""},
      {0, kD, 1, false, 15, 0, ""},
      {0, kN, 1, false, 1, -9, ""},
      {1, kR, 1, false, 1, -9, ""},
      {1, kL, 1, false, 18, -9, ""},
      {1, kL, 0, false, 0, -9, ""},
      {1, kU, 1, false, 0, -9, ""},
      {1, kP, 1, false, 0, -9, ""},
      {1, kD, 1, false, 15, 0, ""},
      {1, kN, 1, false, 1, -9, ""},
      {2, kR, 1, true, 0, -9, ""},
      {2, kD, 1, true, 0, -9, ""},
      {2, kN, 1, true, 0, -9, ""},
      {2, kL, 1, true, 13, -9, "carta_selecionar_ultima()"},
      {2, kL, 1, false, 0, -9, ""},
      {2, kP, 1, true, 13, -9, "carta_selecionar_primeira()"},
      {2, kP, 1, false, 0, -9, ""},
      {2, kU, 1, false, 4, -9, ""},
      {3, kR, 1, true, 0, -9, ""},
      {3, kD, 1, true, 0, -9, ""},
      {3, kN, 1, true, 0, -9, ""},
      {3, kL, 1, true, 13, -9, "carta_selecionar_ultima()"},
      {3, kL, 1, false, 0, -9, ""},
      {3, kP, 1, true, 13, -9, "carta_selecionar_primeira()"},
      {3, kP, 1, false, 0, -9, ""},
      {3, kU, 1, false, 4, -9, ""},
  };
  for (const auto& row : rows) {
    const OfrButton& b = kOfrButtons[row.button];
    SCOPED_TRACE(testing::Message() << b.name << " command " << row.command << " other max " << row.otherMax
                                    << (row.handHoldsCards ? " with cards" : ""));
    OfrSetGlobal("cartas_em_maos",
                 Builtin("array_create", {4.0, Builtin("array_create", {row.handHoldsCards ? 1.0 : 0.0})}));
    OfrSetGlobal("cartas_ofertadas_no_planejamento_selecionada", Builtin("array_create", {4.0, -1.0}));
    (row.button == 0 ? bansMax : rerollsMax).Answer(row.otherMax);
    (row.button == 0 ? rerollsMax : bansMax).Answer(1);
    screen.SetSubStep(b.subStep);
    screen.SetFocus(b.id);
    OfrSetGlobal("ui_clicou_nesse_step", false);
    OfrCalls().clear();
    PlanningCommands::Only(row.command, 1);
    b.step(screen.*b.instance, screen.*b.instance);
    EXPECT_EQ(screen.Focus(), row.focus);
    EXPECT_TRUE(OfrGlobal("ui_clicou_nesse_step").asBool());
    if (row.selection != -9) {
      EXPECT_EQ(OfrScreen::OfferSelection(), row.selection);
    }
    std::string method;
    for (const std::string& call : OfrCalls())
      if (call.rfind("carta_selecionar", 0) == 0) method += call;
    EXPECT_EQ(method, row.method);
  }
}

// Where the buttons act: reroll on confirm or the mouse button going down
// (once: a held button is not a press), ban and back to battle on their
// release; nothing while the gate is shut (input taken, a pause, another
// owner's popup), though the layer still follows the focus.
TEST_F(StartedBundle, PlanningOfferButtonsActOnTheirModeBehindTheGate) {
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanningCommands commands;
  OfrDouble rerollCall("reroll", 0), end("planejamento_end", 0);
  OfrSet(screen.back, "evitando_pular_direto_timer", 0.0);
  OfrSet(screen.controller, "mouse_moveu", false);
  const double plain = OfrLayer("UI_Plano_1"), select = OfrLayer("UI_Plano_1_select");
  const struct {
    int button;
    int command, mode;
    const char* gate;
    const char* calls;
    bool taken;
  } rows[] = {
      {0, 4, 1, "", "reroll(0)", true},
      {0, 5, 1, "", "reroll(0)", true},
      {0, 4, 2, "", "", false},
      {0, 4, 0, "", "", false},
      {1, 4, 2, "", "", true},
      {1, 5, 2, "", "", true},
      {1, 4, 1, "", "", false},
      {2, 4, 2, "", "planejamento_end()", true},
      {2, 5, 2, "", "planejamento_end()", true},
      {2, 4, 1, "", "", false},
      {0, 4, 1, "taken", "", true},
      {0, 4, 1, "pause", "", false},
      {2, 4, 2, "popup", "", false},
      {2, 6, 2, "", "", false},
  };
  for (const auto& row : rows) {
    const OfrButton& b = kOfrButtons[row.button];
    SCOPED_TRACE(testing::Message() << b.name << " " << row.command << "/" << row.mode << " " << row.gate);
    CInstance* button = screen.*b.instance;
    screen.SetSubStep(b.subStep);
    screen.SetFocus(b.id);
    OfrSet(button, "layer", plain);
    OfrSetGlobal("ui_clicou_nesse_step", std::string(row.gate) == "taken");
    OfrSetGlobal("in_pause_any", std::string(row.gate) == "pause");
    OfrSet(screen.controller, "em_popup_de",
           std::string(row.gate) == "popup" ? OfrId(screen.offer) : QJRValue(-4.0));
    OfrCalls().clear();
    PlanningCommands::Only(row.command, row.mode);
    b.step(button, button);
    std::string calls;
    for (const std::string& call : OfrCalls()) calls += call;
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(OfrGlobal("ui_clicou_nesse_step").asBool(), row.taken);
    EXPECT_EQ(screen.Focus(), b.id);
    EXPECT_EQ(OfrGet(button, "layer").asReal(), select);
  }
  OfrSet(screen.controller, "em_popup_de", -4.0);
  OfrSetGlobal("in_pause_any", false);
}

// The mouse: a click on a button without the focus acts in the step of the
// release; the box's edges are outside; the pointer off the button drops
// its focus, and only when the acting player owns the mouse.
TEST_F(StartedBundle, PlanningOfferButtonsTakeTheMouseInsideTheirStrictBox) {
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanningCommands commands;
  OfrDouble end("planejamento_end", 0);
  OfrClientSize client;
  CInstance* button = screen.back;
  OfrSet(button, "evitando_pular_direto_timer", 0.0);
  screen.SetSubStep(1);
  IO_StepState().mouseX[0] = 300;
  IO_StepState().mouseY[0] = 300;
  const double mx = QJBuiltinVariable("mouse_x").Get(button).asReal();
  const double my = QJBuiltinVariable("mouse_y").Get(button).asReal();
  // The button's box from its place, as the sprite makes it.
  OfrSet(button, "x", 0.0);
  OfrSet(button, "y", 0.0);
  const double left = OfrGet(button, "bbox_left").asReal(), top = OfrGet(button, "bbox_top").asReal();
  const double right = OfrGet(button, "bbox_right").asReal();
  ASSERT_GT(right, left);
  const struct {
    const char* name;
    double x, y;  // the button's place
    int owner;
    bool moved;
    double focusBefore, focusAfter;
    bool acted;
  } rows[] = {
      {"click on the button", mx - left - 10, my - top - 10, 0, true, 0, 29, true},
      {"on the left edge", mx - left, my - top - 10, 0, true, 0, 0, false},
      {"on the top edge", mx - left - 10, my - top, 0, true, 0, 0, false},
      {"on the right edge", mx - right, my - top - 10, 0, true, 0, 0, false},
      {"pointer off the focused button", mx + 100, my + 100, 0, true, 29, 0, false},
      {"pointer off, the mouse another player's", mx + 100, my + 100, 1, true, 29, 29, false},
      {"a click by another player", mx - left - 10, my - top - 10, 1, true, 0, 0, false},
      {"no mouse use this step", mx - left - 10, my - top - 10, 0, false, 0, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OfrSet(button, "x", row.x);
    OfrSet(button, "y", row.y);
    OfrSet(screen.controller, "mouse_moveu", row.moved);
    PlanningCommands::Owner() = row.owner;
    PlanningCommands::Only(5, 2);
    screen.SetFocus(row.focusBefore);
    OfrSetGlobal("ui_clicou_nesse_step", false);
    OfrCalls().clear();
    kzl_Object_obj_planejamento_botao_voltar_a_peleja_Step_0(button, button);
    EXPECT_EQ(screen.Focus(), row.focusAfter);
    EXPECT_EQ(OfrCalls().size(), row.acted ? 1u : 0u);
  }
}

// The reroll and ban buttons give the focus up once the offer is taken;
// back to battle keeps it in the offer's sub-step. For two seconds the
// armed buttons touch nothing, not even their layer, focused or not.
TEST_F(StartedBundle, PlanningOfferButtonsLeaveAndWaitAsTheirDesignSays) {
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanningCommands commands;
  OfrDouble end("planejamento_end", 0);
  OfrSet(screen.controller, "mouse_moveu", false);
  const double plain = OfrLayer("UI_Plano_1"), select = OfrLayer("UI_Plano_1_select");
  for (int i = 0; i < 4; ++i) {
    const OfrButton& b = kOfrButtons[i];
    SCOPED_TRACE(b.name);
    CInstance* button = screen.*b.instance;
    OfrSet(button, "evitando_pular_direto_timer", 0.0);
    screen.SetSubStep(i == 2 ? 0 : 1);
    screen.SetFocus(b.id);
    OfrSetGlobal("ui_clicou_nesse_step", false);
    PlanningCommands::Held().clear();
    b.step(button, button);
    const bool leaves = i != 2;
    EXPECT_EQ(screen.Focus(), leaves ? 0 : b.id);
    EXPECT_EQ(OfrGlobal("ui_clicou_nesse_step").asBool(), leaves);
    EXPECT_EQ(OfrGet(button, "layer").asReal(), leaves ? plain : select);
  }
  for (int i : {2, 3}) {
    const OfrButton& b = kOfrButtons[i];
    SCOPED_TRACE(b.name);
    CInstance* button = screen.*b.instance;
    OfrSet(button, "evitando_pular_direto_timer", 20000.0);
    OfrSet(button, "layer", plain);
    screen.SetSubStep(b.subStep);
    screen.SetFocus(b.id);
    OfrSetGlobal("ui_clicou_nesse_step", false);
    OfrCalls().clear();
    PlanningCommands::Held() = {{4, 2}, {5, 2}, {1, 1}};
    g_KZL_DeltaTime = 15000;
    b.step(button, button);
    EXPECT_EQ(OfrGet(button, "evitando_pular_direto_timer").asReal(), 5000);
    EXPECT_EQ(screen.Focus(), b.id);
    EXPECT_EQ(OfrGet(button, "layer").asReal(), plain);
    EXPECT_TRUE(OfrCalls().empty());
    EXPECT_FALSE(OfrGlobal("ui_clicou_nesse_step").asBool());
    // The step that ends the wait still waits.
    b.step(button, button);
    EXPECT_EQ(OfrGet(button, "evitando_pular_direto_timer").asReal(), -10000);
    EXPECT_EQ(OfrGet(button, "layer").asReal(), plain);
    PlanningCommands::Held().clear();
    b.step(button, button);
    EXPECT_EQ(OfrGet(button, "layer").asReal(), select);
  }
}

// The accept: the offered cards into the hand in their order, without
// re-ordering each, then one re-ordering; nothing destroyed; the offer
// empty and the hand focused. A press after it is taken and changes
// nothing; an empty offer is accepted too.
TEST_F(StartedBundle, PlanningTheAcceptTakesTheOfferIntoTheHandOnce) {
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanningCommands commands;
  OfrSet(screen.accept, "evitando_pular_direto_timer", 0.0);
  OfrSet(screen.controller, "mouse_moveu", false);
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 3.0}, screen.controller);
  const QJRValue offer = OfrScreen::Offer();
  // Three, and one more on the timeline's first turn.
  const int n = game_code::Length(offer);
  ASSERT_GE(n, 3);
  std::vector<double> cards;
  for (int i = 0; i < n; ++i) cards.push_back(QJRValue(offer[i]).asReal());
  screen.HandCard("CA000");
  const int before = game_code::Length(OfrScreen::Hand());
  std::vector<std::string> expected;
  for (double card : cards)
    expected.push_back("cartas_em_maos_add_inst(" + Show(QJRValue(card)) + ", 0, false)");
  expected.push_back("cartas_em_maos_ordenar(0)");
  expected.push_back("carta_selecionar_primeira()");
  {
    OfrDouble add("cartas_em_maos_add_inst"), order("cartas_em_maos_ordenar");
    OfrHandMethods methods(screen.hand);
    OfrCalls().clear();
    screen.SetFocus(17);
    PlanningCommands::Only(4, 2);
    OfrSetGlobal("ui_clicou_nesse_step", false);
    kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Step_0(screen.accept, screen.accept);
    EXPECT_EQ(OfrCalls(), expected);
    EXPECT_EQ(screen.Focus(), 13);
  }
  EXPECT_EQ(OfrGet(screen.controller, "planejamento_subetapa").asReal(), 1);
  EXPECT_EQ(game_code::Length(OfrScreen::Offer()), 0);
  EXPECT_EQ(game_code::Length(OfrScreen::Hand()), before + n);
  for (double card : cards) {
    EXPECT_TRUE(Builtin("instance_exists", {card}).asBool());
    EXPECT_EQ(OfrGet(QJRValue(card), "onde_esta_essa_carta").asReal(), 1);
  }
  // Again: taken, nothing moved.
  const std::string hand = Show(OfrScreen::Hand());
  screen.SetFocus(17);
  OfrSetGlobal("ui_clicou_nesse_step", false);
  kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Step_0(screen.accept, screen.accept);
  EXPECT_TRUE(OfrGlobal("ui_clicou_nesse_step").asBool());
  EXPECT_EQ(Show(OfrScreen::Hand()), hand);
  EXPECT_EQ(OfrGet(screen.controller, "planejamento_subetapa").asReal(), 1);
  // An empty offer.
  screen.SetSubStep(0);
  screen.SetFocus(17);
  OfrSetGlobal("ui_clicou_nesse_step", false);
  kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Step_0(screen.accept, screen.accept);
  EXPECT_EQ(OfrGet(screen.controller, "planejamento_subetapa").asReal(), 1);
  EXPECT_EQ(Show(OfrScreen::Hand()), hand);
}

// The automatic acceptance: with no reroll and no ban left it comes at the
// room's second step; behind a pause or a popup it looks again every two
// steps; a player who had one left when it looked must press.
TEST_F(StartedBundle, PlanningTheOfferIsAcceptedByItselfOnlyWithNothingLeft) {
  {
    OfrDouble rerolls("rerolls_disponiveis", 0), bans("banimentos_disponiveis", 0);
    OfrScreen screen;
    ASSERT_NE(screen.accept, nullptr);
    CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 2.0}, screen.controller);
    StartedBundle::Step();
    EXPECT_EQ(OfrGet(screen.controller, "planejamento_subetapa").asReal(), 0);
    StartedBundle::Step();
    EXPECT_EQ(OfrGet(screen.controller, "planejamento_subetapa").asReal(), 1);
    EXPECT_EQ(game_code::Length(OfrScreen::Offer()), 0);
    EXPECT_GT(game_code::Length(OfrScreen::Hand()), 0);
  }
  {
    OfrDouble rerolls("rerolls_disponiveis", 0), bans("banimentos_disponiveis", 0);
    OfrScreen screen;
    ASSERT_NE(screen.accept, nullptr);
    const auto alarm = [&] {
      QJRValue value;
      QJKZL_Variable_GetValue(OfrId(screen.accept), QJMemberName("alarm").Id(), 0, &value);
      return value.asReal();
    };
    for (const char* gate : {"pause", "popup"}) {
      SCOPED_TRACE(gate);
      if (std::string(gate) == "pause")
        OfrSetGlobal("in_pause_any", true);
      else
        OfrSet(screen.controller, "em_popup_de", OfrId(screen.offer));
      kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Alarm_0(screen.accept, screen.accept);
      EXPECT_EQ(alarm(), 2);
      EXPECT_EQ(OfrGet(screen.controller, "planejamento_subetapa").asReal(), 0);
      OfrSetGlobal("in_pause_any", false);
      OfrSet(screen.controller, "em_popup_de", -4.0);
    }
    // One reroll left when it looks: no acceptance, and no look again.
    QJRValue off(-1.0);
    QJKZL_Variable_SetValue(OfrId(screen.accept), QJMemberName("alarm").Id(), 0, &off);
    rerolls.Answer(1);
    kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Alarm_0(screen.accept, screen.accept);
    EXPECT_LE(alarm(), 0);
    rerolls.Answer(0);
    for (int i = 0; i < 4; ++i) StartedBundle::Step();
    EXPECT_EQ(OfrGet(screen.controller, "planejamento_subetapa").asReal(), 0);
  }
}

// The confirmation popup: the screen's popup from its Create, nobody's
// focus for half a second (input ignored), then its own; a release outside
// the button or the back command leaves it open; a pause takes its focus
// unless the step's input was taken; the commands give the focus back; a
// release of confirm closes it onto the activation button.
TEST_F(StartedBundle, PlanningTheConfirmationPopupWaitsThenClosesOnlyOnItsButton) {
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanningCommands commands;
  OfrClientSize client;
  screen.SetSubStep(1);
  OfrSet(screen.controller, "mouse_moveu", false);
  const QJRValue id = Builtin(
      "instance_create_layer",
      {2334.0, 1434.0, "UI_Plano_2", double(Object_Find("obj_tutorial_planejamento_confirmar_batalha"))});
  CInstance* popup = CInstance::Find(id.asInt32());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(OfrGet(screen.controller, "em_popup_de").asReal(), id.asReal());
  EXPECT_EQ(screen.Focus(), 31);
  EXPECT_EQ(OfrGet(popup, "entrada_y").asReal(), -OfrGlobal("yMAX").asReal());
  const auto step = [&] {
    OfrSetGlobal("ui_clicou_nesse_step", false);
    kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Step_0(popup, popup);
  };
  g_KZL_DeltaTime = 20000;
  PlanningCommands::Held() = {{4, 2}, {1, 1}};
  for (int i = 1; i < 25; ++i) {
    step();
    ASSERT_EQ(screen.Focus(), 0) << i;
  }
  step();
  EXPECT_EQ(screen.Focus(), 31);
  EXPECT_FALSE(OfrGlobal("ui_clicou_nesse_step").asBool());
  // The back command, pressed or released, does nothing.
  PlanningCommands::Held() = {{6, 1}, {6, 2}};
  step();
  EXPECT_EQ(screen.Focus(), 31);
  EXPECT_NE(CInstance::Find(id.asInt32()), nullptr);
  // A pause takes the focus, unless another widget took the step.
  OfrSetGlobal("in_pause_any", true);
  PlanningCommands::Held() = {{4, 2}};
  OfrSetGlobal("ui_clicou_nesse_step", true);
  kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Step_0(popup, popup);
  EXPECT_EQ(screen.Focus(), 31);
  step();
  EXPECT_EQ(screen.Focus(), 0);
  EXPECT_TRUE(OfrGlobal("ui_clicou_nesse_step").asBool());
  OfrSetGlobal("in_pause_any", false);
  // Any of the six commands brings it back; then a release with the pointer
  // off the button drops it before the release is read.
  for (int command : {0, 1, 2, 3, 7, 8}) {
    SCOPED_TRACE(command);
    screen.SetFocus(0);
    PlanningCommands::Held() = {{command, 1}};
    step();
    EXPECT_EQ(screen.Focus(), 31);
    EXPECT_TRUE(OfrGlobal("ui_clicou_nesse_step").asBool());
  }
  IO_StepState().mouseX[0] = 10;
  IO_StepState().mouseY[0] = 10;
  OfrSet(screen.controller, "mouse_moveu", true);
  PlanningCommands::Held() = {{5, 2}};
  step();
  EXPECT_EQ(screen.Focus(), 0);
  EXPECT_NE(CInstance::Find(id.asInt32()), nullptr);
  OfrSet(screen.controller, "mouse_moveu", false);
  screen.SetFocus(31);
  PlanningCommands::Held() = {{4, 2}};
  step();
  EXPECT_EQ(screen.Focus(), 24);
  EXPECT_EQ(OfrGet(screen.controller, "em_popup_de").asReal(), -4);
  EXPECT_TRUE(OfrGlobal("ui_clicou_nesse_step").asBool());
  EXPECT_EQ(Builtin("instance_exists", {id}).asReal(), 0);
}

// The slide-in eases the same at any frame rate: one second at 30 and at
// 144 frames a second leaves entrada_y where the easing puts it.
TEST_F(StartedBundle, PlanningTheConfirmationPopupSlidesInAlikeAtAnyFrameRate) {
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  const double yMax = OfrGlobal("yMAX").asReal();
  ASSERT_GT(yMax, 0);
  for (const int fps : {30, 144}) {
    SCOPED_TRACE(fps);
    const QJRValue id = Builtin(
        "instance_create_layer",
        {2334.0, 1434.0, "UI_Plano_2", double(Object_Find("obj_tutorial_planejamento_confirmar_batalha"))});
    CInstance* popup = CInstance::Find(id.asInt32());
    ASSERT_NE(popup, nullptr);
    g_KZL_DeltaTime = 1000000 / fps;
    for (int i = 0; i < fps; ++i) kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Draw_0(popup, popup);
    const double seconds = double(g_KZL_DeltaTime) * fps / 1000000;
    EXPECT_NEAR(OfrGet(popup, "entrada_y").asReal(), -yMax * std::pow(0.001, seconds / 0.85), 1e-6);
    EXPECT_NEAR(OfrGet(popup, "entrada_y").asReal(), -yMax * std::pow(0.001, 1 / 0.85), 0.01);
    EXPECT_NEAR(OfrGet(popup, "y").asReal(), 1434 + OfrGet(popup, "entrada_y").asReal(), 1e-3);
    Builtin("instance_destroy", {id});
  }
  OfrSet(screen.controller, "em_popup_de", -4.0);
}

// The offered cards' Draw on a still frame (no time passes, so nothing
// glides): new cards start above the band's middle; two commands of one
// frame both apply; the focus rule clears the selection; the mouse, which
// heeds neither the step's taken input nor a pause, takes the highest card
// under it and drops only the offer's own focus; a reroll starts every card
// again; once the offer is taken nothing reacts.
TEST_F(StartedBundle, PlanningTheOfferedCardsFollowCommandsAndTheMouse) {
  OfrScreen screen;
  ASSERT_NE(screen.offer, nullptr);
  PlanningCommands commands;
  OfrClientSize client;
  screen.SetSubStep(0);
  OfrSet(screen.controller, "mouse_moveu", false);
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 5.0}, screen.controller);
  const int n = game_code::Length(OfrScreen::Offer());
  ASSERT_GE(n, 5);
  const game_code::OfferBand band = game_code::OfferBandFor(
      n, OfrGlobal("cam_x").asReal(), OfrGlobal("cam_y").asReal(), OfrGlobal("xMEIO").asReal());
  g_KZL_DeltaTime = 0;
  const auto records = [&] { return QJRValue(OfrGet(screen.offer, "cartas_ofertadas_draw_position")[0]); };
  const auto field = [&](int i, int f) { return QJRValue(QJRValue(records()[i])[f]).asReal(); };
  const auto draw = [&](bool taken = false) {
    OfrSetGlobal("ui_clicou_nesse_step", taken);
    kzl_Object_obj_planejamento_cartas_ofertadas_Draw_0(screen.offer, screen.offer);
  };
  const auto allAtEntry = [&] {
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(QJRValue(QJRValue(records()[i])[0]).asReal(), QJRValue(OfrScreen::Offer()[i]).asReal());
      EXPECT_DOUBLE_EQ(field(i, 1), band.x0 + band.w / 2);
      EXPECT_DOUBLE_EQ(field(i, 2), band.y0 - 300);
      EXPECT_DOUBLE_EQ(field(i, 3), band.s);
    }
  };
  screen.SetFocus(0);
  PlanningCommands::Held().clear();
  draw();
  ASSERT_EQ(game_code::Length(records()), n);
  allAtEntry();
  // Left takes the focus at the first card; right, in the same frame, moves on.
  PlanningCommands::Held() = {{0, 1}, {1, 1}};
  draw();
  EXPECT_EQ(screen.Focus(), 15);
  EXPECT_EQ(OfrScreen::OfferSelection(), 1);
  EXPECT_TRUE(OfrGlobal("ui_clicou_nesse_step").asBool());
  // Taken by a button first: the commands wait.
  draw(true);
  EXPECT_EQ(OfrScreen::OfferSelection(), 1);
  PlanningCommands::Held().clear();
  screen.SetFocus(18);
  draw();
  EXPECT_EQ(OfrScreen::OfferSelection(), -1);
  // The mouse over cards 1 to 3, which overlap; the others far off.
  IO_StepState().mouseX[0] = 600;
  IO_StepState().mouseY[0] = 300;
  const double mx = QJBuiltinVariable("mouse_x").Get(screen.offer).asReal();
  const double my = QJBuiltinVariable("mouse_y").Get(screen.offer).asReal();
  const auto place = [&](int i, double x, double y) {
    QJRValue record(records()[i]);
    QJArraySet(record, 1, QJRValue(x));
    QJArraySet(record, 2, QJRValue(y));
  };
  for (int i = 0; i < n; ++i) place(i, i >= 1 && i <= 3 ? mx - 10 * i : -5000, my - 10);
  OfrSet(screen.controller, "mouse_moveu", true);
  OfrSetGlobal("in_pause_any", true);
  draw(true);
  EXPECT_EQ(screen.Focus(), 15);
  EXPECT_EQ(OfrScreen::OfferSelection(), 3);
  OfrSetGlobal("in_pause_any", false);
  // Off the cards: the offer's focus goes, another widget's stays.
  for (int i = 0; i < n; ++i) place(i, -5000, -5000);
  draw();
  EXPECT_EQ(screen.Focus(), 0);
  EXPECT_EQ(OfrScreen::OfferSelection(), -1);
  screen.SetFocus(18);
  draw();
  EXPECT_EQ(screen.Focus(), 18);
  // Another player's mouse does nothing.
  PlanningCommands::Owner() = 1;
  for (int i = 0; i < n; ++i) place(i, mx - 10, my - 10);
  draw();
  EXPECT_EQ(screen.Focus(), 18);
  PlanningCommands::Owner() = 0;
  OfrSet(screen.controller, "mouse_moveu", false);
  // A reroll: new cards, every one from the entry point.
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 5.0}, screen.controller);
  OfrSetGlobal("reroll_aconteceu", true);
  draw();
  EXPECT_FALSE(OfrGlobal("reroll_aconteceu").asBool());
  allAtEntry();
  // Once the offer is taken: nothing.
  screen.SetSubStep(1);
  screen.SetFocus(0);
  PlanningCommands::Held() = {{1, 1}};
  draw();
  EXPECT_EQ(screen.Focus(), 0);
  EXPECT_FALSE(OfrGlobal("ui_clicou_nesse_step").asBool());
}

// Random input over the whole screen: commands 0 to 8 in every mode, the
// pointer and its button, another player's mouse, pauses and frames of 0 to
// 2 s. Nothing raises; the focus stays nobody's or a widget's; one popup at
// most, and a live one; the offer's selection stays -1 or a card; the
// sub-step never goes back.
TEST_F(StartedBundle, PlanningTheOfferScreenStaysSoundUnderRandomInput) {
  OnStepClock onClock;
  OfrScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanningCommands commands;
  OfrClientSize client;
  OfrDouble end("planejamento_end", 0);
  Builtin("layer_enable_fx", {"Blur_UI", false});
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 9.0}, screen.controller);
  screen.HandCard("CA000");
  const std::set<int> ids = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15,
                             17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  const int popupObject = Object_Find("obj_tutorial_planejamento_confirmar_batalha");
  std::mt19937 random(7);
  const auto chance = [&](int percent) { return int(random() % 100) < percent; };
  const int64_t frames[] = {0, 6944, 16667, 33333, 2000000};
  double subStep = 0;
  std::set<int> seen;
  bool sawPopup = false;
  for (int i = 0; i < 260; ++i) {
    SCOPED_TRACE(i);
    PlanningCommands::Held().clear();
    for (int command = 0; command <= 8; ++command)
      for (int mode = 0; mode <= 2; ++mode)
        if (chance(4)) PlanningCommands::Held().insert({command, mode});
    PlanningCommands::Owner() = chance(90) ? 0 : 1;
    const bool forced = i == 160 || i == 220;
    if (chance(30) && !forced) {
      // Half the moves aim at a button (the popup's too, once open).
      CInstance* aims[] = {screen.reroll, screen.ban, screen.accept, screen.back,
                           OfrFirst("obj_tutorial_planejamento_confirmar_batalha")};
      CInstance* aim = aims[random() % 5];
      if (aim != nullptr && chance(50)) {
        const double left = OfrGlobal("cam_x").asReal() - OfrGlobal("xMEIO").asReal();
        const double top = OfrGlobal("cam_y").asReal() - OfrGlobal("yMEIO").asReal();
        const double x = (OfrGet(aim, "bbox_left").asReal() + OfrGet(aim, "bbox_right").asReal()) / 2;
        const double y = (OfrGet(aim, "bbox_top").asReal() + OfrGet(aim, "bbox_bottom").asReal()) / 2;
        IO_StepState().mouseX[0] = int((x - left) * 3 / 4);
        IO_StepState().mouseY[0] = int((y - top) * 3 / 4);
      } else {
        IO_StepState().mouseX[0] = int(random() % 1920);
        IO_StepState().mouseY[0] = int(random() % 1080);
      }
    }
    // Confirm on the accept button, then on back to battle with a card
    // slotted, as a player would reach them.
    if (forced) {
      OfrSet(OfrGet(screen.controller, "slot_carta_dia"), "carta_encaixada", QJRValue(OfrScreen::Hand()[0]));
      screen.SetFocus(i == 160 ? 17 : 29);
      PlanningCommands::Held() = {{4, 2}};
      OfrSetGlobal("in_pause_any", false);
    }
    OfrSetGlobal("in_pause_any", chance(8) && !forced);
    // Now and then a card in the day slot, so back to battle opens its popup.
    if (chance(3) && !forced) {
      const QJRValue slot = OfrGet(screen.controller, "slot_carta_dia");
      OfrSet(slot, "carta_encaixada", chance(50) ? QJRValue(OfrScreen::Hand()[0]) : QJRValue(-4.0));
    }
    const int64_t frame = frames[random() % (chance(5) ? 5 : 4)];
    clock->now += frame;
    g_KZL_DeltaTime = frame;
    DoAStep();
    ASSERT_EQ(Current_Room, kOfrRoom);
    const double focus = screen.Focus();
    EXPECT_TRUE(ids.count(int(focus)) > 0 && focus == std::floor(focus)) << focus;
    const double owner = OfrGet(screen.controller, "em_popup_de").asReal();
    const int popups = StartedBundle::InstanceCount("obj_tutorial_planejamento_confirmar_batalha");
    EXPECT_LE(popups, 1);
    if (owner != -4) {
      EXPECT_TRUE(Builtin("instance_exists", {owner}).asBool()) << owner;
    }
    if (popups == 1) {
      EXPECT_EQ(owner, Builtin("instance_find", {double(popupObject), 0.0}).asReal());
    }
    const double sel = OfrScreen::OfferSelection();
    const int n = game_code::Length(OfrScreen::Offer());
    // The accept leaves the last selection behind the emptied offer, and the
    // banners' previous selects the first card of any offer: with nothing
    // offered a selection points at nothing drawn.
    EXPECT_TRUE(n == 0 || sel == -1 || (sel >= 0 && sel < n && sel == std::floor(sel))) << sel << " of " << n;
    const double now = OfrGet(screen.controller, "planejamento_subetapa").asReal();
    EXPECT_GE(now, subStep);
    subStep = now;
    seen.insert(int(focus));
    sawPopup = sawPopup || popups == 1;
  }
  // The run went through both sub-steps and the popup.
  EXPECT_EQ(subStep, 1);
  EXPECT_TRUE(sawPopup);
  EXPECT_TRUE(seen.count(15) > 0 && seen.count(31) > 0);
  OfrSetGlobal("in_pause_any", false);
  Builtin("layer_enable_fx", {"Blur_UI", true});
}

// The window's keys, pointer and left button through the desktop input
// source, as a player gives them.
class OfrPlayer {
 public:
  OfrPlayer() { SDLInputSource_Install(); }
  ~OfrPlayer() {
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    InputState_Reset();
  }
  OfrPlayer(const OfrPlayer&) = delete;
  OfrPlayer& operator=(const OfrPlayer&) = delete;
  static void Key(SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDLInputSource_Main().Take(event);
  }
  // The pointer at a room point of the view from (left, top), 4/3 of a
  // room unit to a window pixel.
  void At(double roomX, double roomY, double left, double top) {
    x_ = int((roomX - left) * 3 / 4);
    y_ = int((roomY - top) * 3 / 4);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x_;
    event.motion.y = y_;
    SDLInputSource_Main().Take(event);
  }
  void Button(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x_;
    event.button.y = y_;
    SDLInputSource_Main().Take(event);
  }

 private:
  OfrClientSize client_;
  int x_ = 0, y_ = 0;
};

// A colour as read back (0xAABBGGRR) against #rrggbb, each channel within
// `slack`.
bool OfrColour(uint32_t pixel, uint32_t rgb, int slack = 0) {
  const int channels[3][2] = {{int(pixel & 0xff), int(rgb >> 16)},
                              {int((pixel >> 8) & 0xff), int((rgb >> 8) & 0xff)},
                              {int((pixel >> 16) & 0xff), int(rgb & 0xff)}};
  for (const auto& c : channels)
    if (std::abs(c[0] - c[1]) > slack) return false;
  return true;
}

// A player's road through the offer: planning entered at turn 3 from the
// battle, on frames of 20 ms. The buttons settle; an offer of five lands in
// its row; right selects its first card, enlarged and drawn last; up goes
// to the reroll button and confirm rerolls; a click accepts; with a card in
// a slot back to battle opens the confirmation, which confirm closes; with
// the slot empty it leaves for the battle.
TEST_F(StartedBundle, PlanningAPlayerRerollsAcceptsAndGoesBackToTheBattle) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  const int start = Current_Room;
  OfrScreen::Clear();
  Builtin("room_goto", {3.0});
  MainLoop_Process();
  ASSERT_EQ(Current_Room, 3) << console.Text();
  OfrSetGlobal("linha_do_tempo_turno_atual", 3.0);
  CallGlobal("planejamento_start");
  MainLoop_Process();
  ASSERT_EQ(Current_Room, kOfrRoom) << console.Text();
  CInstance* controller = OfrFirst("obj_planejamento_controller");
  CInstance* reroll = OfrFirst("obj_planejamento_botao_rerroll");
  CInstance* ban = OfrFirst("obj_planejamento_botao_banir");
  CInstance* back = OfrFirst("obj_planejamento_botao_voltar_a_peleja");
  CInstance* accept = OfrFirst("obj_planejamento_botao_aceitar_cartas_ofertadas");
  CInstance* offer = OfrFirst("obj_planejamento_cartas_ofertadas");
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(accept, nullptr);
  OfrPlayer player;
  // The popup blur is the slowest part of a frame under the sanitizers; the
  // darkening behind a popup is the controller's own drawing.
  Builtin("layer_enable_fx", {"Blur_UI", false});
  const auto step = [](int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock->now += 20000;
      MainLoop_Process();
    }
  };
  const auto press = [&](SDL_Keycode key) {
    OfrPlayer::Key(key, true);
    step();
    OfrPlayer::Key(key, false);
    step();
  };
  const double left = OfrGlobal("cam_x").asReal() - OfrGlobal("xMEIO").asReal();
  const double top = OfrGlobal("cam_y").asReal() - OfrGlobal("yMEIO").asReal();
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 560);
  const auto pixel = [&](double x, double y) { return SurfacePixel(int(x - left), int(y - top)); };
  const auto at = [](CInstance* i, double x, double y) {
    EXPECT_NEAR(OfrGet(i, "x").asReal(), x, 0.01);
    EXPECT_NEAR(OfrGet(i, "y").asReal(), y, 0.01);
  };
  const auto click = [&](double x, double y) {
    player.At(x, y, left, top);
    step();
    player.Button(true);
    step();
    player.Button(false);
    step();
  };
  // The pointer rests on the background, below where the character banners
  // glide in: a banner that comes under a pointer just moved takes the focus.
  player.At(2540, 1960, left, top);
  step(249);
  DrawFrames();  // the frame read below
  step();
  at(reroll, 480, 550);
  at(ban, 830, 550);
  at(accept, 1860, 1790);
  at(back, 7690, 1790);
  EXPECT_PRED3(OfrColour, pixel(1880, 1800), 0x196f3d, 0);
  DropFrames();

  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 5.0}, controller);
  step(50);
  const QJRValue records(OfrGet(offer, "cartas_ofertadas_draw_position")[0]);
  const double xs[] = {200, 495, 790, 1085, 1380};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const QJRValue record(records[i]);
    EXPECT_NEAR(QJRValue(record[1]).asReal(), xs[i], 0.01);
    EXPECT_NEAR(QJRValue(record[2]).asReal(), 950, 0.01);
    EXPECT_NEAR(QJRValue(record[3]).asReal(), 0.4675, 1e-4);
  }

  press(SDLK_RIGHT);
  EXPECT_EQ(OfrGet(controller, "botao_selecionado").asReal(), 15);
  EXPECT_EQ(OfrScreen::OfferSelection(), 0);
  step(48);
  {
    OfrDouble drawn("carta_draw");
    OfrCalls().clear();
    step();
    ASSERT_FALSE(OfrCalls().empty());
    const QJRValue first(OfrScreen::Offer()[0]);
    const std::string last = OfrCalls().back();
    EXPECT_EQ(last.rfind("carta_draw(" + Show(first) + ", ", 0), 0u) << last;
    const QJRValue record(records[0]);
    EXPECT_NEAR(QJRValue(record[1]).asReal(), 140.256, 0.01);
    EXPECT_NEAR(QJRValue(record[2]).asReal(), 865.273, 0.01);
    EXPECT_NEAR(QJRValue(record[3]).asReal(), 0.665, 1e-4);
  }

  DrawFrames();  // the frames read below
  press(SDLK_UP);
  EXPECT_EQ(OfrGet(controller, "botao_selecionado").asReal(), 18);
  EXPECT_EQ(OfrScreen::OfferSelection(), -1);
  EXPECT_PRED3(OfrColour, pixel(475, 620), 0xe59840, 0);
  DropFrames();
  std::vector<double> five;
  for (int i = 0; i < 5; ++i) five.push_back(QJRValue(OfrScreen::Offer()[i]).asReal());
  press(SDLK_SPACE);
  EXPECT_EQ(CallGlobal("rerolls_disponiveis", {0.0}).asReal(), 0);
  for (double card : five) EXPECT_FALSE(Builtin("instance_exists", {card}).asBool());
  ASSERT_EQ(game_code::Length(OfrScreen::Offer()), 1);
  const QJRValue offered(OfrScreen::Offer()[0]);

  click(2000, 1865);
  EXPECT_EQ(OfrGet(controller, "planejamento_subetapa").asReal(), 1);
  EXPECT_EQ(Show(OfrScreen::Hand()), "[" + Show(offered) + "]");
  EXPECT_EQ(game_code::Length(OfrScreen::Offer()), 0);
  // The accept gave the hand the focus at its first card, but the release
  // was mouse use, and the hand's hover, which no consumed step stops, found
  // no card under the pointer in the same frame: nobody has the focus.
  EXPECT_EQ(OfrGet(controller, "botao_selecionado").asReal(), 0);
  EXPECT_EQ(QJRValue(OfrGlobal("cartas_em_maos_selecionada")[0]).asReal(), -1);
  player.At(2500, 1500, left, top);
  step(250);
  at(accept, 7690, 1790);
  EXPECT_NEAR(OfrGet(reroll, "y").asReal(), -250, 0.01);
  EXPECT_NEAR(OfrGet(ban, "y").asReal(), -250, 0.01);
  at(back, 1860, 1790);

  const QJRValue daySlot = OfrGet(controller, "slot_carta_dia");
  OfrSet(daySlot, "carta_encaixada", offered);
  click(2000, 1865);
  CInstance* popup = OfrFirst("obj_tutorial_planejamento_confirmar_batalha");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(OfrGet(controller, "em_popup_de").asReal(), popup->i_id);
  step();
  EXPECT_EQ(OfrGet(controller, "botao_selecionado").asReal(), 0);
  EXPECT_EQ(Current_Room, kOfrRoom);
  player.At(2500, 300 + top, left, top);
  step(99);
  DrawFrames();  // the frame read below
  step();
  EXPECT_EQ(OfrGet(controller, "botao_selecionado").asReal(), 31);
  EXPECT_PRED3(OfrColour, pixel(2450, 1200), 0xefebe9, 0);
  EXPECT_PRED3(OfrColour, pixel(2329, 1504), 0xe59840, 0);
  EXPECT_PRED3(OfrColour, pixel(100, 700), 0x32201d, 2);
  DropFrames();
  press(SDLK_SPACE);
  EXPECT_EQ(OfrGet(controller, "botao_selecionado").asReal(), 24);
  EXPECT_EQ(OfrGet(controller, "em_popup_de").asReal(), -4);
  EXPECT_EQ(StartedBundle::InstanceCount("obj_tutorial_planejamento_confirmar_batalha"), 0);

  Builtin("layer_enable_fx", {"Blur_UI", true});
  OfrSet(daySlot, "carta_encaixada", -4.0);
  player.At(2000, 1865, left, top);
  step();
  player.Button(true);
  step();
  player.Button(false);
  step();
  step();
  EXPECT_EQ(Current_Room, 3) << console.Text();

  Builtin("instance_destroy", {kOfrCardObject});
  CallGlobal("rerolls_reset");
  for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
    OfrSetGlobal(list, Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
  OfrSetGlobal("linha_do_tempo_turno_atual", 0.0);
  Builtin("room_goto", {double(start)});
  MainLoop_Process();
}

}  // namespace
