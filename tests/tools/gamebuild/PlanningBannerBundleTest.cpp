// The planning screen's character banners, the popups' back buttons and the
// tutorial in the started bundle: the banners' navigation by table, their
// expansion and collapse over time (popup owner, layer, frame, texture size),
// the back buttons' take-over, hand-over and closing by table, and the
// tutorial's turn test, focus hold and slide-in at three frame rates.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "Files/Code/CodeUnit.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/tools/gamebuild/PlanningCommands.h"
#include "tests/tools/gamebuild/PlanningFrames.h"
#include "tests/tools/gamebuild/PlanningPointer.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_planejamento_banner_personagem_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_banner_personagem_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_banner_voltar_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_banner_voltar_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_tutorial_planejamento_inicio_Draw_0(CInstance*, CInstance*);

namespace {

using namespace game_bundle_test;

constexpr double kBanCardObject = 51;
constexpr int kBanRoom = 6;

CInstance* BanFirst(const char* object, double n = 0) {
  return CInstance::Find(Builtin("instance_find", {double(Object_Find(object)), n}).asInt32());
}
QJRValue BanId(CInstance* instance) { return QJRValue(double(instance->i_id)); }
QJRValue BanGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
QJRValue BanGet(CInstance* instance, const char* name) { return BanGet(BanId(instance), name); }
void BanSet(const RValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
void BanSet(CInstance* instance, const char* name, const QJRValue& value) {
  BanSet(BanId(instance), name, value);
}
QJRValue BanGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void BanSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
double BanLayer(const char* name) { return Builtin("layer_get_id", {name}).asReal(); }

// The planning room entered as the planning phase enters it, player 0
// acting, at the turn given; the tutorial taken away unless kept. At the
// end the cards and the controller end, the lists are emptied, the turn and
// the room the test began in return.
class BanScreen {
 public:
  explicit BanScreen(double turn = 0, bool keepTutorial = false)
      : start_(Current_Room), turn_(BanGlobal("linha_do_tempo_turno_atual")) {
    InputState_Reset();
    BanSetGlobal("in_planejamento", true);
    BanSetGlobal("player_interacted", 0.0);
    BanSetGlobal("linha_do_tempo_turno_atual", turn);
    Builtin("room_goto", {double(kBanRoom)});
    MainLoop_Process();
    BanSetGlobal("in_pause_any", false);
    if (!keepTutorial) {
      DismissPlanningTutorial();
      BanSet(BanFirst("obj_planejamento_controller"), "em_popup_de", -4.0);
    }
    Builtin("layer_enable_fx", {"Blur_UI", false});
    controller = BanFirst("obj_planejamento_controller");
    for (int i = 0; i < 2; ++i) {
      CInstance* banner = BanFirst("obj_planejamento_banner_personagem", i);
      if (banner == nullptr) continue;
      const bool day = game_code::Equal(BanGet(banner, "periodo_do_dia"), QJRValue("Dia"));
      (day ? dayBanner : nightBanner) = banner;
    }
    for (int i = 0; i < 2; ++i) {
      CInstance* back = BanFirst("obj_planejamento_botao_banner_voltar", i);
      if (back == nullptr) continue;
      (BanGet(back, "pai").asReal() == (dayBanner ? dayBanner->i_id : -1) ? dayBack : nightBack) = back;
    }
    twoStep = BanFirst("obj_planejamento_selecionar_carta_em_duas_etapas");
    twoStepBack = BanFirst("obj_planejamento_botao_sel_carta_duas_etapas_voltar");
  }
  ~BanScreen() {
    Builtin("instance_destroy", {kBanCardObject});
    Builtin("instance_destroy", {double(Object_Find("obj_planejamento_controller"))});
    CallGlobal("rerolls_reset");
    for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
      BanSetGlobal(list, Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    BanSetGlobal("cartas_ofertadas_no_planejamento_selecionada", Builtin("array_create", {4.0, -1.0}));
    BanSetGlobal("cartas_em_maos_selecionada", Builtin("array_create", {4.0, -1.0}));
    BanSetGlobal("in_planejamento", false);
    BanSetGlobal("in_pause_any", false);
    BanSetGlobal("ui_clicou_nesse_step", false);
    BanSetGlobal("linha_do_tempo_turno_atual", turn_);
    Builtin("layer_enable_fx", {"Blur_UI", true});
    Builtin("room_goto", {double(start_)});
    MainLoop_Process();
    InputState_Reset();
  }
  BanScreen(const BanScreen&) = delete;
  BanScreen& operator=(const BanScreen&) = delete;

  double Focus() { return BanGet(controller, "botao_selecionado").asReal(); }
  void SetFocus(double focus) { BanSet(controller, "botao_selecionado", focus); }
  double Owner() { return BanGet(controller, "em_popup_de").asReal(); }
  void SetOwner(const QJRValue& owner) { BanSet(controller, "em_popup_de", owner); }
  // Player 0's offer of n cards and hand of `hand` cards, made afresh.
  void Deal(int offered, int hand) {
    Builtin("instance_destroy", {kBanCardObject});
    BanSetGlobal("cartas_em_maos", Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    BanSetGlobal("cartas_ofertadas_no_planejamento",
                 Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    if (offered > 0)
      CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, true, double(offered)}, controller);
    for (int i = 0; i < hand; ++i) {
      QJRValue card = CallGlobal("carta_criar_instancia", {"CA000", 0.0}, controller);
      BanSet(card, "onde_esta_essa_carta", 1.0);
      CallGlobal("cartas_em_maos_add_inst", {card, 0.0, false}, controller);
    }
  }
  static double OfferSelection() {
    return QJRValue(BanGlobal("cartas_ofertadas_no_planejamento_selecionada")[0]).asReal();
  }
  static double HandSelection() { return QJRValue(BanGlobal("cartas_em_maos_selecionada")[0]).asReal(); }

  CInstance* controller = nullptr;
  CInstance* dayBanner = nullptr;
  CInstance* nightBanner = nullptr;
  CInstance* dayBack = nullptr;
  CInstance* nightBack = nullptr;
  CInstance* twoStep = nullptr;
  CInstance* twoStepBack = nullptr;

 private:
  int start_;
  QJRValue turn_;
};

void BanStep(CInstance* banner) { kzl_Object_obj_planejamento_banner_personagem_Step_0(banner, banner); }

// One collapsed, focused banner and one pressed command: where the focus
// goes, whether the step was consumed, and the offered card then selected
// (-9: untouched) and the hand's selection (-9: untouched).
TEST_F(StartedBundle, PlanningBannersPassTheFocusByTheirTable) {
  BanScreen screen(3);
  ASSERT_NE(screen.dayBanner, nullptr);
  ASSERT_NE(screen.nightBanner, nullptr);
  PlanningCommands commands;
  BanSet(screen.controller, "mouse_moveu", false);
  constexpr int kL = 0, kR = 1, kU = 2, kD = 3, kN = 7, kP = 8;
  const struct {
    bool day;
    double subStep;
    bool special, handEmpty;
    int offered, command;
    double focus;
    bool consumed;
    double offerSel, handSel;
  } rows[] = {
      {false, 0, false, false, 3, kD, 17, true, -9, -9},
      {false, 1, false, false, 3, kD, 29, true, -9, -9},
      {true, 0, false, false, 3, kD, 4, true, -9, -9},
      {true, 0, false, false, 3, kU, 0, true, -9, -9},
      {false, 0, false, false, 3, kU, 1, true, -9, -9},
      {true, 0, false, false, 3, kR, 0, true, -9, -9},
      {true, 1, false, false, 3, kN, 0, true, -9, -9},
      {false, 0, false, false, 3, kR, 0, true, -9, -9},
      {false, 1, false, false, 3, kN, 0, true, -9, -9},
      {true, 0, false, false, 3, kL, 15, true, 2, -9},
      {true, 0, false, false, 0, kL, 15, true, -1, -9},
      {true, 0, false, false, 3, kP, 15, true, 0, -9},
      {true, 1, false, false, 3, kL, 22, true, -9, -9},
      {true, 1, true, false, 3, kL, 23, true, -9, -9},
      {true, 1, false, false, 3, kP, 22, true, -9, -9},
      {true, 1, true, false, 3, kP, 23, true, -9, -9},
      // The night banner hands the focus to the hand and asks it for its
      // last (first) card: the hand's own search then leads on, with an
      // empty hand past its first card to nobody, past its last to the
      // accept or back-to-battle button, and clears its selection.
      {false, 0, false, true, 3, kL, 0, true, -9, -1},
      {false, 0, false, true, 3, kP, 17, true, -9, -1},
      {false, 1, false, true, 3, kP, 29, true, -9, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.day ? "day" : "night") << " sub-step " << row.subStep
                                    << (row.special ? " special" : "") << (row.handEmpty ? " empty hand" : "")
                                    << " offered " << row.offered << " command " << row.command);
    screen.Deal(row.offered, row.handEmpty ? 0 : 2);
    CInstance* banner = row.day ? screen.dayBanner : screen.nightBanner;
    BanSet(screen.controller, "planejamento_subetapa", row.subStep);
    BanSet(screen.controller, "carta_especial_selecionada", row.special);
    BanSetGlobal("cartas_ofertadas_no_planejamento_selecionada", Builtin("array_create", {4.0, -9.0}));
    BanSetGlobal("cartas_em_maos_selecionada", Builtin("array_create", {4.0, -9.0}));
    screen.SetFocus(row.day ? 1 : 4);
    BanSetGlobal("ui_clicou_nesse_step", false);
    PlanningCommands::Pressed(row.command);
    BanStep(banner);
    EXPECT_EQ(screen.Focus(), row.focus);
    EXPECT_EQ(BanGlobal("ui_clicou_nesse_step").asBool(), row.consumed);
    EXPECT_EQ(BanScreen::OfferSelection(), row.offerSel);
    EXPECT_EQ(BanScreen::HandSelection(), row.handSel);
    EXPECT_FALSE(BanGet(banner, "estou_grande").asBool());
  }
}

// The mouse over the collapsed banner's hover rectangle: strict edges, only
// the acting player's moving mouse; and no input at all behind a taken step,
// a pause or another popup, while the banner still moves and changes layer.
TEST_F(StartedBundle, PlanningBannersHoverStrictlyAndIgnoreInputBehindTheGate) {
  BanScreen screen(3);
  ASSERT_NE(screen.dayBanner, nullptr);
  PlanningCommands commands;
  CInstance* banner = screen.dayBanner;
  // At its collapsed place (it was made before the room's camera took its
  // place, and glides in from there).
  BanSet(banner, "x", 1510.0);
  BanSet(banner, "y", 660.0);
  BanStep(banner);
  const double left = BanGet(banner, "mask_left").asReal(), top = BanGet(banner, "mask_up").asReal();
  const double right = BanGet(banner, "mask_right").asReal(), bottom = BanGet(banner, "mask_down").asReal();
  EXPECT_NEAR(left, 1510 + 268, 0.5);
  EXPECT_NEAR(top, 660 + 117, 0.5);
  EXPECT_NEAR(right, 1510 + 968, 0.5);
  EXPECT_NEAR(bottom, 660 + 608, 0.5);
  PlanningPointer pointer;
  const auto point = [](double x, double y) { PlanningPointer::At(x, y); };
  const struct {
    const char* what;
    double x, y;
    bool moved;
    int owner;
    double focusBefore, focusAfter;
    bool consumed;
  } rows[] = {
      {"inside", 2000, 1000, true, 0, 0, 1, true},
      {"inside, still mouse", 2000, 1000, false, 0, 0, 0, false},
      {"inside, another player's", 2000, 1000, true, 1, 0, 0, false},
      {"on the left edge", left, 1000, true, 0, 1, 0, true},
      {"on the top edge", 2000, top, true, 0, 1, 0, true},
      {"on the right edge", right, 1000, true, 0, 1, 0, true},
      {"on the bottom edge", 2000, bottom, true, 0, 1, 0, true},
      {"just inside the corner", left + 0.01, top + 0.01, true, 0, 0, 1, true},
      {"outside, not focused", 100, 1000, true, 0, 17, 17, false},
      {"outside, focused", 100, 1000, true, 0, 1, 0, true},
      {"outside, focused, still", 100, 1000, false, 0, 1, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    point(row.x, row.y);
    PlanningCommands::Held().clear();
    PlanningCommands::Owner() = row.owner;
    screen.SetFocus(row.focusBefore);
    BanSet(screen.controller, "mouse_moveu", row.moved);
    BanSetGlobal("ui_clicou_nesse_step", false);
    BanStep(banner);
    EXPECT_EQ(screen.Focus(), row.focusAfter);
    EXPECT_EQ(BanGlobal("ui_clicou_nesse_step").asBool(), row.consumed);
  }
  PlanningCommands::Owner() = 0;

  // Behind the gate a focused banner keeps its focus whatever is pressed,
  // and still glides and takes the focused layer.
  const char* gates[] = {"taken", "pause", "popup"};
  for (const char* gate : gates) {
    SCOPED_TRACE(gate);
    screen.SetFocus(1);
    BanSet(screen.controller, "mouse_moveu", true);
    point(100, 100);
    PlanningCommands::Held() = {{4, 1}, {3, 1}};
    BanSetGlobal("ui_clicou_nesse_step", std::string(gate) == "taken");
    BanSetGlobal("in_pause_any", std::string(gate) == "pause");
    screen.SetOwner(std::string(gate) == "popup" ? BanId(screen.nightBanner) : QJRValue(-4.0));
    BanSet(banner, "x", 0.0);
    BanSet(banner, "layer", BanLayer("UI_Plano_1"));
    g_KZL_DeltaTime = kStepMicroseconds;
    BanStep(banner);
    EXPECT_EQ(screen.Focus(), 1);
    EXPECT_FALSE(BanGet(banner, "estou_grande").asBool());
    EXPECT_GT(BanGet(banner, "x").asReal(), 0);
    EXPECT_LT(BanGet(banner, "x").asReal(), 1510);
    EXPECT_EQ(BanGet(banner, "layer").asReal(), BanLayer("UI_Plano_1_select"));
  }
  BanSetGlobal("in_pause_any", false);
  screen.SetOwner(-4.0);
}

// Confirm pressed on the focused day banner opens it: the popup owner, the
// opened id, the popup layer; the frame runs back to 0 while it glides to
// its expanded place. Its back button's release closes it again: the frame
// runs forward to the last, and a banner that lost the focus keeps its layer
// until it is within 5 of its collapsed place. The texture size switched
// midway keeps the frame and swaps the frame sprite and the avatar.
TEST_F(StartedBundle, PlanningABannerExpandsAndCollapsesOverTime) {
  OnStepClock onClock;
  BanScreen screen(3);
  ASSERT_NE(screen.dayBanner, nullptr);
  ASSERT_NE(screen.dayBack, nullptr);
  PlanningCommands commands;
  // Where no widget lies, whatever pointer an earlier run left behind.
  PlanningPointer pointer;
  PlanningPointer::At(2540, 1960);
  CInstance* banner = screen.dayBanner;
  const auto step = [] {
    clock->now += 20000;
    g_KZL_DeltaTime = 20000;
    DoAStep();
    PlanningCommands::Held().clear();
  };
  step();
  EXPECT_EQ(BanGet(banner, "image_index").asReal(), 16);
  EXPECT_EQ(BanGet(banner, "sprite_index").asReal(), BanGlobal("ram_texture_size").asReal() == 0 ? 658 : 659);
  screen.SetFocus(1);
  PlanningCommands::Pressed(4);
  step();
  EXPECT_EQ(screen.Owner(), banner->i_id);
  EXPECT_EQ(screen.Focus(), 2);
  EXPECT_TRUE(BanGet(banner, "estou_grande").asBool());
  EXPECT_EQ(BanGet(banner, "layer").asReal(), BanLayer("UI_Plano_2"));
  // The animation runs down a frame a step.
  for (int i = 0; i < 5; ++i) step();
  const double midway = BanGet(banner, "image_index").asReal();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 16);
  const double sizeBefore = BanGlobal("ram_texture_size").asReal();
  SetTextureSize(sizeBefore == 0 ? 1 : 0);
  kzl_Object_obj_planejamento_banner_personagem_Draw_0(banner, banner);
  EXPECT_EQ(BanGet(banner, "sprite_index").asReal(), sizeBefore == 0 ? 659 : 658);
  EXPECT_EQ(BanGet(banner, "image_index").asReal(), midway);
  SetTextureSize(sizeBefore);
  for (int i = 0; i < 150; ++i) step();
  EXPECT_EQ(BanGet(banner, "image_index").asReal(), 0);
  EXPECT_NEAR(BanGet(banner, "x").asReal(), 1470, 0.5);
  EXPECT_NEAR(BanGet(banner, "y").asReal(), 700, 0.5);
  EXPECT_NEAR(BanGet(screen.dayBack, "x").asReal(), 0, 0.5);
  EXPECT_NEAR(BanGet(screen.dayBack, "y").asReal(), 550, 0.5);
  EXPECT_NEAR(BanGet(screen.nightBack, "y").asReal(), -250, 0.5);

  // Close on the back button: the focus back on the banner.
  screen.SetFocus(3);
  PlanningCommands::Held() = {{4, 2}};
  step();
  EXPECT_EQ(screen.Focus(), 1);
  EXPECT_FALSE(BanGet(banner, "estou_grande").asBool());
  EXPECT_EQ(screen.Owner(), -4);
  // Focus away at once: the layer stays while the banner travels.
  screen.SetFocus(0);
  const double travelling = BanGet(banner, "layer").asReal();
  EXPECT_NE(travelling, BanLayer("UI_Plano_1"));
  int settledAt = -1;
  for (int i = 0; i < 200 && settledAt < 0; ++i) {
    step();
    const double dx = BanGet(banner, "x").asReal() - 1510, dy = BanGet(banner, "y").asReal() - 660;
    const bool near = std::hypot(dx, dy) < 5;
    if (BanGet(banner, "layer").asReal() == BanLayer("UI_Plano_1")) {
      settledAt = i;
      EXPECT_TRUE(near);
    } else {
      EXPECT_EQ(BanGet(banner, "layer").asReal(), travelling);
    }
  }
  EXPECT_GT(settledAt, 10);
  for (int i = 0; i < 100; ++i) step();
  EXPECT_EQ(BanGet(banner, "image_index").asReal(), 16);
}

void BanBackStep(CInstance* back, bool twoStep) {
  if (twoStep)
    kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Step_0(back, back);
  else
    kzl_Object_obj_planejamento_botao_banner_voltar_Step_0(back, back);
}

// The back buttons by table, each with its parent's popup open: from the
// opened banner's id any move takes the focus to the button, never from the
// popup's own widgets; right, down and next lead into the popup (the
// weapons row with its first weapon; the special or the day slot), left, up
// and previous to nobody with the popup still open; a release closes it. A
// blocked button drops the focus unless the step was taken.
TEST_F(StartedBundle, PlanningBackButtonsTakeLeadAndCloseByTheirTable) {
  BanScreen screen(3);
  ASSERT_NE(screen.dayBack, nullptr);
  ASSERT_NE(screen.nightBack, nullptr);
  ASSERT_NE(screen.twoStepBack, nullptr);
  PlanningCommands commands;
  BanSet(screen.controller, "mouse_moveu", false);
  EXPECT_EQ(BanGet(screen.dayBack, "botao_id").asReal(), 3);
  EXPECT_EQ(BanGet(screen.nightBack, "botao_id").asReal(), 6);
  EXPECT_EQ(BanGet(screen.twoStepBack, "botao_id").asReal(), 28);
  screen.Deal(0, 2);
  const QJRValue plainCard(QJRValue(BanGlobal("cartas_em_maos")[0])[0]);
  const QJRValue specialCard(QJRValue(BanGlobal("cartas_em_maos")[0])[1]);
  BanSet(specialCard, "tipo_de_carta", 8.0);
  enum Parent { kDay, kNight, kTwoStep };
  const struct {
    Parent parent;
    bool special;
    double focusBefore;
    int command, mode;
    const char* gate;
    double focusAfter;
    bool consumed, open;
  } rows[] = {
      {kDay, false, 2, 1, 1, "", 3, true, true},        {kDay, false, 2, 0, 1, "", 3, true, true},
      {kDay, false, 2, 2, 1, "", 3, true, true},        {kDay, false, 2, 3, 1, "", 3, true, true},
      {kDay, false, 2, 8, 1, "", 3, true, true},        {kDay, false, 2, 7, 1, "", 3, true, true},
      {kNight, false, 5, 1, 1, "", 6, true, true},      {kNight, false, 5, 8, 1, "", 6, true, true},
      {kDay, false, 7, 1, 1, "", 7, false, true},       {kDay, false, 12, 0, 1, "", 12, false, true},
      {kDay, false, 9, 3, 1, "", 9, false, true},       {kTwoStep, false, 25, 1, 1, "", 25, false, true},
      {kTwoStep, false, 27, 2, 1, "", 27, false, true}, {kTwoStep, false, 0, 1, 1, "", 28, true, true},
      {kDay, false, 3, 1, 1, "", 7, true, true},        {kDay, false, 3, 3, 1, "", 7, true, true},
      {kNight, false, 6, 7, 1, "", 10, true, true},     {kTwoStep, false, 28, 1, 1, "", 25, true, true},
      {kTwoStep, true, 28, 3, 1, "", 27, true, true},   {kDay, false, 3, 0, 1, "", 0, true, true},
      {kDay, false, 3, 2, 1, "", 0, true, true},        {kTwoStep, false, 28, 8, 1, "", 0, true, true},
      {kDay, false, 3, 4, 2, "", 1, true, false},       {kNight, false, 6, 5, 2, "", 4, true, false},
      {kTwoStep, false, 28, 4, 2, "", 0, true, false},  {kDay, false, 3, 4, 1, "", 3, false, true},
      {kDay, false, 3, 1, 1, "pause", 0, true, true},   {kDay, false, 3, 1, 1, "popup", 0, true, true},
      {kDay, false, 3, 1, 1, "taken", 3, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.parent << " focus " << row.focusBefore << " command "
                                    << row.command << "/" << row.mode << " " << row.gate);
    CInstance* back = row.parent == kDay     ? screen.dayBack
                      : row.parent == kNight ? screen.nightBack
                                             : screen.twoStepBack;
    CInstance* banner = row.parent == kDay ? screen.dayBanner : screen.nightBanner;
    BanSet(screen.dayBanner, "estou_grande", false);
    BanSet(screen.nightBanner, "estou_grande", false);
    BanSet(screen.twoStep, "carta_pre_selecionada", -4.0);
    QJRValue parent;
    if (row.parent == kTwoStep) {
      BanSet(screen.twoStep, "carta_pre_selecionada", row.special ? specialCard : plainCard);
      parent = BanId(screen.twoStep);
    } else {
      BanSet(banner, "estou_grande", true);
      BanSet(BanGet(banner, "inst_armas"), "arma_selecionada", -1.0);
      parent = BanId(banner);
    }
    screen.SetOwner(std::string(row.gate) == "popup" ? BanId(screen.controller) : parent);
    BanSetGlobal("in_pause_any", std::string(row.gate) == "pause");
    BanSetGlobal("ui_clicou_nesse_step", std::string(row.gate) == "taken");
    screen.SetFocus(row.focusBefore);
    PlanningCommands::Held() = {{row.command, row.mode}};
    BanBackStep(back, row.parent == kTwoStep);
    EXPECT_EQ(screen.Focus(), row.focusAfter);
    EXPECT_EQ(BanGlobal("ui_clicou_nesse_step").asBool(), row.consumed);
    if (std::string(row.gate) == "popup") continue;
    EXPECT_EQ(screen.Owner() != -4, row.open);
    if (row.parent == kTwoStep) {
      EXPECT_EQ(BanGet(screen.twoStep, "carta_pre_selecionada").asReal() != -4, row.open);
    } else {
      EXPECT_EQ(BanGet(banner, "estou_grande").asBool(), row.open);
    }
    if (row.focusBefore == 3 || row.focusBefore == 6) {
      EXPECT_EQ(BanGet(BanGet(banner, "inst_armas"), "arma_selecionada").asReal(),
                row.focusAfter == 7 || row.focusAfter == 10 ? 0 : -1);
    }
  }
  BanSetGlobal("in_pause_any", false);
  screen.SetOwner(-4.0);
  BanSet(screen.dayBanner, "estou_grande", false);
  BanSet(screen.nightBanner, "estou_grande", false);
  BanSet(screen.twoStep, "carta_pre_selecionada", -4.0);
}

// Where the back buttons glide: created 1150 left of the view's centre above
// the room; shown at the view's left edge (the two-step one 180 further
// left), 10 above the view's top but never above 380, while their parent
// owns the popup; in 1 s against 0.5 s.
TEST_F(StartedBundle, PlanningBackButtonsGlideToTheViewsLeftEdgeAtTheirPace) {
  BanScreen screen(3);
  ASSERT_NE(screen.dayBack, nullptr);
  ASSERT_NE(screen.twoStepBack, nullptr);
  const double camX = BanGlobal("cam_x").asReal(), halfW = BanGlobal("xMEIO").asReal();
  const double shownY = std::max(380.0, BanGlobal("cam_y").asReal() - BanGlobal("yMEIO").asReal() - 10);
  EXPECT_EQ(shownY, 550);
  const struct {
    bool twoStep;
    double restX;
  } rows[] = {{false, camX - halfW}, {true, camX - halfW - 180}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.twoStep ? "two-step" : "banner");
    CInstance* back = row.twoStep ? screen.twoStepBack : screen.dayBack;
    screen.SetOwner(row.twoStep ? BanId(screen.twoStep) : BanId(screen.dayBanner));
    const auto draw = [&] {
      if (row.twoStep)
        kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Draw_0(back, back);
      else
        kzl_Object_obj_planejamento_botao_banner_voltar_Draw_0(back, back);
    };
    BanSet(back, "x", camX - 1150);
    BanSet(back, "y", -250.0);
    // Half a second in one frame: the two-step button covers 99.9 % of the
    // way, the banner's 1 - 0.001^0.5 of it.
    g_KZL_DeltaTime = 500000;
    draw();
    const double part = row.twoStep ? 0.999 : 1 - std::sqrt(0.001);
    EXPECT_NEAR(BanGet(back, "y").asReal(), -250 + (shownY + 250) * part, 0.01);
    EXPECT_NEAR(BanGet(back, "x").asReal(), camX - 1150 + (row.restX - camX + 1150) * part, 0.01);
    // The popup closed: back up above the room.
    screen.SetOwner(-4.0);
    g_KZL_DeltaTime = 10000000;
    draw();
    EXPECT_NEAR(BanGet(back, "y").asReal(), -250, 0.01);
    EXPECT_NEAR(BanGet(back, "x").asReal(), row.restX, 0.01);
  }
  g_KZL_DeltaTime = kStepMicroseconds;
}

// The tutorial: at a turn other than 0 it removes itself in its Create and
// leaves the controller's focus and popup owner as the controller set them;
// at turn 0 it owns the popup, holds the focus on nobody for 2 s and then on
// its button, blocks the banners, and closes on a release with the focus on
// the accept button.
TEST_F(StartedBundle, PlanningTheTutorialShowsOnlyAtTheFirstTurnAndHandsOverToTheAccept) {
  {
    BanScreen later(2, true);
    EXPECT_EQ(StartedBundle::InstanceCount("obj_tutorial_planejamento_inicio"), 0);
    EXPECT_EQ(later.Owner(), -4);
    EXPECT_EQ(later.Focus(), 0);
  }
  OnStepClock onClock;
  BanScreen screen(0, true);
  PlanningCommands commands;
  CInstance* tutorial = BanFirst("obj_tutorial_planejamento_inicio");
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(screen.Owner(), tutorial->i_id);
  EXPECT_EQ(BanGet(tutorial, "botao_id").asReal(), 30);
  const auto step = [] {
    clock->now += 20000;
    g_KZL_DeltaTime = 20000;
    DoAStep();
  };
  for (int i = 1; i < 100; ++i) {
    PlanningCommands::Held().clear();
    if (i == 50) {
      screen.SetFocus(1);
      PlanningCommands::Pressed(4);
    }
    step();
    ASSERT_EQ(screen.Focus(), 0) << i;
    EXPECT_FALSE(BanGet(screen.dayBanner, "estou_grande").asBool());
  }
  PlanningCommands::Held().clear();
  step();
  EXPECT_EQ(screen.Focus(), 30);
  PlanningCommands::Pressed(1);
  step();
  EXPECT_EQ(screen.Focus(), 30);
  PlanningCommands::Held() = {{4, 2}};
  step();
  PlanningCommands::Held().clear();
  EXPECT_EQ(screen.Focus(), 17);
  EXPECT_EQ(screen.Owner(), -4);
  EXPECT_EQ(StartedBundle::InstanceCount("obj_tutorial_planejamento_inicio"), 0);
}

// The tutorial's slide-in: after 1 s it is within a thousandth of the view's
// height of its place, at 25, 50 and 144 frames a second.
TEST_F(StartedBundle, PlanningTheTutorialSlidesInAlikeAtAnyFrameRate) {
  BanScreen screen(0, true);
  CInstance* tutorial = BanFirst("obj_tutorial_planejamento_inicio");
  ASSERT_NE(tutorial, nullptr);
  const double height = BanGlobal("yMAX").asReal();
  const int64_t frames[] = {40000, 20000, 6944};
  for (int64_t frame : frames) {
    SCOPED_TRACE(frame);
    BanSet(tutorial, "entrada_y", -height);
    g_KZL_DeltaTime = frame;
    for (int64_t t = 0; t + frame <= 1000000 + frame / 2; t += frame)
      kzl_Object_obj_tutorial_planejamento_inicio_Draw_0(tutorial, tutorial);
    EXPECT_NEAR(BanGet(tutorial, "entrada_y").asReal(), -height / 1000, 0.01);
  }
  g_KZL_DeltaTime = kStepMicroseconds;
}

// The surface shows the view one pixel for one room unit.
::testing::AssertionResult BanColourNear(int x, int y, int r, int g, int b, int within = 2) {
  const uint32_t pixel = SurfacePixel(x, y - 560);
  const int pr = int(pixel & 0xff), pg = int((pixel >> 8) & 0xff), pb = int((pixel >> 16) & 0xff);
  if (std::abs(pr - r) <= within && std::abs(pg - g) <= within && std::abs(pb - b) <= within)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << pr << ", " << pg << ", " << pb << ") at " << x << ", " << y;
}

// The first planning phase of a battle, played with the keys: the tutorial
// owns the screen, holds the focus on nobody for 2 s whatever is pressed,
// then on its button, and a space released closes it onto the accept button.
TEST_F(StartedBundle, PlanningPlayedWithTheKeysOpensWithTheTutorialAtTheFirstTurn) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  PlanningFrames frames(clock, {.gameLeftKeys = true});
  frames.EnterAtTurn(0);
  ASSERT_EQ(Current_Room, kBanRoom) << console.Text();
  CInstance* controller = BanFirst("obj_planejamento_controller");
  CInstance* tutorial = BanFirst("obj_tutorial_planejamento_inicio");
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(BanGet(controller, "em_popup_de").asReal(), tutorial->i_id);
  // Step 1 was the room's first; the delay counts 2 s of 20 ms steps.
  for (int step = 2; step <= 150; ++step) {
    if (step == 50) frames.input.KeyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    if (step == 51) frames.input.KeyUp(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    if (step == 150) DrawFrames();  // the frame read below
    frames.Step();
    const double focus = BanGet(controller, "botao_selecionado").asReal();
    if (step < 100) {
      ASSERT_EQ(focus, 0) << step;
    }
    if (step > 101) {
      ASSERT_EQ(focus, 30) << step;
    }
  }
  // The panel, and the outline of the focused button just left of it.
  EXPECT_TRUE(BanColourNear(2450, 1200, 0xef, 0xeb, 0xe9));
  EXPECT_TRUE(BanColourNear(2329, 1504, 0xe5, 0x98, 0x40));
  frames.Tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 17);
  EXPECT_EQ(BanGet(controller, "em_popup_de").asReal(), -4);
  EXPECT_EQ(StartedBundle::InstanceCount("obj_tutorial_planejamento_inicio"), 0);
}

