// The planning screen's card slots in the started bundle: the three real
// slots and the kinds object the controller makes on entering the planning
// room, the selectable kinds as the slots fill, the slots' focus and confirm
// under scripted input, a card's activation by kind, the activation button's
// play and drawing, and a play from a seeded hand clicked through.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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
#include "Platform/Timing.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/PlanningCommands.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_planejamento_ativar_carta_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_ativar_cartas_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(CInstance*, CInstance*);

namespace {

using namespace game_bundle_test;

constexpr double kPlanCardObject = 51;
constexpr int kPlanRoom = 6, kPlanBattleRoom = 3;
constexpr double kPlanCamX = 1280, kPlanCamY = 1280;

double PlanObject(const char* name) { return Object_Find(name); }
CInstance* PlanFirst(const char* object) {
  return CInstance::Find(Builtin("instance_find", {PlanObject(object), 0.0}).asInt32());
}
QJRValue PlanId(CInstance* instance) { return QJRValue(double(instance->i_id)); }
QJRValue PlanGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
QJRValue PlanGet(CInstance* instance, const char* name) { return PlanGet(PlanId(instance), name); }
void PlanSet(const RValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
void PlanSet(CInstance* instance, const char* name, const QJRValue& value) {
  PlanSet(PlanId(instance), name, value);
}
void PlanSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
QJRValue PlanArray(std::initializer_list<QJRValue> values) {
  QJRValue array = Builtin("array_create", {0.0});
  int i = 0;
  for (const QJRValue& value : values) QJArraySet(array, i++, value);
  return array;
}

// A value as the calls are recorded: texts quoted, numbers shortest.
std::string Shown(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_STRING: {
      const char* text = RValue_StringText(&value);
      return std::string("\"") + (text != nullptr ? text : "") + "\"";
    }
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_BOOL:
      return QJRValue(value).asBool() ? "true" : "false";
    case VALUE_ARRAY: {
      std::string text = "[";
      for (int i = 0; i < value.pRefArray->m_length; ++i)
        text += (i > 0 ? ", " : "") + Shown(value.pRefArray->m_Array[i]);
      return text + "]";
    }
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "%.10g", QJRValue(value).asReal());
      return text;
    }
  }
}

// Recording doubles of global functions: each records its calls as
// "name(a, b)" into one shared list, in order, and answers a number.
struct PlanSpySlot {
  std::string name;
  double answer = 0;
  std::function<void()> onCall;
  bool used = false;
};
std::vector<std::string>& PlanCalls() {
  static std::vector<std::string> calls;
  return calls;
}
PlanSpySlot* PlanSpySlots() {
  static PlanSpySlot slots[12];
  return slots;
}
template <int N>
RValue& PlanSpyRecord(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  PlanSpySlot& slot = PlanSpySlots()[N];
  std::string call = slot.name + "(";
  for (int i = 0; i < argc; ++i) call += (i > 0 ? ", " : "") + Shown(*args[i]);
  PlanCalls().push_back(call + ")");
  if (slot.onCall) slot.onCall();
  return game_code::Return(result, QJRValue(slot.answer));
}
template <int... N>
constexpr PFUNC_QJC kPlanSpyFunctions[] = {PlanSpyRecord<N>...};
constexpr PFUNC_QJC const* PlanSpyTable() { return kPlanSpyFunctions<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11>; }

class PlanSpy {
 public:
  PlanSpy(const char* name, double answer = 0, std::function<void()> onCall = nullptr)
      : name_(name), original_(QJMemberGet(g_pGlobal, QJMemberName(name).Id())) {
    while (PlanSpySlots()[slot_].used) ++slot_;
    PlanSpySlot& slot = PlanSpySlots()[slot_];
    slot.used = true;
    slot.name = name;
    slot.answer = answer;
    slot.onCall = std::move(onCall);
    QJRValue recorder;
    QJSetScriptRef(&recorder, PlanSpyTable()[slot_], nullptr);
    PlanSetGlobal(name, recorder);
  }
  ~PlanSpy() {
    PlanSetGlobal(name_, original_);
    PlanSpySlots()[slot_] = PlanSpySlot{};
  }
  PlanSpy(const PlanSpy&) = delete;
  PlanSpy& operator=(const PlanSpy&) = delete;
  void Answer(double answer) { PlanSpySlots()[slot_].answer = answer; }

 private:
  const char* name_;
  QJRValue original_;
  int slot_ = 0;
};

// The planning room entered as the planning phase enters it (player 0
// acting), from the battle room when asked; at the end the cards and the
// persistent controller end, the hands are emptied and the room the test
// began in is entered again.
class PlanningScreen {
 public:
  explicit PlanningScreen(bool fromBattle = false) : start_(Current_Room) {
    InputState_Reset();
    if (fromBattle) {
      Builtin("room_goto", {double(kPlanBattleRoom)});
      MainLoop_Process();
    }
    PlanSetGlobal("in_planejamento", true);
    PlanSetGlobal("player_interacted", 0.0);
    if (!fromBattle) Enter();
  }
  void Enter() {
    camBefore[0] = QJMemberGet(g_pGlobal, QJMemberName("cam_x").Id()).asReal();
    camBefore[1] = QJMemberGet(g_pGlobal, QJMemberName("cam_y").Id()).asReal();
    Builtin("room_goto", {double(kPlanRoom)});
    MainLoop_Process();
    DismissPlanningTutorial();
    controller = PlanFirst("obj_planejamento_controller");
    hand = PlanFirst("obj_planejamento_mao_cartas");
    button = PlanFirst("obj_planejamento_botao_ativar_cartas");
    kinds = PlanFirst("obj_planejamento_gerir_cartas_selecionadas");
    if (controller == nullptr) return;
    for (int i = 0; i < 3; ++i) {
      static const char* const kFields[] = {"slot_carta_dia", "slot_carta_noite", "slot_carta_especial"};
      slots[i] = CInstance::Find(PlanGet(controller, kFields[i]).asInt32());
    }
  }
  ~PlanningScreen() {
    Builtin("instance_destroy", {kPlanCardObject});
    Builtin("instance_destroy", {PlanObject("obj_planejamento_controller")});
    CallGlobal("rerolls_reset");
    for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
      PlanSetGlobal(list, Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    PlanSetGlobal("in_planejamento", false);
    PlanSetGlobal("ui_clicou_nesse_step", false);
    PlanSetGlobal("is_mobile_device", false);
    Builtin("room_goto", {double(start_)});
    MainLoop_Process();
    InputState_Reset();
  }
  PlanningScreen(const PlanningScreen&) = delete;
  PlanningScreen& operator=(const PlanningScreen&) = delete;

  // A card of the kind at the price (the same on every turn), for player 0.
  static QJRValue Card(double kind, double price = 10) {
    const QJRValue card = Builtin("instance_create_depth", {0.0, 0.0, 0.0, kPlanCardObject});
    PlanSet(card, "tipo_de_carta", kind);
    PlanSet(card, "preco_base", price);
    PlanSet(card, "mult_preco_por_ciclo", 0.0);
    PlanSet(card, "player_n", 0.0);
    PlanSet(card, "arma_id", "AR003");
    PlanSet(card, "item_id", "IT003");
    PlanSet(card, "modificador_id", "MO003");
    PlanSet(card, "efeito_temp_id", "ET003");
    return card;
  }
  // A card of the table's row, made as the game makes it, for player 0.
  QJRValue TableCard(const char* id) { return CallGlobal("carta_criar_instancia", {id, 0.0}, controller); }
  // The card into slot i (0 day, 1 night, 2 special), listed as the hand's
  // drop lists it.
  void Slot(int i, const QJRValue& card) {
    PlanSet(slots[i], "carta_encaixada", card);
    QJRValue slotted = QJRValue(PlanGet(hand, "cartas_encaixadas")[0]);
    Builtin("array_push", {slotted, card});
  }
  std::string Slotted() { return Shown(QJRValue(PlanGet(hand, "cartas_encaixadas")[0])); }
  double Focus() { return PlanGet(controller, "botao_selecionado").asReal(); }
  void SetFocus(double focus) { PlanSet(controller, "botao_selecionado", focus); }
  static void SetPoints(double points) {
    QJRValue all = QJMemberGet(g_pGlobal, QJMemberName("pontos_de_bencao").Id());
    QJArraySet(all, 0, QJRValue(points));
  }
  static double Points() {
    return QJRValue(QJMemberGet(g_pGlobal, QJMemberName("pontos_de_bencao").Id())[0]).asReal();
  }

  CInstance* controller = nullptr;
  CInstance* hand = nullptr;
  CInstance* button = nullptr;
  CInstance* kinds = nullptr;
  CInstance* slots[3] = {};
  double camBefore[2] = {};

 private:
  int start_;
};

// The four backpack queries answering the free slots given (weapons,
// items, good modifiers, bad modifiers).
struct PlanFreeSlots {
  explicit PlanFreeSlots(double weapons = 1, double items = 1, double good = 1, double bad = 1)
      : weapons_("mochila_get_n_armas_slots", weapons),
        items_("mochila_get_n_itens_slots", items),
        good_("mochila_get_n_mod_bons_slots", good),
        bad_("mochila_get_n_mod_ruins_slots", bad) {}
  PlanSpy weapons_, items_, good_, bad_;
};

// The calls of the list that are not backpack queries.
std::vector<std::string> PlanActions() {
  std::vector<std::string> actions;
  for (const std::string& call : PlanCalls())
    if (call.rfind("mochila_get_", 0) != 0) actions.push_back(call);
  return actions;
}

}  // namespace

namespace {

// Entering the planning room: the controller's three slots on their layer
// with their ids, parent and empty card, their snap geometry from the
// placed camera, the kinds object holding the same slots, the button hidden.
TEST_F(StartedBundle, PlanningSlotsAreMadeWithTheirRolesAndGeometry) {
  runner_test::ConsoleCapture console;
  PlanningScreen screen;
  ASSERT_EQ(Current_Room, kPlanRoom) << console.Text();
  ASSERT_NE(screen.controller, nullptr);
  ASSERT_NE(screen.kinds, nullptr);
  // The slots are placed from the camera as their Create finds it: the
  // room's camera takes its place after them.
  const double createX = screen.camBefore[0], createY = screen.camBefore[1];
  ASSERT_NE(screen.button, nullptr);
  EXPECT_EQ(Global("cam_x").asReal(), kPlanCamX);
  EXPECT_EQ(Global("cam_y").asReal(), kPlanCamY);
  const double layer = Builtin("layer_get_id", {"UI_Entalhes"}).asReal();
  const double expectedX[3] = {createX - 1060, createX - 395, createX - 395};
  const double expectedY[3] = {createY - 663 + 2560, createY - 663 + 2560, createY - 663 + 5120};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CInstance* slot = screen.slots[i];
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(PlanGet(slot, "botao_id").asReal(), 21 + i);
    EXPECT_EQ(PlanGet(slot, "pai").asReal(), screen.controller->i_id);
    EXPECT_EQ(PlanGet(slot, "carta_encaixada").asReal(), -4);
    EXPECT_EQ(PlanGet(slot, "meu_slot_real").asReal(), -4);
    EXPECT_EQ(PlanGet(slot, "layer").asReal(), layer);
    const double x = PlanGet(slot, "x").asReal(), y = PlanGet(slot, "y").asReal();
    EXPECT_EQ(x, expectedX[i]);
    EXPECT_EQ(y, expectedY[i]);
    const struct {
      const char* method;
      double value;
    } geometry[] = {{"x_meio", x + 410}, {"y_meio", y + 490}, {"x_encaixe", x + 220}, {"y_encaixe", y + 255}};
    for (const auto& g : geometry) {
      QJRValue method = PlanGet(slot, g.method), answer;
      QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), answer, 0, &method, nullptr);
      EXPECT_EQ(answer.asReal(), g.value) << g.method;
    }
    EXPECT_EQ(PlanGet(screen.kinds, i == 0   ? "slot_carta_dia"
                                    : i == 1 ? "slot_carta_noite"
                                             : "slot_carta_especial")
                  .asReal(),
              slot->i_id);
  }
  // The day and night slots mark their period; the special slot nothing.
  EXPECT_EQ(Shown(PlanGet(screen.slots[0], "spr_identifica_turno")), "[680, 681]");
  EXPECT_EQ(Shown(PlanGet(screen.slots[1], "spr_identifica_turno")), "[678, 679]");
  EXPECT_EQ(Shown(PlanGet(screen.slots[2], "spr_identifica_turno")), "[-1, -1]");
  EXPECT_EQ(Shown(PlanGet(screen.slots[2], "spr_identifica_slot_personagem")), "[-1, -1]");
  // The snap radius is smaller on a mobile device.
  for (const bool mobile : {false, true}) {
    PlanSetGlobal("is_mobile_device", mobile);
    QJRValue method = PlanGet(screen.slots[0], "raio"), answer;
    QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), answer, 0, &method, nullptr);
    EXPECT_EQ(answer.asReal(), mobile ? 150 : 250);
  }
  // The two-step popup after the slots, closed, with its three proxies
  // and its back button on its layer.
  CInstance* popup = PlanFirst("obj_planejamento_selecionar_carta_em_duas_etapas");
  ASSERT_NE(popup, nullptr);
  const double popupLayer = Builtin("layer_get_id", {"UI_Plano_2"}).asReal();
  EXPECT_EQ(PlanGet(popup, "layer").asReal(), popupLayer);
  EXPECT_EQ(PlanGet(popup, "carta_pre_selecionada").asReal(), -4);
  EXPECT_FALSE(PlanGet(popup, "estou_grande").asBool());
  EXPECT_EQ(PlanGet(popup, "borda").asReal(), 0);
  const char* const proxyFields[] = {"slot_popup_carta_dia", "slot_popup_carta_noite",
                                     "slot_popup_carta_especial"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(proxyFields[i]);
    const QJRValue proxy = PlanGet(popup, proxyFields[i]);
    EXPECT_EQ(PlanGet(proxy, "botao_id").asReal(), 25 + i);
    EXPECT_EQ(PlanGet(proxy, "pai").asReal(), popup->i_id);
    EXPECT_EQ(PlanGet(proxy, "meu_slot_real").asReal(), screen.slots[i]->i_id);
    EXPECT_EQ(PlanGet(proxy, "layer").asReal(), popupLayer);
  }
  CInstance* back = PlanFirst("obj_planejamento_botao_sel_carta_duas_etapas_voltar");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PlanGet(back, "pai").asReal(), popup->i_id);
  EXPECT_EQ(
      Builtin("instance_number", {PlanObject("obj_planejamento_selecionar_carta_em_duas_etapas")}).asReal(),
      1);
  EXPECT_FALSE(PlanGet(screen.button, "aparecer").asBool());
  EXPECT_EQ(PlanGet(screen.button, "botao_id").asReal(), 24);
  EXPECT_EQ(Shown(PlanGet(screen.hand, "cartas_encaixadas")), "[[], [], [], []]");
  EXPECT_EQ(PlanGet(screen.hand, "carta_selecionada_is_dragging").asReal(), 0);
}