// A later planning phase, played with the pointer and the keys: the banners
// rest collapsed with the player's avatars; the pointer focuses the day
// banner, a space opens it into the popup with its back button at the view's
// top left; the keys move to the back button and out, and a space released
// on it closes the banner, whose layer returns once it is back in place.
// Then, slotting, a picked hand card's popup is left by its back button.
TEST_F(StartedBundle, PlanningPlayedWithTheKeysOpensAndClosesTheDayBanner) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  PlanningFrames frames(clock, {.gameLeftKeys = true});
  frames.EnterAtTurn(3);
  ASSERT_EQ(Current_Room, kBanRoom) << console.Text();
  EXPECT_EQ(StartedBundle::InstanceCount("obj_tutorial_planejamento_inicio"), 0);
  CInstance* controller = BanFirst("obj_planejamento_controller");
  ASSERT_NE(controller, nullptr);
  CInstance* day = nullptr;
  CInstance* night = nullptr;
  for (int i = 0; i < 2; ++i) {
    CInstance* banner = BanFirst("obj_planejamento_banner_personagem", i);
    ASSERT_NE(banner, nullptr);
    (game_code::Equal(BanGet(banner, "periodo_do_dia"), QJRValue("Dia")) ? day : night) = banner;
  }
  ASSERT_NE(day, nullptr);
  ASSERT_NE(night, nullptr);
  frames.Step(149);
  DrawFrames();  // the frames read below, to the focused banner's outline
  frames.Step();
  EXPECT_NEAR(BanGet(day, "x").asReal(), 1510, 0.5);
  EXPECT_NEAR(BanGet(day, "y").asReal(), 660, 0.5);
  EXPECT_NEAR(BanGet(night, "x").asReal(), 1510, 0.5);
  EXPECT_NEAR(BanGet(night, "y").asReal(), 1180, 0.5);
  EXPECT_EQ(BanGet(day, "image_index").asReal(), 16);
  EXPECT_EQ(BanGet(night, "image_index").asReal(), 16);
  // The avatars: PE000's day and night planning pairs, 1k then 2k.
  const std::string dayPair = "[" + std::to_string(SpriteIndexIn(*assigned, "spr_pe000_avatar_dia_1k")) +
                              ", " + std::to_string(SpriteIndexIn(*assigned, "spr_pe000_avatar_dia_2k")) +
                              "]";
  const std::string nightPair = "[" + std::to_string(SpriteIndexIn(*assigned, "spr_pe000_avatar_fera_1k")) +
                                ", " + std::to_string(SpriteIndexIn(*assigned, "spr_pe000_avatar_fera_2k")) +
                                "]";
  EXPECT_EQ(Show(BanGet(day, "spr_avatar")), dayPair);
  EXPECT_EQ(Show(BanGet(night, "spr_avatar")), nightPair);

  // Collapsed, each banner draws only inside its mask: beside the masks,
  // and between the day banner's and the night banner's, the screen shows
  // what it shows without them.
  const int beside[][2] = {{1600, 1000}, {2100, 1282}, {2600, 1500}, {1600, 1700}};
  uint32_t withBanners[4];
  for (int i = 0; i < 4; ++i) withBanners[i] = SurfacePixel(beside[i][0], beside[i][1] - 560);
  for (CInstance* banner : {day, night}) BanSet(banner, "visible", false);
  frames.Step();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(SurfacePixel(beside[i][0], beside[i][1] - 560), withBanners[i])
        << beside[i][0] << ", " << beside[i][1];
  }
  for (CInstance* banner : {day, night}) BanSet(banner, "visible", true);
  frames.Step();

  frames.PointAt(2100, 1000);
  frames.Step(2);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 1);
  EXPECT_EQ(BanGet(day, "layer").asReal(), BanLayer("UI_Plano_1_select"));
  // The focused banner's outline, just left of its collapsed mask.
  EXPECT_TRUE(BanColourNear(1773, 1000, 0xe5, 0x98, 0x40));
  DropFrames();
  frames.input.KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE);
  frames.Step();
  EXPECT_EQ(BanGet(controller, "em_popup_de").asReal(), day->i_id);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 2);
  EXPECT_EQ(BanGet(day, "layer").asReal(), BanLayer("UI_Plano_2"));
  frames.input.KeyUp(SDL_SCANCODE_SPACE, SDLK_SPACE);
  frames.Step(149);
  DrawFrames();  // the frame read below
  frames.Step();
  EXPECT_NEAR(BanGet(day, "x").asReal(), 1470, 0.5);
  EXPECT_NEAR(BanGet(day, "y").asReal(), 700, 0.5);
  EXPECT_EQ(BanGet(day, "image_index").asReal(), 0);
  CInstance* back = nullptr;
  for (int i = 0; i < 2; ++i) {
    CInstance* button = BanFirst("obj_planejamento_botao_banner_voltar", i);
    if (button != nullptr && BanGet(button, "pai").asReal() == day->i_id) back = button;
  }
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(BanGet(back, "x").asReal(), 0, 0.5);
  EXPECT_NEAR(BanGet(back, "y").asReal(), 550, 0.5);
  // The back button, and the darkened background beside it.
  EXPECT_TRUE(BanColourNear(20, 620, 0x7d, 0x66, 0x08));
  EXPECT_TRUE(BanColourNear(100, 700, 0x32, 0x20, 0x1d));
  DropFrames();

  // The pointer rests from here on.
  frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 3);
  // Left, and previous (Q) alike, leave the back button for nobody with the
  // popup still open; up takes it back.
  for (const auto& [key, symbol] :
       {std::pair{SDL_SCANCODE_LEFT, SDLK_LEFT}, std::pair{SDL_SCANCODE_Q, SDLK_q}}) {
    SCOPED_TRACE(symbol);
    frames.Tap(key, symbol);
    EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 0);
    EXPECT_EQ(BanGet(controller, "em_popup_de").asReal(), day->i_id);
    frames.Tap(SDL_SCANCODE_UP, SDLK_UP);
    EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 3);
  }
  frames.Tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 1);
  EXPECT_FALSE(BanGet(day, "estou_grande").asBool());
  EXPECT_EQ(BanGet(controller, "em_popup_de").asReal(), -4);
  frames.Tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 4);
  frames.Tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 17);
  frames.Step(150);
  EXPECT_NEAR(BanGet(day, "x").asReal(), 1510, 0.5);
  EXPECT_NEAR(BanGet(day, "y").asReal(), 660, 0.5);
  EXPECT_EQ(BanGet(day, "layer").asReal(), BanLayer("UI_Plano_1"));
  EXPECT_EQ(BanGet(day, "image_index").asReal(), 16);

  // Slotting, with a card of the hand (not a special one) waiting in the
  // two-step popup: right takes the focus to its back button, right again
  // into its day slot; back on the button, a space released drops the card.
  BanSet(controller, "planejamento_subetapa", 1.0);
  QJRValue card = CallGlobal("carta_criar_instancia", {"CA000", 0.0}, controller);
  BanSet(card, "onde_esta_essa_carta", 1.0);
  CallGlobal("cartas_em_maos_add_inst", {card, 0.0, false}, controller);
  ASSERT_NE(BanGet(card, "tipo_de_carta").asReal(), 8);
  CInstance* twoStep = BanFirst("obj_planejamento_selecionar_carta_em_duas_etapas");
  ASSERT_NE(twoStep, nullptr);
  BanSet(twoStep, "carta_pre_selecionada", card);
  BanSet(controller, "em_popup_de", BanId(twoStep));
  BanSet(controller, "botao_selecionado", 0.0);
  frames.Step();
  frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 28);
  frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 25);
  BanSet(controller, "botao_selecionado", 28.0);
  frames.Tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
  EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 0);
  EXPECT_EQ(BanGet(twoStep, "carta_pre_selecionada").asReal(), -4);
  EXPECT_EQ(BanGet(controller, "em_popup_de").asReal(), -4);
}