// The kinds that may be picked follow the slots one step later: every kind
// while the offer is shown, the other side's kinds beside one day or night
// card, none once a play is slotted.
TEST_F(StartedBundle, PlanningSelectableKindsFollowTheSlotsOneStepLater) {
  PlanningScreen screen;
  ASSERT_NE(screen.kinds, nullptr);
  // A fresh kinds object answers false before its first Step.
  QJRValue probe[9];
  for (int k = 0; k < 9; ++k) probe[k] = PlanningScreen::Card(k);
  {
    const QJRValue fresh =
        Builtin("instance_create_layer",
                {0.0, 0.0, "UI_Entalhes", PlanObject("obj_planejamento_gerir_cartas_selecionadas")});
    QJRValue method = PlanGet(fresh, "check_carta_pode_selecionar"), answer;
    RValue* arguments[] = {&probe[8]};
    QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), answer, 1, &method, arguments);
    EXPECT_FALSE(answer.asBool());
    Builtin("instance_destroy", {fresh});
  }
  const auto allowed = [&] {
    std::string kinds;
    for (int k = 0; k < 9; ++k) {
      QJRValue method = PlanGet(screen.kinds, "check_carta_pode_selecionar"), answer;
      RValue* arguments[] = {&probe[k]};
      QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), answer, 1, &method, arguments);
      if (answer.asBool()) kinds += std::to_string(k);
    }
    return kinds;
  };
  constexpr double kEmpty = -1;
  const struct {
    double subStep, day, night, special;
    const char* kinds;
  } cases[] = {
      {0, 0, 5, 8, "012345678"},     {1, kEmpty, kEmpty, kEmpty, "012345678"},
      {1, kEmpty, kEmpty, 8, ""},    {1, 3, kEmpty, kEmpty, "567"},
      {1, 3, kEmpty, 8, ""},         {1, 6, kEmpty, kEmpty, "01234"},
      {1, kEmpty, 0, kEmpty, "567"}, {1, kEmpty, 7, kEmpty, "01234"},
      {1, 2, 5, kEmpty, ""},         {1, 8, kEmpty, kEmpty, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subStep << " " << c.day << " " << c.night << " " << c.special);
    PlanSet(screen.controller, "planejamento_subetapa", c.subStep);
    const double held[3] = {c.day, c.night, c.special};
    std::vector<QJRValue> cards;
    for (int i = 0; i < 3; ++i) {
      QJRValue card = held[i] == kEmpty ? QJRValue(-4.0) : PlanningScreen::Card(held[i]);
      PlanSet(screen.slots[i], "carta_encaixada", card);
    }
    kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0(screen.kinds, screen.kinds);
    EXPECT_EQ(allowed(), c.kinds);
  }
  // A change shows at the next Step, not before.
  for (CInstance* slot : screen.slots) PlanSet(slot, "carta_encaixada", -4.0);
  PlanSet(screen.controller, "planejamento_subetapa", 1.0);
  kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0(screen.kinds, screen.kinds);
  ASSERT_EQ(allowed(), "012345678");
  PlanSet(screen.slots[0], "carta_encaixada", probe[0]);
  EXPECT_EQ(allowed(), "012345678");
  kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0(screen.kinds, screen.kinds);
  EXPECT_EQ(allowed(), "567");
}

}  // namespace

namespace {

// The two-step popup the controller made on entering, and the three proxies
// its Create made, each standing for the real slot of its role.
struct PlanPopup {
  explicit PlanPopup(PlanningScreen& screen) {
    popup = PlanFirst("obj_planejamento_selecionar_carta_em_duas_etapas");
    if (popup == nullptr) {
      ADD_FAILURE() << "no popup";
      return;
    }
    static const char* const kFields[] = {"slot_popup_carta_dia", "slot_popup_carta_noite",
                                          "slot_popup_carta_especial"};
    for (int i = 0; i < 3; ++i) {
      proxies[i] = CInstance::Find(PlanGet(popup, kFields[i]).asInt32());
      EXPECT_EQ(PlanGet(proxies[i], "meu_slot_real").asReal(), screen.slots[i]->i_id);
    }
  }
  ~PlanPopup() {
    PlanSet(popup, "estou_grande", false);
    PlanSet(popup, "carta_pre_selecionada", -4.0);
  }
  PlanPopup(const PlanPopup&) = delete;
  PlanPopup& operator=(const PlanPopup&) = delete;
  CInstance* popup = nullptr;
  CInstance* proxies[3] = {};
};

// The window's client area as the desktop shell reports it, which the
// mouse's room position is worked out from.
class PlanClientSize {
 public:
  PlanClientSize() : width_(g_ClientWidth), height_(g_ClientHeight) {
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
  }
  ~PlanClientSize() {
    g_ClientWidth = width_;
    g_ClientHeight = height_;
  }
  PlanClientSize(const PlanClientSize&) = delete;
  PlanClientSize& operator=(const PlanClientSize&) = delete;

 private:
  int width_, height_;
};

// Player 0's selection in the visible hand (-1: none).
QJRValue PlanHandSelections() {
  return QJMemberGet(g_pGlobal, QJMemberName("cartas_em_maos_selecionada").Id());
}
double PlanHandSelection() { return QJRValue(PlanHandSelections()[0]).asReal(); }
void PlanSetHandSelection(double selection) { QJArraySet(PlanHandSelections(), 0, QJRValue(selection)); }

// The mouse at a room point of the placed view (2560 x 1440 from y 560 over
// the 1920 x 1080 window: a window pixel is 4/3 of a room unit).
void PlanMouseAt(int windowX, int windowY) {
  IO_StepState().mouseX[0] = windowX;
  IO_StepState().mouseY[0] = windowY;
}

// A slot's Step under scripted input: the mouse's place and owner, whether
// the controller saw it move, the hand's drag, the commands held and the
// focus before; the focus after and whether the step's input was taken.
TEST_F(StartedBundle, PlanningSlotsTakeAndMoveTheFocusByMouseAndCommands) {
  PlanningScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanPopup popup(screen);
  PlanningCommands commands(/*anyonesClick=*/true);
  PlanClientSize client;
  PlanSet(screen.controller, "planejamento_subetapa", 1.0);
  // A hand of one night card, which the empty slots let be picked: down
  // from a real slot selects it.
  PlanSetGlobal("cartas_em_maos", PlanArray({PlanArray({PlanningScreen::Card(5)}), PlanArray({}),
                                             PlanArray({}), PlanArray({})}));
  kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0(screen.kinds, screen.kinds);
  // Every slot under test stands at (220, 860): its box reaches 650 right
  // and 950 down.
  CInstance* byId[28] = {};
  for (int i = 0; i < 3; ++i) {
    byId[21 + i] = screen.slots[i];
    byId[25 + i] = popup.proxies[i];
  }
  for (CInstance* slot : {screen.slots[0], screen.slots[1], screen.slots[2], popup.proxies[0],
                          popup.proxies[1], popup.proxies[2]}) {
    PlanSet(slot, "x", 220.0);
    PlanSet(slot, "y", 860.0);
  }
  ASSERT_EQ(PlanGet(screen.slots[0], "bbox_left").asReal(), 220);
  ASSERT_EQ(PlanGet(screen.slots[0], "bbox_top").asReal(), 860);
  ASSERT_GT(PlanGet(screen.slots[0], "bbox_right").asReal(), 600);
  enum Mouse { kInside, kOnLeftEdge, kOnTopEdge, kOutside };
  const std::pair<int, int> windowOf[] = {{300, 450}, {165, 450}, {300, 225}, {1500, 450}};
  const std::pair<int, int> roomOf[] = {{400, 1160}, {220, 1160}, {400, 860}, {2000, 1160}};
  using Held = std::vector<std::pair<int, int>>;
  const Held none, right{{1, 1}}, next{{7, 1}}, left{{0, 1}}, up{{2, 1}}, previous{{8, 1}}, down{{3, 1}},
      confirm{{4, 1}}, release{{5, 2}};
  const struct {
    const char* what;
    int slot;
    double focusBefore;
    Mouse mouse;
    int owner;
    bool moved;
    double dragging;
    Held held;
    double focusAfter;
    bool taken;
  } cases[] = {
      {"hover takes the focus", 21, 0, kInside, 0, true, 0, none, 21, true},
      {"a proxy too", 26, 0, kInside, 0, true, 0, none, 26, true},
      {"the left edge is outside", 21, 21, kOnLeftEdge, 0, true, 0, none, 0, true},
      {"the top edge is outside", 22, 0, kOnTopEdge, 0, true, 0, none, 0, false},
      {"another player's mouse", 21, 0, kInside, 1, true, 0, none, 0, false},
      {"another player's mouse leaving", 21, 21, kOutside, 1, true, 0, none, 21, false},
      {"no focus during a drag", 21, 0, kInside, 0, true, 2, none, 0, false},
      {"a pressed card too", 21, 0, kInside, 0, true, 1, none, 0, false},
      {"leaving during a drag", 21, 21, kOutside, 0, true, 2, none, 0, true},
      {"a still mouse leaves the focus", 21, 21, kOutside, 0, false, 0, none, 21, false},
      {"day, right", 21, 21, kOutside, 0, false, 0, right, 22, true},
      {"night, next", 22, 22, kOutside, 0, false, 0, next, 1, true},
      {"special, right", 23, 23, kOutside, 0, false, 0, right, 1, true},
      {"day, left", 21, 21, kOutside, 0, false, 0, left, 0, true},
      {"night, left", 22, 22, kOutside, 0, false, 0, left, 21, true},
      {"night, up", 22, 22, kOutside, 0, false, 0, up, 21, true},
      {"special, previous", 23, 23, kOutside, 0, false, 0, previous, 0, true},
      {"day, down", 21, 21, kOutside, 0, false, 0, down, 13, true},
      {"special, down", 23, 23, kOutside, 0, false, 0, down, 13, true},
      {"day proxy, right", 25, 25, kOutside, 0, false, 0, right, 26, true},
      {"day proxy, left", 25, 25, kOutside, 0, false, 0, left, 28, true},
      {"day proxy, down", 25, 25, kOutside, 0, false, 0, down, 28, true},
      {"night proxy, next", 26, 26, kOutside, 0, false, 0, next, 28, true},
      {"night proxy, left", 26, 26, kOutside, 0, false, 0, left, 25, true},
      {"night proxy, previous", 26, 26, kOutside, 0, false, 0, previous, 25, true},
      {"night proxy, up", 26, 26, kOutside, 0, false, 0, up, 28, true},
      {"special proxy, right", 27, 27, kOutside, 0, false, 0, right, 28, true},
      {"special proxy, up", 27, 27, kOutside, 0, false, 0, up, 28, true},
      {"confirm on the empty day slot", 21, 21, kOutside, 0, false, 0, confirm, 21, true},
      {"release on the empty night slot", 22, 22, kOutside, 0, false, 0, release, 22, true},
      {"commands on another's focus", 21, 22, kOutside, 0, false, 0, right, 22, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlanningCommands::Held().clear();
    for (const auto& pair : c.held) PlanningCommands::Held().insert(pair);
    PlanningCommands::Owner() = c.owner;
    PlanMouseAt(windowOf[c.mouse].first, windowOf[c.mouse].second);
    ASSERT_EQ(QJBuiltinVariable("mouse_x").Get(AsInstance(g_pGlobal)).asReal(), roomOf[c.mouse].first);
    ASSERT_EQ(QJBuiltinVariable("mouse_y").Get(AsInstance(g_pGlobal)).asReal(), roomOf[c.mouse].second);
    PlanSet(screen.controller, "mouse_moveu", c.moved);
    PlanSet(screen.hand, "carta_selecionada_is_dragging", c.dragging);
    screen.SetFocus(c.focusBefore);
    PlanSetHandSelection(-1);
    PlanSetGlobal("ui_clicou_nesse_step", false);
    kzl_Object_obj_planejamento_ativar_carta_Step_0(byId[c.slot], byId[c.slot]);
    EXPECT_EQ(screen.Focus(), c.focusAfter);
    EXPECT_EQ(Global("ui_clicou_nesse_step").asBool(), c.taken);
    EXPECT_EQ(PlanGet(screen.slots[0], "carta_encaixada").asReal(), -4);
    // Only a move into the hand selects a card there.
    EXPECT_EQ(PlanHandSelection(), c.focusAfter == 13 ? 0 : -1);
  }
  // With nothing in the hand to pick, down from a real slot goes through
  // the hand on to the button back to the battle.
  PlanSetGlobal("cartas_em_maos", Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
  for (const int slot : {21, 23}) {
    SCOPED_TRACE(testing::Message() << slot << ", down, an empty hand");
    PlanningCommands::Held() = {{3, 1}};
    PlanSet(screen.controller, "mouse_moveu", false);
    screen.SetFocus(slot);
    PlanSetGlobal("ui_clicou_nesse_step", false);
    kzl_Object_obj_planejamento_ativar_carta_Step_0(byId[slot], byId[slot]);
    EXPECT_EQ(screen.Focus(), 29);
    EXPECT_EQ(PlanHandSelection(), -1);
    EXPECT_TRUE(Global("ui_clicou_nesse_step").asBool());
  }
  // Input already taken, a pause, or a popup the slot does not belong to:
  // the slot does nothing at all.
  PlanningCommands::Held() = {{1, 1}};
  PlanSet(screen.hand, "carta_selecionada_is_dragging", 0.0);
  const struct {
    const char* what;
    int slot;
    bool taken, paused;
    double popupOwner;
  } still[] = {{"taken", 21, true, false, -4},
               {"paused", 21, false, true, -4},
               {"the popup blocks a real slot", 21, false, false, double(popup.popup->i_id)},
               {"another's popup blocks a proxy", 25, false, false, double(screen.button->i_id)}};
  for (const auto& c : still) {
    SCOPED_TRACE(c.what);
    screen.SetFocus(c.slot);
    PlanSetGlobal("ui_clicou_nesse_step", c.taken);
    PlanSetGlobal("in_pause_any", c.paused);
    PlanSet(screen.controller, "em_popup_de", c.popupOwner);
    kzl_Object_obj_planejamento_ativar_carta_Step_0(byId[c.slot], byId[c.slot]);
    EXPECT_EQ(screen.Focus(), c.slot);
    EXPECT_EQ(Global("ui_clicou_nesse_step").asBool(), c.taken);
  }
  PlanSetGlobal("in_pause_any", false);
  // The popup's own proxies act while it is open.
  PlanSet(screen.controller, "em_popup_de", PlanId(popup.popup));
  screen.SetFocus(25);
  PlanSetGlobal("ui_clicou_nesse_step", false);
  kzl_Object_obj_planejamento_ativar_carta_Step_0(byId[25], byId[25]);
  EXPECT_EQ(screen.Focus(), 26);
  PlanSet(screen.controller, "em_popup_de", -4.0);
  InputState_Reset();
}

// A proxy's confirm puts the popup's card into its real slot, giving the
// card there back to the hand, closes the popup, and one step later gives
// the hand the focus; with the popup's card enlarged it hands the input
// back. A confirm on a real slot gives its card back.
TEST_F(StartedBundle, PlanningProxiesPlaceThePopupsCardAndRealSlotsGiveItBack) {
  PlanningScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanPopup popup(screen);
  PlanningCommands commands(/*anyonesClick=*/true);
  PlanSet(screen.controller, "planejamento_subetapa", 1.0);
  // A (an item) and B (a good modifier) are day cards of the hand, C (an
  // item loss) a night card: rows of the card table, as the hand draws them
  // in the frame below.
  const QJRValue a = screen.TableCard("CA007"), b = screen.TableCard("CA003"), c = screen.TableCard("CA054");
  PlanSetGlobal("cartas_em_maos",
                PlanArray({PlanArray({a, b, c}), PlanArray({}), PlanArray({}), PlanArray({})}));
  screen.Slot(0, a);
  PlanSet(popup.popup, "carta_pre_selecionada", b);
  PlanSet(screen.controller, "em_popup_de", PlanId(popup.popup));
  PlanSet(screen.controller, "mouse_moveu", false);

  // Enlarged: the confirm is handed back and nothing moves.
  PlanSet(popup.popup, "estou_grande", true);
  PlanningCommands::Held() = {{4, 1}};
  screen.SetFocus(25);
  PlanSetGlobal("ui_clicou_nesse_step", false);
  kzl_Object_obj_planejamento_ativar_carta_Step_0(popup.proxies[0], popup.proxies[0]);
  EXPECT_FALSE(Global("ui_clicou_nesse_step").asBool());
  EXPECT_EQ(PlanGet(screen.slots[0], "carta_encaixada").asReal(), a.asReal());
  EXPECT_EQ(screen.Slotted(), Shown(PlanArray({a})));
  EXPECT_EQ(screen.Focus(), 25);

  PlanSet(popup.popup, "estou_grande", false);
  kzl_Object_obj_planejamento_ativar_carta_Step_0(popup.proxies[0], popup.proxies[0]);
  EXPECT_TRUE(Global("ui_clicou_nesse_step").asBool());
  EXPECT_EQ(PlanGet(screen.slots[0], "carta_encaixada").asReal(), b.asReal());
  EXPECT_EQ(screen.Slotted(), Shown(PlanArray({b})));
  EXPECT_EQ(screen.Focus(), 0);
  EXPECT_EQ(PlanGet(screen.controller, "em_popup_de").asReal(), -4);
  EXPECT_EQ(PlanGet(popup.popup, "carta_pre_selecionada").asReal(), -4);
  // One step later the hand has the focus, on its first card that may
  // still be picked: with B in the day slot, not A but the night card C.
  kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0(screen.kinds, screen.kinds);
  InputState_Reset();
  PlanningCommands::Held().clear();
  // The pointer stands where the controller last saw it (its Create saw
  // the room's position before the room's camera took its place).
  PlanSet(screen.controller, "mouse_x_prev", QJBuiltinVariable("mouse_x").Get(AsInstance(g_pGlobal)));
  PlanSet(screen.controller, "mouse_y_prev", QJBuiltinVariable("mouse_y").Get(AsInstance(g_pGlobal)));
  MainLoop_Process();
  EXPECT_EQ(screen.Focus(), 13);
  EXPECT_EQ(PlanHandSelection(), 1);

  // Confirm on the real slot: B back in the hand, the slot empty.
  PlanningCommands::Held() = {{5, 2}};
  screen.SetFocus(21);
  PlanSetGlobal("ui_clicou_nesse_step", false);
  kzl_Object_obj_planejamento_ativar_carta_Step_0(screen.slots[0], screen.slots[0]);
  EXPECT_EQ(PlanGet(screen.slots[0], "carta_encaixada").asReal(), -4);
  EXPECT_EQ(screen.Slotted(), "[]");
  // While the offer is shown, giving back changes nothing.
  screen.Slot(1, a);
  PlanSet(screen.controller, "planejamento_subetapa", 0.0);
  QJRValue method = PlanGet(screen.slots[1], "acao_do_botao_planejamento_desselecionar_carta"), ignored;
  QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), ignored, 0, &method, nullptr);
  EXPECT_EQ(PlanGet(screen.slots[1], "carta_encaixada").asReal(), a.asReal());
  EXPECT_EQ(screen.Slotted(), Shown(PlanArray({a})));
}

}  // namespace