// Slotting with every card of the hand gone and nothing focused: the hand
// cannot take the focus, so a navigation key passes it to the button back
// to battle, which a player without the mouse (the keyboard alone, device
// 5, while player 1 owns the mouse) then confirms.
TEST_F(StartedBundle, AnEmptyHandWithNothingFocusedLeavesAWayBackToBattle) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  const QJRValue devices = QJMemberGet(g_pGlobal, QJMemberName("input_player").Id());
  {
    PlanningFrames frames(clock, {.gameLeftKeys = true});
    frames.EnterAtTurn(3);
    ASSERT_EQ(Current_Room, kBanRoom) << console.Text();
    CInstance* controller = BanFirst("obj_planejamento_controller");
    ASSERT_NE(controller, nullptr);
    // The button back to battle ignores everything for 2 s.
    frames.Step(110);
    QJRValue keyboardAlone = QJNewArray(4);
    const double codes[] = {5, 10, 0, 0};
    for (int i = 0; i < 4; ++i) QJArraySet(keyboardAlone, i, QJRValue(codes[i]));
    QJMemberSet(g_pGlobal, QJMemberName("input_player").Id(), keyboardAlone);
    QJMemberSet(g_pGlobal, QJMemberName("player_interacted").Id(), QJRValue(0.0));
    QJMemberSet(g_pGlobal, QJMemberName("cartas_em_maos").Id(),
                Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    BanSet(controller, "planejamento_subetapa", 1.0);
    BanSet(controller, "botao_selecionado", 0.0);
    frames.Step();
    ASSERT_EQ(BanGet(controller, "botao_selecionado").asReal(), 0);
    frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    EXPECT_EQ(BanGet(controller, "botao_selecionado").asReal(), 29);
    frames.Tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
    for (int i = 0; i < 10 && Current_Room == kBanRoom; ++i) frames.Step();
    EXPECT_EQ(Current_Room, 3) << console.Text();
  }
  QJMemberSet(g_pGlobal, QJMemberName("input_player").Id(), devices);
}

}  // namespace