namespace {

QJRValue PlanCallMethod(const RValue& target, const char* name,
                        std::initializer_list<QJRValue> arguments = {}) {
  QJRValue method = PlanGet(target, name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue answer;
  QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), answer, int(pointers.size()), &method,
                   pointers.data());
  return answer;
}

// A card's activation by kind, with the equip and effect functions
// recorded: the call its kind makes (the player given, not the card's own),
// then the card gone from that player's hand (listed twice there), from
// the slot holding it and from the game.
TEST_F(StartedBundle, PlanningACardsActivationCallsItsKindsFunctionAndEndsTheCard) {
  PlanningScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanSet(screen.controller, "planejamento_subetapa", 1.0);
  PlanSpy weapon("arma_equipar", -4), item("item_equipar", -4), modifier("modificador_equipar", -4),
      effect("efeito_temp_ativar");
  const struct {
    double kind;
    const char* call;
  } cases[] = {
      {0, "arma_equipar(\"AR003\", \"Noite\", 1, undefined)"},
      {1, nullptr},
      {2, "item_equipar(\"IT003\", \"Noite\", 1, undefined)"},
      {3, "modificador_equipar(\"MO003\", \"Noite\", 1, undefined)"},
      {4, "efeito_temp_ativar(\"ET003\", \"Noite\", 1)"},
      {5, nullptr},
      {6, "modificador_equipar(\"MO003\", \"Noite\", 1, undefined)"},
      {7, "efeito_temp_ativar(\"ET003\", \"Noite\", 1)"},
      {8, nullptr},
      {-1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    PlanCalls().clear();
    const QJRValue card = PlanningScreen::Card(c.kind), other = PlanningScreen::Card(5);
    PlanSet(card, "player_n", 3.0);
    PlanSetGlobal("cartas_em_maos", PlanArray({PlanArray({other}), PlanArray({card, other, card}),
                                               PlanArray({}), PlanArray({card})}));
    screen.Slot(1, card);
    PlanCallMethod(card, "ativar_carta", {1.0, "Noite"});
    EXPECT_EQ(PlanCalls(), c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    EXPECT_EQ(Shown(QJRValue(Global("cartas_em_maos")[1])), Shown(PlanArray({other})));
    EXPECT_EQ(Shown(QJRValue(Global("cartas_em_maos")[3])), Shown(PlanArray({card})));
    EXPECT_EQ(PlanGet(screen.slots[1], "carta_encaixada").asReal(), -4);
    EXPECT_EQ(screen.Slotted(), "[]");
    EXPECT_FALSE(Builtin("instance_exists", {card}).asBool());
    EXPECT_TRUE(Builtin("instance_exists", {other}).asBool());
  }
  // A card in no slot ends all the same, and the slots holding others keep them.
  const QJRValue kept = PlanningScreen::Card(6), loose = PlanningScreen::Card(8);
  screen.Slot(0, kept);
  PlanCallMethod(loose, "ativar_carta", {0.0, "Planejamento"});
  EXPECT_FALSE(Builtin("instance_exists", {loose}).asBool());
  EXPECT_EQ(PlanGet(screen.slots[0], "carta_encaixada").asReal(), kept.asReal());
}

// The play's test, payment and order: the points of player 0 against the
// price, the free slots against the kinds the play needs.
TEST_F(StartedBundle, PlanningAPlayIsPaidThenCarriedOutOrRefusedWhole) {
  PlanningScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanSet(screen.controller, "planejamento_subetapa", 1.0);
  PlanSpy weapon("arma_equipar", 1), modifier("modificador_equipar", 1), effect("efeito_temp_ativar", 0);
  // Each equip records the points it finds: the play pays first.
  PlanSpy item("item_equipar", 1,
               [] { PlanCalls().push_back("points " + std::to_string(int(PlanningScreen::Points()))); });
  constexpr double kEmpty = -1;
  const struct {
    const char* what;
    double day[2], night[2], special[2];  // kind, price
    double points;
    double free[4];
    double pointsAfter;
    std::vector<std::string> actions;
    bool dragging = false;
  } cases[] = {
      {"a special card at its price", {kEmpty}, {kEmpty}, {8, 12}, 12, {1, 1, 1, 1}, 0, {}},
      {"a special card a point short", {kEmpty}, {kEmpty}, {8, 12}, 11, {1, 1, 1, 1}, 11, {}},
      {"the special card alone of three", {0, 5}, {6, 5}, {8, 7}, 20, {1, 1, 1, 1}, 13, {}},
      {"two weapons for one weapon slot", {0, 5}, {0, 5}, {kEmpty}, 20, {1, 1, 1, 1}, 20, {}},
      {"an item and a bad modifier",
       {2, 5},
       {6, 4},
       {kEmpty},
       20,
       {0, 1, 0, 1},
       11,
       {"item_equipar(\"IT003\", \"Dia\", 0, undefined)", "points 11",
        "modificador_equipar(\"MO003\", \"Noite\", 0, undefined)"}},
      {"a drag holds the play", {2, 5}, {6, 4}, {kEmpty}, 20, {1, 1, 1, 1}, 20, {}, true},
      {"a negative price pays nothing",
       {3, -30},
       {5, 4},
       {kEmpty},
       20,
       {1, 1, 1, 1},
       20,
       {"modificador_equipar(\"MO003\", \"Dia\", 0, undefined)"}},
      // A kind the play does not need is not tested, though its maximum was
      // lowered below its count.
      {"a full bad-modifier backpack",
       {4, 5},
       {7, 5},
       {kEmpty},
       10,
       {1, 1, 1, -1},
       0,
       {"efeito_temp_ativar(\"ET003\", \"Dia\", 0)", "efeito_temp_ativar(\"ET003\", \"Noite\", 0)"}},
      // The special play is tested like any other: an item card there with
      // no free item slot is not paid for.
      {"an item card in the special slot, no item slot",
       {kEmpty},
       {kEmpty},
       {2, 5},
       10,
       {1, 0, 1, 1},
       10,
       {}},
      {"an item card in the special slot",
       {kEmpty},
       {kEmpty},
       {2, 5},
       10,
       {1, 1, 1, 1},
       5,
       {"item_equipar(\"IT003\", \"Planejamento\", 0, undefined)", "points 5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double* held[3] = {c.day, c.night, c.special};
    QJRValue cards[3];
    for (int i = 0; i < 3; ++i) {
      cards[i] = held[i][0] == kEmpty ? QJRValue(-4.0) : PlanningScreen::Card(held[i][0], held[i][1]);
      if (held[i][0] != kEmpty) screen.Slot(i, cards[i]);
    }
    PlanSet(screen.hand, "carta_selecionada_is_dragging", c.dragging ? 2.0 : 0.0);
    PlanningScreen::SetPoints(c.points);
    PlanFreeSlots free(c.free[0], c.free[1], c.free[2], c.free[3]);
    PlanCalls().clear();
    PlanCallMethod(PlanId(screen.button), "acao_do_botao_planejamento_ativar_carta");
    EXPECT_EQ(PlanningScreen::Points(), c.pointsAfter);
    std::vector<std::string> actions;
    for (const std::string& call : PlanActions())
      if (call.rfind("item_equipar", 0) == 0 || call.rfind("points", 0) == 0 ||
          call.rfind("modificador", 0) == 0 || call.rfind("efeito", 0) == 0 || call.rfind("arma", 0) == 0)
        actions.push_back(call);
    EXPECT_EQ(actions, c.actions);
    const bool paid = c.pointsAfter != c.points || !c.actions.empty();
    const bool specialPlay = held[2][0] != kEmpty;
    for (int i = 0; i < 3; ++i) {
      if (held[i][0] == kEmpty) continue;
      const bool played = paid && (specialPlay ? i == 2 : true);
      EXPECT_EQ(Builtin("instance_exists", {cards[i]}).asBool(), !played) << i;
      EXPECT_EQ(PlanGet(screen.slots[i], "carta_encaixada").asReal(), played ? -4 : cards[i].asReal()) << i;
    }
    for (int i = 0; i < 3; ++i) PlanSet(screen.slots[i], "carta_encaixada", -4.0);
    PlanSetGlobal("cartas_em_maos", Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    PlanSet(screen.hand, "cartas_encaixadas",
            PlanArray({PlanArray({}), PlanArray({}), PlanArray({}), PlanArray({})}));
    Builtin("instance_destroy", {kPlanCardObject});
  }
  PlanSet(screen.hand, "carta_selecionada_is_dragging", 0.0);
}

}  // namespace

namespace {

// The button's Draw: its width and place by the kinds the play needs, the
// icons' places, and the parts that do not fit in red while it has the
// focus; its Step: the focus moves, the play run once for a confirm and a
// release together, and the focus given up when it hides.
TEST_F(StartedBundle, PlanningTheActivationButtonShowsThePlaysCostAndRunsIt) {
  PlanningScreen screen;
  ASSERT_NE(screen.controller, nullptr);
  PlanSet(screen.controller, "planejamento_subetapa", 1.0);
  CInstance* button = screen.button;
  const double camX = Global("cam_x").asReal();
  PlanSpy outlinedIcon("draw_sprite_ext_selected"), outlinedBody("draw_self_selected"), text("draw_set_text");

  // A special card at price 5: no slot columns.
  const QJRValue special = PlanningScreen::Card(8, 5);
  screen.Slot(2, special);
  PlanningScreen::SetPoints(100);
  {
    PlanFreeSlots free;
    kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
  }
  EXPECT_TRUE(PlanGet(button, "aparecer").asBool());
  EXPECT_EQ(PlanGet(button, "x").asReal(), camX - 895);
  EXPECT_EQ(PlanGet(button, "gastar_mana").asReal(), 5);
  PlanSet(screen.slots[2], "carta_encaixada", -4.0);

  // A weapon and a good modifier, neither affordable, focused: the body
  // and both slot icons outlined in red at x + 690 and x + 900, the points'
  // icon at x + 260; every number red. The icons are the texture size's
  // variant: the small one drawn at twice its size.
  screen.Slot(0, PlanningScreen::Card(0, 30));
  screen.Slot(1, PlanningScreen::Card(3, 30));
  PlanningScreen::SetPoints(10);
  screen.SetFocus(24);
  struct Size {
    double before = Global("ram_texture_size").asReal();
    ~Size() { SetTextureSize(before); }
  } sizeBefore;
  double x = 0;
  for (const double size : {0.0, 1.0}) {
    SCOPED_TRACE(testing::Message() << "texture size " << size);
    SetTextureSize(size);
    PlanCalls().clear();
    {
      PlanFreeSlots free(0, 1, 0, 1);
      kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
    }
    x = PlanGet(button, "x").asReal();
    const double y = PlanGet(button, "y").asReal();
    EXPECT_EQ(x, camX - 1105);
    const std::string scale = size == 0 ? "2" : "1";
    const auto icon = [&](double sprite, double at, double atY) {
      return "draw_sprite_ext_selected(" + Shown(QJRValue(sprite + size)) + ", 0, " + Shown(QJRValue(at)) +
             ", " + Shown(QJRValue(atY)) + ", " + scale + ", " + scale + ", 0, 16777215, 1, 4274122, 10, 15)";
    };
    const std::vector<std::string> drawn = {
        "draw_self_selected(4274122, 10, 15)", icon(738, x + 260, y),
        "draw_set_text(3, 1, 1, 4274122)",     icon(730, x + 690, y - 19),
        "draw_set_text(3, 1, 1, 4274122)",     icon(732, x + 900, y - 19),
        "draw_set_text(3, 1, 1, 4274122)",
    };
    EXPECT_EQ(PlanActions(), drawn);
  }
  // Affordable: the outline in the fitting colour, plain icons, pale numbers.
  PlanningScreen::SetPoints(60);
  PlanCalls().clear();
  {
    PlanFreeSlots free;
    kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
  }
  EXPECT_EQ(PlanActions(), (std::vector<std::string>{
                               "draw_self_selected(4233445, 10, 15)", "draw_set_text(3, 1, 1, 13626879)",
                               "draw_set_text(3, 1, 1, 13626879)", "draw_set_text(3, 1, 1, 13626879)"}));

  // Focus moves while shown.
  PlanningCommands commands(/*anyonesClick=*/true);
  PlanSet(screen.controller, "mouse_moveu", false);
  const struct {
    std::pair<int, int> held;
    bool special;
    double focus;
  } moves[] = {{{1, 1}, false, 29}, {{7, 1}, false, 29}, {{3, 1}, false, 29},
               {{0, 1}, false, 21}, {{2, 1}, true, 23},  {{8, 1}, true, 23}};
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << m.held.first);
    PlanningCommands::Held() = {m.held};
    PlanSet(screen.controller, "carta_especial_selecionada", m.special);
    screen.SetFocus(24);
    PlanSetGlobal("ui_clicou_nesse_step", false);
    kzl_Object_obj_planejamento_botao_ativar_cartas_Step_0(button, button);
    EXPECT_EQ(screen.Focus(), m.focus);
    EXPECT_TRUE(Global("ui_clicou_nesse_step").asBool());
  }
  // Confirm and release in one step: one play, paid once.
  PlanningCommands::Held() = {{4, 1}, {5, 2}};
  screen.SetFocus(24);
  PlanSetGlobal("ui_clicou_nesse_step", false);
  {
    PlanFreeSlots free;
    PlanSpy weapon("arma_equipar", 1), modifier("modificador_equipar", 1);
    PlanCalls().clear();
    kzl_Object_obj_planejamento_botao_ativar_cartas_Step_0(button, button);
    EXPECT_EQ(PlanningScreen::Points(), 0);
    EXPECT_EQ(PlanActions(),
              (std::vector<std::string>{"arma_equipar(\"AR003\", \"Dia\", 0, undefined)",
                                        "modificador_equipar(\"MO003\", \"Noite\", 0, undefined)"}));
    EXPECT_EQ(screen.Focus(), 24);
    EXPECT_FALSE(Global("ui_clicou_nesse_step").asBool());
    // The same frame's Draw finds the slots empty; the next Step lets the
    // focus go.
    kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
  }
  EXPECT_FALSE(PlanGet(button, "aparecer").asBool());
  PlanningCommands::Held().clear();
  kzl_Object_obj_planejamento_botao_ativar_cartas_Step_0(button, button);
  EXPECT_EQ(screen.Focus(), 0);
  EXPECT_TRUE(Global("ui_clicou_nesse_step").asBool());
  // Hidden, the mouse over its old place does nothing.
  PlanSetGlobal("ui_clicou_nesse_step", false);
  PlanSet(screen.controller, "mouse_moveu", true);
  PlanSet(button, "y", Global("cam_y").asReal() + 270);
  // The view's top is 720 above the camera.
  PlanMouseAt(int((x + 10) * 3 / 4), int((270 + 720) * 3 / 4));
  kzl_Object_obj_planejamento_botao_ativar_cartas_Step_0(button, button);
  EXPECT_EQ(screen.Focus(), 0);
  EXPECT_FALSE(Global("ui_clicou_nesse_step").asBool());
  InputState_Reset();
}

}  // namespace

namespace {

// The window's pointer and left button through the desktop input source.
class PlanPointer {
 public:
  PlanPointer() { SDLInputSource_Install(); }
  ~PlanPointer() {
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    InputState_Reset();
  }
  PlanPointer(const PlanPointer&) = delete;
  PlanPointer& operator=(const PlanPointer&) = delete;
  static void At(int x, int y) {
    Last() = {x, y};
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDLInputSource_Main().Take(event);
  }
  static void Button(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    // A button event carries the pointer's place too.
    event.button.x = Last().first;
    event.button.y = Last().second;
    SDLInputSource_Main().Take(event);
  }
  static std::pair<int, int>& Last() {
    static std::pair<int, int> last;
    return last;
  }

 private:
  PlanClientSize client_;
};

// Card ids as "CA003", by carta_id.
std::string PlanIds(const QJRValue& cards) {
  std::string ids;
  for (int i = 0; i < game_code::Length(cards); ++i) {
    const std::string digits = std::to_string(PlanGet(QJRValue(cards[i]), "carta_id").asInt32());
    ids += (i > 0 ? " CA" : "CA") + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
  }
  return ids;
}

// From the battle's seeded hand to paid plays: the hand's day card CA003
// (a good modifier, 25) and night card CA056 (a temporary curse, -10)
// slotted, the button risen with their cost after three seconds, and a
// click on it: refused a point short, then paid, the modifier equipped and
// both cards gone. Then CA021 (10) with CA054 (an item loss, -35): the curse
// outweighs the gift, and the play is paid at no cost, not at a gain.
TEST_F(StartedBundle, PlanningADayAndNightPlayIsClickedThroughFromTheHand) {
  runner_test::ConsoleCapture console;
  // The easing's clock from the start: the first step on it would
  // otherwise go back in time.
  OnStepClock onClock;
  PlanningScreen screen(true);
  ASSERT_EQ(Current_Room, kPlanBattleRoom) << console.Text();
  ASSERT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 0);
  CInstance* caller =
      AsInstance(game_code::LiveInstance(QJRValue(QJRValue(Global("instance_players")[0])[0])));
  ASSERT_NE(caller, nullptr);
  Builtin("random_set_seed", {1.0});
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, false, 3.0}, caller);
  const QJRValue offer(QJRValue(Global("cartas_ofertadas_no_planejamento")[0]));
  for (int i = 0; i < game_code::Length(offer); ++i) {
    const QJRValue card(offer[i]);
    PlanSet(card, "onde_esta_essa_carta", 1.0);
    CallGlobal("cartas_em_maos_add_inst", {card, 0.0, false}, caller);
  }
  CallGlobal("cartas_em_maos_ordenar", {0.0}, caller);
  CallGlobal("cartas_ofertadas_no_planejamento_limpar", {0.0}, caller);
  const QJRValue hand(QJRValue(Global("cartas_em_maos")[0]));
  ASSERT_EQ(PlanIds(hand), "CA021 CA003 CA054 CA056");
  const QJRValue day(hand[1]), night(hand[3]);

  screen.Enter();
  ASSERT_EQ(Current_Room, kPlanRoom) << console.Text();
  ASSERT_NE(screen.controller, nullptr);
  PlanSet(screen.controller, "planejamento_subetapa", 1.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PlanGet(screen.slots[i], "botao_id").asReal(), 21 + i);
    EXPECT_EQ(PlanGet(screen.slots[i], "layer").asReal(), Builtin("layer_get_id", {"UI_Entalhes"}).asReal());
    EXPECT_EQ(PlanGet(screen.slots[i], "pai").asReal(), screen.controller->i_id);
  }
  // As the hand's drop leaves them.
  screen.Slot(0, day);
  screen.Slot(1, night);
  PlanningScreen::SetPoints(14);
  const double goodModifiers = CallGlobal("mochila_get_n_mod_bons_equipados", {0.0}).asReal();

  PlanPointer pointer;
  // The frames as the runner makes them, on the suite's clock; the popup
  // blur stays off (no popup opens here, and its filter is the slowest
  // part of a frame under the sanitizers).
  Builtin("layer_enable_fx", {"Blur_UI", false});
  const auto step = [] {
    clock->now += kStepMicroseconds;
    DoAStep();
    DoAStep_CheckRoomChange();
  };
  for (int i = 0; i < 180; ++i) step();
  CInstance* button = screen.button;
  EXPECT_TRUE(PlanGet(button, "aparecer").asBool());
  const struct {
    const char* field;
    double value;
  } costs[] = {{"gastar_mana", 15},
               {"gastar_arma", 0},
               {"gastar_item", 0},
               {"gastar_mod_bom", 1},
               {"gastar_mod_ruim", 0}};
  for (const auto& c : costs) EXPECT_EQ(PlanGet(button, c.field).asReal(), c.value) << c.field;
  EXPECT_EQ(PlanGet(button, "x").asReal(), 280);
  EXPECT_NEAR(PlanGet(button, "y").asReal(), 1550, 0.01);

  // Room (280, 1620) is window (210, 795): inside the button, below the
  // day slot.
  const auto click = [&](int windowX = 210) {
    PlanPointer::At(windowX, 795);
    step();
    PlanPointer::Button(true);
    step();
    PlanPointer::Button(false);
    step();
  };
  click();
  EXPECT_EQ(screen.Focus(), 24);
  EXPECT_EQ(PlanningScreen::Points(), 14);
  EXPECT_EQ(PlanGet(screen.slots[0], "carta_encaixada").asReal(), day.asReal());
  EXPECT_EQ(PlanIds(QJRValue(Global("cartas_em_maos")[0])), "CA021 CA003 CA054 CA056");

  PlanningScreen::SetPoints(15);
  PlanPointer::At(212, 795);
  step();
  click();
  EXPECT_EQ(PlanningScreen::Points(), 0) << console.Text();
  EXPECT_EQ(CallGlobal("mochila_get_n_mod_bons_equipados", {0.0}).asReal(), goodModifiers + 1);
  EXPECT_EQ(PlanIds(QJRValue(Global("cartas_em_maos")[0])), "CA021 CA054");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PlanGet(screen.slots[i], "carta_encaixada").asReal(), -4) << i;
  EXPECT_FALSE(Builtin("instance_exists", {day}).asBool());
  EXPECT_FALSE(Builtin("instance_exists", {night}).asBool());
  EXPECT_EQ(screen.Slotted(), "[]");
  EXPECT_FALSE(PlanGet(button, "aparecer").asBool());

  // 10 - 35 is -25: the cost stays 0, so the play goes through with no
  // points, and the points stay where they were.
  const QJRValue left(QJRValue(Global("cartas_em_maos")[0]));
  const QJRValue gift(left[0]), curse(left[1]);
  screen.Slot(0, gift);
  screen.Slot(1, curse);
  for (int i = 0; i < 180; ++i) step();
  EXPECT_TRUE(PlanGet(button, "aparecer").asBool());
  EXPECT_EQ(PlanGet(button, "gastar_mana").asReal(), 0);
  EXPECT_EQ(PlanGet(button, "gastar_mod_bom").asReal(), 0);
  // No slot kind shown: the narrower button stands 105 further right.
  EXPECT_EQ(PlanGet(button, "x").asReal(), 385);
  click(210 + 105 * 3 / 4);
  EXPECT_EQ(PlanningScreen::Points(), 0) << console.Text();
  EXPECT_EQ(PlanIds(QJRValue(Global("cartas_em_maos")[0])), "");
  EXPECT_FALSE(Builtin("instance_exists", {gift}).asBool());
  EXPECT_FALSE(Builtin("instance_exists", {curse}).asBool());
  EXPECT_EQ(screen.Slotted(), "[]");
}

}  // namespace
