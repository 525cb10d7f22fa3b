// The character banner's icon rows in the started bundle: their navigation
// tables through the row objects, the empty row's pass-on, the pointer's
// hover, the collapse, the drawing of a selection that names no entry and of
// rows longer than their first slots; and a planning phase played with the
// keys and the pointer over a day banner holding a weapon, an item and a
// good and a bad modifier.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ScriptException.h"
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

void kzl_Object_obj_planejamento_banner_icons_armas_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_banner_icons_armas_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_banner_icons_itens_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_banner_icons_itens_Draw_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_banner_icons_modificadores_Step_0(CInstance*, CInstance*);
void kzl_Object_obj_planejamento_banner_icons_modificadores_Draw_0(CInstance*, CInstance*);

namespace {

using namespace game_bundle_test;

constexpr int kRowsRoom = 6;
constexpr double kRowsCardObject = 51;
enum RowsKind { kRowsWeapons, kRowsItems, kRowsModifiers };
const char* const kRowsObjects[] = {"obj_planejamento_banner_icons_armas",
                                    "obj_planejamento_banner_icons_itens",
                                    "obj_planejamento_banner_icons_modificadores"};
const char* const kRowsSelection[] = {"arma_selecionada", "item_selecionado", "modificador_selecionado"};
const char* const kRowsEntries[] = {"array_armas_inst", "array_itens_inst", "array_modificadores_inst"};
const char* const kRowsDrawn[] = {"array_armas_pos_agora", "array_itens_pos_agora",
                                  "array_modificadores_pos_agora"};
const char* const kRowsTargets[] = {"array_armas_pos_final", "array_itens_pos_final",
                                    "array_modificadores_pos_final"};
const char* const kRowsInBanner[] = {"inst_armas", "inst_itens", "inst_modificadores"};
void (*const kRowsStepEvents[])(CInstance*, CInstance*) = {
    kzl_Object_obj_planejamento_banner_icons_armas_Step_0,
    kzl_Object_obj_planejamento_banner_icons_itens_Step_0,
    kzl_Object_obj_planejamento_banner_icons_modificadores_Step_0};
void (*const kRowsDrawEvents[])(CInstance*, CInstance*) = {
    kzl_Object_obj_planejamento_banner_icons_armas_Draw_0,
    kzl_Object_obj_planejamento_banner_icons_itens_Draw_0,
    kzl_Object_obj_planejamento_banner_icons_modificadores_Draw_0};

CInstance* RowsFirst(const char* object, double n = 0) {
  return CInstance::Find(Builtin("instance_find", {double(Object_Find(object)), n}).asInt32());
}
QJRValue RowsId(CInstance* instance) { return QJRValue(double(instance->i_id)); }
QJRValue RowsGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
QJRValue RowsGet(CInstance* instance, const char* name) { return RowsGet(RowsId(instance), name); }
void RowsSet(const RValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
void RowsSet(CInstance* instance, const char* name, const QJRValue& value) {
  RowsSet(RowsId(instance), name, value);
}
QJRValue RowsGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void RowsSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}

// An array of n numbers, as stand-in entries for the steps (which only
// count them).
QJRValue RowsCount(int n) { return Builtin("array_create", {double(n), 0.0}); }

// An entry the draw can read: a struct with the planning sprite pair and,
// for a modifier, its kind.
QJRValue RowsEntry(double sprite, double tipo) {
  QJRValue entry;
  QJSetInstance(&entry);
  QJRValue pair = Builtin("array_create", {2.0, sprite});
  QJMemberSet(entry.pObj, QJMemberName("spr_planejamento").Id(), pair);
  QJMemberSet(entry.pObj, QJMemberName("tipo").Id(), QJRValue(tipo));
  return entry;
}

// The planning room entered at turn 3, player 0 acting, no popup open, the
// day banner expanded (its rows take input) with its rows found. At the end
// the room the test began in returns.
class RowsScreen {
 public:
  RowsScreen() : start_(Current_Room), turn_(RowsGlobal("linha_do_tempo_turno_atual")) {
    InputState_Reset();
    RowsSetGlobal("in_planejamento", true);
    RowsSetGlobal("player_interacted", 0.0);
    RowsSetGlobal("linha_do_tempo_turno_atual", 3.0);
    Builtin("room_goto", {double(kRowsRoom)});
    MainLoop_Process();
    RowsSetGlobal("in_pause_any", false);
    DismissPlanningTutorial();
    Builtin("layer_enable_fx", {"Blur_UI", false});
    controller = RowsFirst("obj_planejamento_controller");
    for (int i = 0; i < 2; ++i) {
      CInstance* banner = RowsFirst("obj_planejamento_banner_personagem", i);
      if (banner == nullptr) continue;
      const bool day = game_code::Equal(RowsGet(banner, "periodo_do_dia"), QJRValue("Dia"));
      (day ? dayBanner : nightBanner) = banner;
    }
    if (dayBanner == nullptr || nightBanner == nullptr) return;
    for (int kind = 0; kind < 3; ++kind) {
      day[kind] = CInstance::Find(RowsGet(dayBanner, kRowsInBanner[kind]).asInt32());
      night[kind] = CInstance::Find(RowsGet(nightBanner, kRowsInBanner[kind]).asInt32());
    }
    RowsSet(dayBanner, "estou_grande", true);
    RowsSet(controller, "mouse_moveu", false);
  }
  ~RowsScreen() {
    Builtin("instance_destroy", {kRowsCardObject});
    Builtin("instance_destroy", {double(Object_Find("obj_planejamento_controller"))});
    for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
      RowsSetGlobal(list, Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    RowsSetGlobal("in_planejamento", false);
    RowsSetGlobal("in_pause_any", false);
    RowsSetGlobal("ui_clicou_nesse_step", false);
    RowsSetGlobal("linha_do_tempo_turno_atual", turn_);
    Builtin("layer_enable_fx", {"Blur_UI", true});
    Builtin("room_goto", {double(start_)});
    MainLoop_Process();
    InputState_Reset();
  }
  RowsScreen(const RowsScreen&) = delete;
  RowsScreen& operator=(const RowsScreen&) = delete;

  bool Ready() const { return day[0] && day[1] && day[2] && night[0] && night[1] && night[2]; }
  double Focus() { return RowsGet(controller, "botao_selecionado").asReal(); }
  void SetFocus(double focus) { RowsSet(controller, "botao_selecionado", focus); }
  double Selection(int kind) { return RowsGet(day[kind], kRowsSelection[kind]).asReal(); }
  void Step(int kind) { kRowsStepEvents[kind](day[kind], day[kind]); }
  // The day rows with counts of stand-in entries and the given selections.
  void Fill(const int (&counts)[3], const double (&selections)[3]) {
    for (int kind = 0; kind < 3; ++kind) {
      RowsSet(day[kind], kRowsEntries[kind], RowsCount(counts[kind]));
      RowsSet(day[kind], kRowsSelection[kind], selections[kind]);
    }
  }
  // Entry i of the row's drawn slots.
  void Place(int kind, int i, double x, double y, double s) {
    QJRValue slot = Builtin("array_create", {3.0, 0.0});
    QJArraySet(slot, 0, QJRValue(x));
    QJArraySet(slot, 1, QJRValue(y));
    QJArraySet(slot, 2, QJRValue(s));
    QJRValue slots = RowsGet(day[kind], kRowsDrawn[kind]);
    QJArraySet(slots, i, slot);
    RowsSet(day[kind], kRowsDrawn[kind], slots);
  }

  CInstance* controller = nullptr;
  CInstance* dayBanner = nullptr;
  CInstance* nightBanner = nullptr;
  CInstance* day[3] = {};
  CInstance* night[3] = {};

 private:
  int start_;
  QJRValue turn_;
};

constexpr int kL = 0, kR = 1, kU = 2, kD = 3, kC = 4, kM = 5, kN = 7, kP = 8;
constexpr double kUntouched = -9;

// A focused day row, its entry count and selection, and one pressed
// command: where the focus goes, the three rows' selections afterwards (the
// other rows' -9 unless the focus went to them) and whether the step's
// input was taken. The weapons row holds 2 entries and the items row 3
// unless the case is about that row.
TEST_F(StartedBundle, PlanningBannerRowsNavigateByTheirTables) {
  RowsScreen screen;
  ASSERT_TRUE(screen.Ready());
  PlanningCommands commands;
  const struct {
    int kind, n;
    double selection;
    int command;
    double focus, weapon, item, modifier;
    bool consumed;
  } rows[] = {
      // Weapons: up to the back button, down, right from the last, next to
      // the items row's first item.
      {kRowsWeapons, 3, 1, kU, 3, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 3, 2, kD, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 3, 2, kR, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 3, 0, kR, 7, 1, kUntouched, kUntouched, true},
      {kRowsWeapons, 3, 1, kN, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 3, 1, kP, 3, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 3, 1, kC, 7, 1, kUntouched, kUntouched, true},
      {kRowsWeapons, 3, 1, kM, 7, 1, kUntouched, kUntouched, true},
      {kRowsWeapons, 8, 3, kD, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 8, 2, kD, 7, 7, kUntouched, kUntouched, true},
      {kRowsWeapons, 10, 9, kU, 7, 5, kUntouched, kUntouched, true},
      {kRowsWeapons, 10, 10, kU, 7, 5, kUntouched, kUntouched, true},
      {kRowsWeapons, 10, 4, kD, 7, 8, kUntouched, kUntouched, true},
      {kRowsWeapons, 10, 5, kL, 3, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 33, 22, kD, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 33, 28, kU, 7, 21, kUntouched, kUntouched, true},
      {kRowsWeapons, 0, -1, kU, 3, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 0, -1, kD, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 0, -1, kR, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 0, -1, kN, 8, -1, 0, kUntouched, true},
      {kRowsWeapons, 0, -1, kL, 7, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 5, -1, kU, 7, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 5, -1, kD, 7, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 5, -1, kL, 7, -1, kUntouched, kUntouched, true},
      {kRowsWeapons, 5, -1, kR, 7, 0, kUntouched, kUntouched, true},
      // Items: up and previous to the weapons row's last weapon (previous
      // leaves the input free); down, right from the last and next to the
      // modifiers row's first entry.
      {kRowsItems, 7, 0, kD, 8, kUntouched, 5, kUntouched, true},
      {kRowsItems, 7, 1, kD, 8, kUntouched, 5, kUntouched, true},
      {kRowsItems, 7, 2, kD, 8, kUntouched, 6, kUntouched, true},
      {kRowsItems, 7, 4, kD, 8, kUntouched, 6, kUntouched, true},
      {kRowsItems, 7, 5, kU, 8, kUntouched, 1, kUntouched, true},
      {kRowsItems, 7, 6, kU, 8, kUntouched, 2, kUntouched, true},
      {kRowsItems, 13, 4, kD, 9, kUntouched, -1, 0, true},
      {kRowsItems, 13, 8, kD, 9, kUntouched, -1, 0, true},
      {kRowsItems, 37, 36, kL, 8, kUntouched, 35, kUntouched, true},
      {kRowsItems, 37, 27, kL, 3, kUntouched, -1, kUntouched, true},
      {kRowsItems, 6, -1, kD, 8, kUntouched, 5, kUntouched, true},
      {kRowsItems, 7, -1, kD, 8, kUntouched, 5, kUntouched, true},
      {kRowsItems, 13, -1, kD, 8, kUntouched, 8, kUntouched, true},
      {kRowsItems, 3, 1, kU, 7, 1, -1, kUntouched, true},
      {kRowsItems, 3, 1, kP, 7, 1, -1, kUntouched, false},
      {kRowsItems, 3, 2, kR, 9, kUntouched, -1, 0, true},
      {kRowsItems, 3, 0, kN, 9, kUntouched, -1, 0, true},
      // Modifiers: up, left from a row's start and previous to the items
      // row's last item; down past the last row, right from the last and
      // next to the back button.
      {kRowsModifiers, 2, 0, kU, 8, kUntouched, 2, -1, true},
      {kRowsModifiers, 2, 1, kU, 8, kUntouched, 2, -1, true},
      {kRowsModifiers, 2, 0, kD, 3, kUntouched, kUntouched, -1, true},
      {kRowsModifiers, 2, 1, kR, 3, kUntouched, kUntouched, -1, true},
      {kRowsModifiers, 2, 0, kR, 9, kUntouched, kUntouched, 1, true},
      {kRowsModifiers, 2, 1, kP, 8, kUntouched, 2, -1, true},
      {kRowsModifiers, 2, 0, kN, 3, kUntouched, kUntouched, -1, true},
      {kRowsModifiers, 8, 3, kD, 3, kUntouched, kUntouched, -1, true},
      {kRowsModifiers, 8, 4, kD, 3, kUntouched, kUntouched, -1, true},
      {kRowsModifiers, 8, 2, kD, 9, kUntouched, kUntouched, 7, true},
      {kRowsModifiers, 18, 12, kD, 9, kUntouched, kUntouched, 17, true},
      {kRowsModifiers, 18, 13, kD, 9, kUntouched, kUntouched, 17, true},
      {kRowsModifiers, 18, 9, kU, 9, kUntouched, kUntouched, 5, true},
      {kRowsModifiers, 18, 10, kU, 9, kUntouched, kUntouched, 5, true},
      {kRowsModifiers, 19, 12, kD, 3, kUntouched, kUntouched, -1, true},
      {kRowsModifiers, 19, 13, kU, 9, kUntouched, kUntouched, 7, true},
      {kRowsModifiers, 19, 14, kU, 9, kUntouched, kUntouched, 7, true},
      {kRowsModifiers, 40, 39, kU, 9, kUntouched, kUntouched, 39, true},
      {kRowsModifiers, 40, 39, kL, 9, kUntouched, kUntouched, 38, true},
      {kRowsModifiers, 40, 33, kD, 3, kUntouched, kUntouched, -1, true},
      {kRowsModifiers, 15, 14, kL, 8, kUntouched, 2, -1, true},
      {kRowsModifiers, 2, 1, kC, 9, kUntouched, kUntouched, 1, true},
  };
  const double ownFocus[] = {7, 8, 9};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << kRowsObjects[row.kind] << " n " << row.n << " from " << row.selection
                                    << " command " << row.command);
    int counts[3] = {2, 3, 2};
    double selections[3] = {kUntouched, kUntouched, kUntouched};
    counts[row.kind] = row.n;
    selections[row.kind] = row.selection;
    screen.Fill(counts, selections);
    screen.SetFocus(ownFocus[row.kind]);
    RowsSetGlobal("ui_clicou_nesse_step", false);
    PlanningCommands::Pressed(row.command);
    screen.Step(row.kind);
    EXPECT_EQ(screen.Focus(), row.focus);
    EXPECT_EQ(screen.Selection(kRowsWeapons), row.weapon);
    EXPECT_EQ(screen.Selection(kRowsItems), row.item);
    EXPECT_EQ(screen.Selection(kRowsModifiers), row.modifier);
    EXPECT_EQ(RowsGlobal("ui_clicou_nesse_step").asBool(), row.consumed);
  }

  // With the step's input taken or a pause open, no command moves a row.
  for (const char* gate : {"ui_clicou_nesse_step", "in_pause_any"}) {
    SCOPED_TRACE(gate);
    screen.Fill({3, 3, 2}, {1, kUntouched, kUntouched});
    screen.SetFocus(7);
    RowsSetGlobal(gate, true);
    PlanningCommands::Pressed(kR);
    screen.Step(kRowsWeapons);
    EXPECT_EQ(screen.Focus(), 7);
    EXPECT_EQ(screen.Selection(kRowsWeapons), 1);
    RowsSetGlobal(gate, false);
  }
}

// An empty items or modifiers row that holds the focus passes it on at once
// in the direction of any direction, next or previous command held, pressed
// or released; with both groups active the backward one wins. It works
// while paused or with the step's input taken, and takes no input itself.
TEST_F(StartedBundle, PlanningBannerRowsPassAnEmptyRowOn) {
  RowsScreen screen;
  ASSERT_TRUE(screen.Ready());
  PlanningCommands commands;
  // Forward and backward: the focus and the receiving row's selection.
  const struct {
    int kind;
    double own, forwardFocus, backwardFocus;
  } empties[] = {{kRowsItems, 8, 9, 7}, {kRowsModifiers, 9, 3, 8}};
  for (const auto& empty : empties) {
    for (bool paused : {false, true}) {
      for (bool forward : {true, false}) {
        for (int command :
             forward ? std::initializer_list<int>{kR, kD, kN} : std::initializer_list<int>{kU, kL, kP}) {
          for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << kRowsObjects[empty.kind] << " command " << command << " mode "
                                            << mode << (paused ? " paused" : ""));
            int counts[3] = {2, 3, 2};
            counts[empty.kind] = 0;
            screen.Fill(counts, {kUntouched, kUntouched, kUntouched});
            RowsSet(screen.day[empty.kind], kRowsSelection[empty.kind], 0.0);
            screen.SetFocus(empty.own);
            RowsSetGlobal("ui_clicou_nesse_step", false);
            RowsSetGlobal("in_pause_any", paused);
            PlanningCommands::Only(command, mode);
            screen.Step(empty.kind);
            EXPECT_EQ(screen.Focus(), forward ? empty.forwardFocus : empty.backwardFocus);
            EXPECT_EQ(screen.Selection(empty.kind), -1);
            EXPECT_FALSE(RowsGlobal("ui_clicou_nesse_step").asBool());
            // The receiving row's first entry, or its last.
            if (empty.kind == kRowsItems) {
              EXPECT_EQ(screen.Selection(forward ? kRowsModifiers : kRowsWeapons), forward ? 0 : 1);
            } else if (!forward) {
              EXPECT_EQ(screen.Selection(kRowsItems), 2);
            }
          }
        }
      }
    }
    SCOPED_TRACE(testing::Message() << kRowsObjects[empty.kind] << " both groups, the input taken");
    int counts[3] = {2, 3, 2};
    counts[empty.kind] = 0;
    screen.Fill(counts, {kUntouched, kUntouched, kUntouched});
    screen.SetFocus(empty.own);
    RowsSetGlobal("in_pause_any", false);
    RowsSetGlobal("ui_clicou_nesse_step", true);
    PlanningCommands::Held() = {{kR, 0}, {kL, 2}};
    screen.Step(empty.kind);
    EXPECT_EQ(screen.Focus(), empty.backwardFocus);
    EXPECT_TRUE(RowsGlobal("ui_clicou_nesse_step").asBool());
  }
  RowsSetGlobal("ui_clicou_nesse_step", false);
  // Nothing held: the empty row keeps the focus.
  screen.Fill({2, 0, 2}, {kUntouched, kUntouched, kUntouched});
  screen.SetFocus(8);
  PlanningCommands::Held().clear();
  screen.Step(kRowsItems);
  EXPECT_EQ(screen.Focus(), 8);
}

// The acting player's moving pointer over the drawn entries: circles for
// weapons and modifiers, a rectangle for items, edges included, the highest
// index under the pointer selected; off every entry the row loses the focus.
// It works while paused; a still pointer or another player's changes
// nothing.
TEST_F(StartedBundle, PlanningBannerRowsHoverTheirEntries) {
  RowsScreen screen;
  ASSERT_TRUE(screen.Ready());
  PlanningCommands commands;
  PlanningPointer pointer;
  RowsSet(screen.dayBanner, "x", 1000.0);
  RowsSet(screen.dayBanner, "y", 500.0);
  // Entries 0 and 1 on one spot, entry 2 300 to the right, all at scale 1:
  // hit areas about (1107, 611) and (1407, 611).
  const double ownFocus[] = {7, 8, 9};
  const struct {
    int kind;
    double x, y;
    bool paused, moved;
    int owner;
    double startFocus, focus, selection;
  } cases[] = {
      {kRowsWeapons, 1107, 611, false, true, 0, 0, 7, 1},
      {kRowsWeapons, 1170, 611, false, true, 0, 0, 7, 1},
      {kRowsWeapons, 1107, 548, false, true, 0, 3, 7, 1},
      {kRowsWeapons, 1407, 611, false, true, 0, 3, 7, 2},
      {kRowsWeapons, 1407, 611, true, true, 0, 0, 7, 2},
      {kRowsWeapons, 1171, 611, false, true, 0, 7, 0, -1},
      {kRowsWeapons, 1150, 660, false, true, 0, 7, 0, -1},
      {kRowsWeapons, 1171, 611, false, true, 0, 3, 3, -1},
      {kRowsWeapons, 1107, 611, false, false, 0, 3, 3, kUntouched},
      {kRowsWeapons, 1107, 611, false, true, 1, 3, 3, kUntouched},
      {kRowsModifiers, 1107, 674, false, true, 0, 0, 9, 1},
      {kRowsModifiers, 1107, 675, false, true, 0, 9, 0, -1},
      {kRowsItems, 1157, 631, false, true, 0, 0, 8, 1},
      {kRowsItems, 1057, 591, false, true, 0, 0, 8, 1},
      {kRowsItems, 1158, 611, false, true, 0, 8, 0, -1},
      {kRowsItems, 1107, 632, false, true, 0, 8, 0, -1},
      {kRowsItems, 1407, 611, true, true, 0, 0, 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << kRowsObjects[c.kind] << " at " << c.x << ", " << c.y
                                    << (c.paused ? " paused" : "") << (c.moved ? "" : " still") << " owner "
                                    << c.owner);
    screen.Fill({3, 3, 3}, {kUntouched, kUntouched, kUntouched});
    screen.Place(c.kind, 0, 0, 0, 1);
    screen.Place(c.kind, 1, 0, 0, 1);
    screen.Place(c.kind, 2, 300, 0, 1);
    screen.SetFocus(c.startFocus);
    RowsSet(screen.controller, "mouse_moveu", c.moved);
    RowsSetGlobal("in_pause_any", c.paused);
    RowsSetGlobal("ui_clicou_nesse_step", false);
    PlanningCommands::Held().clear();
    PlanningCommands::Owner() = c.owner;
    PlanningPointer::At(c.x, c.y);
    screen.Step(c.kind);
    EXPECT_EQ(screen.Focus(), c.focus);
    // A row that ends the step without the focus has no selection.
    const double expected = c.focus == ownFocus[c.kind] ? c.selection : -1;
    EXPECT_EQ(screen.Selection(c.kind), expected);
    EXPECT_FALSE(RowsGlobal("ui_clicou_nesse_step").asBool());
  }
  RowsSetGlobal("in_pause_any", false);
  RowsSet(screen.controller, "mouse_moveu", false);
  PlanningCommands::Owner() = 0;
}

// A row that holds the focus when its banner collapses gives it to the
// banner and drops its selection; a row without the focus leaves it.
TEST_F(StartedBundle, PlanningBannerRowsGiveTheFocusToTheirCollapsedBanner) {
  RowsScreen screen;
  ASSERT_TRUE(screen.Ready());
  PlanningCommands commands;
  RowsSet(screen.dayBanner, "estou_grande", false);
  RowsSet(screen.nightBanner, "estou_grande", false);
  const double dayIds[] = {7, 8, 9}, nightIds[] = {10, 11, 12};
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kRowsObjects[kind]);
    for (bool dayBanner : {true, false}) {
      CInstance* row = dayBanner ? screen.day[kind] : screen.night[kind];
      RowsSet(row, kRowsEntries[kind], RowsCount(3));
      RowsSet(row, kRowsSelection[kind], 1.0);
      screen.SetFocus(dayBanner ? dayIds[kind] : nightIds[kind]);
      PlanningCommands::Pressed(kR);
      kRowsStepEvents[kind](row, row);
      EXPECT_EQ(screen.Focus(), dayBanner ? 1 : 4);
      EXPECT_EQ(RowsGet(row, kRowsSelection[kind]).asReal(), -1);
    }
    screen.SetFocus(29);
    kRowsStepEvents[kind](screen.day[kind], screen.day[kind]);
    EXPECT_EQ(screen.Focus(), 29);
  }
}

// The back button selects entry 0 of a weapons row that holds none: the
// row draws nothing and raises nothing. Rows longer than the slots they were
// made with (40 weapons or items, 60 modifiers) grow their slots, lay the
// extra entries out, draw them and navigate to them.
TEST_F(StartedBundle, PlanningBannerRowsDrawOnlyTheEntriesTheyHold) {
  RowsScreen screen;
  ASSERT_TRUE(screen.Ready());
  PlanningCommands commands;
  CInstance* weapons = screen.day[kRowsWeapons];
  RowsSet(weapons, kRowsEntries[kRowsWeapons], RowsCount(0));
  RowsSet(weapons, "arma_selecionada", 0.0);
  screen.SetFocus(7);
  EXPECT_NO_THROW(kRowsDrawEvents[kRowsWeapons](weapons, weapons));
  EXPECT_NO_THROW(kRowsDrawEvents[kRowsWeapons](weapons, weapons));

  g_KZL_DeltaTime = 20000;
  const double sprite = Builtin("asset_get_index", {"spr_planejamento_icone_arma_2k"}).asReal();
  ASSERT_GE(sprite, 0);
  const int counts[] = {45, 45, 65};
  for (int kind : {kRowsWeapons, kRowsItems}) {
    SCOPED_TRACE(kRowsObjects[kind]);
    QJRValue entries = Builtin("array_create", {double(counts[kind]), 0.0});
    for (int i = 0; i < counts[kind]; ++i) QJArraySet(entries, i, RowsEntry(sprite, 1));
    RowsSet(screen.day[kind], kRowsEntries[kind], entries);
  }
  // The modifiers' entries come from the backpack at every draw.
  QJRValue good = Builtin("array_create", {double(counts[kRowsModifiers]), 0.0});
  for (int i = 0; i < counts[kRowsModifiers]; ++i)
    QJArraySet(good, i, RowsEntry(sprite, i % 2 == 0 ? 1 : -1));
  QJRValue goodLists = RowsGlobal("mochila_equipados_mod_bons");
  QJRValue mine(goodLists[0]);
  const QJRValue keptGood{mine[0]};
  QJArraySet(mine, 0, good);
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kRowsObjects[kind]);
    CInstance* row = screen.day[kind];
    RowsSet(row, kRowsSelection[kind], double(counts[kind] - 1));
    EXPECT_NO_THROW(kRowsDrawEvents[kind](row, row));
    const QJRValue targets = RowsGet(row, kRowsTargets[kind]);
    const QJRValue drawn = RowsGet(row, kRowsDrawn[kind]);
    EXPECT_GE(game_code::Length(targets), counts[kind]);
    EXPECT_GE(game_code::Length(drawn), counts[kind]);
    // The last entry's target lies below the first one's.
    const QJRValue first(targets[0]), last(targets[counts[kind] - 1]);
    EXPECT_GT(QJRValue(last[1]).asReal(), QJRValue(first[1]).asReal());
    // Right from the entry before the last reaches it.
    const double ids[] = {7, 8, 9};
    RowsSet(row, kRowsSelection[kind], double(counts[kind] - 2));
    screen.SetFocus(ids[kind]);
    RowsSetGlobal("ui_clicou_nesse_step", false);
    PlanningCommands::Pressed(kR);
    screen.Step(kind);
    EXPECT_EQ(screen.Selection(kind), counts[kind] - 1);
  }
  QJArraySet(mine, 0, keptGood);
  RowsSetGlobal("ui_clicou_nesse_step", false);
}

// Random runs of held, pressed and released commands, a moving or still
// pointer, pauses, taken steps and collapses over rows of 0 to 90 entries:
// no step or draw raises, the focus stays with nobody or one of the day
// banner's widgets, and every row's selection names one of its entries or
// none (the weapons row may keep the back button's 0 while empty).
TEST_F(StartedBundle, PlanningBannerRowsKeepTheFocusOnTheBannerUnderRandomInput) {
  RowsScreen screen;
  ASSERT_TRUE(screen.Ready());
  PlanningCommands commands;
  PlanningPointer pointer;
  const double sprite = Builtin("asset_get_index", {"spr_planejamento_icone_arma_2k"}).asReal();
  QJRValue goodLists = RowsGlobal("mochila_equipados_mod_bons"),
           badLists = RowsGlobal("mochila_equipados_mod_ruins");
  QJRValue myGood(goodLists[0]), myBad(badLists[0]);
  const QJRValue keptGood{myGood[0]}, keptBad{myBad[0]};
  const auto entries = [sprite](int n, double tipo) {
    QJRValue list = Builtin("array_create", {0.0});
    for (int i = 0; i < n; ++i) QJArraySet(list, i, RowsEntry(sprite, tipo));
    return list;
  };
  std::mt19937 random(154);
  const int commandsUsed[] = {kL, kR, kU, kD, kC, kM, kN, kP};
  const double allowed[] = {0, 1, 2, 3, 7, 8, 9};
  int counts[3] = {0, 0, 0};
  RowsSet(screen.dayBanner, "x", 1470.0);
  RowsSet(screen.dayBanner, "y", 700.0);
  g_KZL_DeltaTime = 20000;
  for (int round = 0; round < 1500; ++round) {
    if (round % 100 == 0) {
      for (int kind = 0; kind < 2; ++kind) {
        counts[kind] = int(random() % 91);
        RowsSet(screen.day[kind], kRowsEntries[kind], entries(counts[kind], 1));
      }
      const int good = int(random() % 46), bad = int(random() % 46);
      counts[kRowsModifiers] = good + bad;
      QJArraySet(myGood, 0, entries(good, 1));
      QJArraySet(myBad, 0, entries(bad, -1));
      kRowsDrawEvents[kRowsModifiers](screen.day[kRowsModifiers], screen.day[kRowsModifiers]);
    }
    SCOPED_TRACE(testing::Message() << "round " << round << " counts " << counts[0] << ", " << counts[1]
                                    << ", " << counts[2]);
    // Now and then the focus comes back into a row, as the back button or
    // the banner's expansion brings it.
    const double focus = screen.Focus();
    if ((focus != 7 && focus != 8 && focus != 9) && random() % 3 == 0) {
      RowsSet(screen.dayBanner, "estou_grande", true);
      screen.SetFocus(7);
      RowsSet(screen.day[kRowsWeapons], "arma_selecionada", 0.0);
    }
    if (random() % 50 == 0) RowsSet(screen.dayBanner, "estou_grande", false);
    PlanningCommands::Held().clear();
    for (int k = int(random() % 3); k > 0; --k)
      PlanningCommands::Held().insert({commandsUsed[random() % 8], int(random() % 3)});
    PlanningCommands::Owner() = random() % 8 == 0 ? 1 : 0;
    RowsSet(screen.controller, "mouse_moveu", random() % 2 == 0);
    PlanningPointer::At(1470 + double(random() % 1000), 700 + double(random() % 1100));
    RowsSetGlobal("in_pause_any", random() % 10 == 0);
    RowsSetGlobal("ui_clicou_nesse_step", random() % 10 == 0);
    try {
      for (int kind = 0; kind < 3; ++kind) screen.Step(kind);
      for (int kind = 0; kind < 3; ++kind) kRowsDrawEvents[kind](screen.day[kind], screen.day[kind]);
    } catch (const QJKZLException& error) {
      FAIL() << error.message();
    }
    const double now = screen.Focus();
    ASSERT_NE(std::find(std::begin(allowed), std::end(allowed), now), std::end(allowed)) << now;
    for (int kind = 0; kind < 3; ++kind) {
      const double selection = screen.Selection(kind);
      const bool emptyWeaponsFirst = kind == kRowsWeapons && counts[kind] == 0 && selection == 0;
      ASSERT_TRUE(selection >= -1 && (selection <= counts[kind] - 1 || emptyWeaponsFirst))
          << kRowsObjects[kind] << " selects " << selection;
    }
  }
  QJArraySet(myGood, 0, keptGood);
  QJArraySet(myBad, 0, keptBad);
  RowsSetGlobal("in_pause_any", false);
  RowsSetGlobal("ui_clicou_nesse_step", false);
  PlanningCommands::Owner() = 0;
}

// The surface shows the view one pixel for one room unit.
::testing::AssertionResult RowsColourNear(int x, int y, uint32_t rgb, int within = 3) {
  const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xff), b = int(rgb & 0xff);
  const uint32_t pixel = SurfacePixel(x, y - 560);
  const int pr = int(pixel & 0xff), pg = int((pixel >> 8) & 0xff), pb = int((pixel >> 16) & 0xff);
  if (std::abs(pr - r) <= within && std::abs(pg - g) <= within && std::abs(pb - b) <= within)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << pr << ", " << pg << ", " << pb << ") at " << x << ", " << y;
}

::testing::AssertionResult RowsSlotNear(const QJRValue& slots, int i, double x, double y, double s,
                                        double within = 0.01) {
  const QJRValue slot(slots[i]);
  const double at[] = {QJRValue(slot[0]).asReal(), QJRValue(slot[1]).asReal(), QJRValue(slot[2]).asReal()};
  if (std::abs(at[0] - x) <= within && std::abs(at[1] - y) <= within && std::abs(at[2] - s) <= within)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "slot " << i << " is [" << at[0] << ", " << at[1] << ", " << at[2] << "]";
}

// A later planning phase whose day banner holds the battle's starting
// weapon, an item and a good and a bad modifier: opened, its entries settle
// in their slots; the keys run through the three rows and back, the frames
// tell the good modifier from the bad one, a good modifier equipped while
// the banner is open takes its place before the bad one, and the pointer
// over the weapon selects it.
TEST_F(StartedBundle, PlanningPlayedWithTheKeysRunsThroughTheDayBannersRows) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  PlanningFrames frames(clock, {.clearEquipment = true});
  Builtin("room_goto", {3.0});
  frames.Step();
  const QJRValue item = CallGlobal("item_equipar", {"IT001", "Dia", 0.0, true});
  const QJRValue good = CallGlobal("modificador_equipar", {"MO000", "Dia", 0.0, true});
  const QJRValue bad = CallGlobal("modificador_equipar", {"MO010", "Dia", 0.0, true});
  ASSERT_NE(item.asReal(), -4);
  ASSERT_NE(good.asReal(), -4);
  ASSERT_NE(bad.asReal(), -4);
  RowsSetGlobal("linha_do_tempo_turno_atual", 3.0);
  RowsSetGlobal("cronometro_time_atual", 1e12);
  for (int i = 0; i < 5 && Current_Room != kRowsRoom; ++i) frames.Step();
  ASSERT_EQ(Current_Room, kRowsRoom) << console.Text();
  Builtin("layer_enable_fx", {"Blur_UI", false});
  CInstance* controller = RowsFirst("obj_planejamento_controller");
  ASSERT_NE(controller, nullptr);
  CInstance* day = nullptr;
  for (int i = 0; i < 2; ++i) {
    CInstance* banner = RowsFirst("obj_planejamento_banner_personagem", i);
    ASSERT_NE(banner, nullptr);
    if (game_code::Equal(RowsGet(banner, "periodo_do_dia"), QJRValue("Dia"))) day = banner;
  }
  ASSERT_NE(day, nullptr);
  CInstance* rows[3];
  for (int kind = 0; kind < 3; ++kind) {
    rows[kind] = CInstance::Find(RowsGet(day, kRowsInBanner[kind]).asInt32());
    ASSERT_NE(rows[kind], nullptr);
  }
  const auto focus = [controller] { return RowsGet(controller, "botao_selecionado").asReal(); };
  const auto selection = [&rows](int kind) { return RowsGet(rows[kind], kRowsSelection[kind]).asReal(); };
  // The camera settles on the room's view first.
  frames.Step(150);
  frames.PointAt(2100, 1000);
  frames.Step(2);
  ASSERT_EQ(focus(), 1);
  frames.input.KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE);
  frames.Step();
  frames.input.KeyUp(SDL_SCANCODE_SPACE, SDLK_SPACE);
  ASSERT_EQ(focus(), 2);
  frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  ASSERT_EQ(focus(), 3);
  // The opening holds the slots still until the banner's frame passes 4,
  // which takes the banner's art about 56 of these steps; 150 steps bring
  // them within 0.05 of their slots.
  frames.Step(150);
  EXPECT_TRUE(RowsSlotNear(RowsGet(rows[kRowsWeapons], kRowsDrawn[kRowsWeapons]), 0, 595, 180, 0.9, 0.05));
  EXPECT_TRUE(RowsSlotNear(RowsGet(rows[kRowsItems], kRowsDrawn[kRowsItems]), 0, 599.375, 400, 1, 0.05));
  const QJRValue modifiers = RowsGet(rows[kRowsModifiers], kRowsDrawn[kRowsModifiers]);
  EXPECT_TRUE(RowsSlotNear(modifiers, 0, 520, 700, 0.9, 0.05));
  EXPECT_TRUE(RowsSlotNear(modifiers, 1, 670, 700, 0.9, 0.05));
  const QJRValue shown = RowsGet(rows[kRowsModifiers], kRowsEntries[kRowsModifiers]);
  ASSERT_EQ(game_code::Length(shown), 2);
  EXPECT_TRUE(game_code::Equal(QJRValue(shown[0]), good));
  EXPECT_TRUE(game_code::Equal(QJRValue(shown[1]), bad));

  frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  EXPECT_EQ(focus(), 7);
  EXPECT_EQ(selection(kRowsWeapons), 0);
  frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  EXPECT_EQ(focus(), 8);
  EXPECT_EQ(selection(kRowsItems), 0);
  EXPECT_EQ(selection(kRowsWeapons), -1);
  frames.Tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
  EXPECT_EQ(focus(), 9);
  EXPECT_EQ(selection(kRowsModifiers), 0);
  DrawFrames();  // the frames read below
  frames.Tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  EXPECT_EQ(focus(), 9);
  EXPECT_EQ(selection(kRowsModifiers), 1);
  // The good frame under the first modifier, the bad one under the second,
  // and the focus outline just below the second.
  EXPECT_TRUE(RowsColourNear(2086, 1595, 0x1b4f72));
  EXPECT_TRUE(RowsColourNear(2236, 1595, 0x78281f));
  EXPECT_TRUE(RowsColourNear(2236, 1605, 0xe59840));
  DropFrames();
  frames.Tap(SDL_SCANCODE_UP, SDLK_UP);
  EXPECT_EQ(focus(), 8);
  EXPECT_EQ(selection(kRowsItems), 0);
  frames.Tap(SDL_SCANCODE_Q, SDLK_q);
  EXPECT_EQ(focus(), 7);
  EXPECT_EQ(selection(kRowsWeapons), 0);
  frames.Tap(SDL_SCANCODE_UP, SDLK_UP);
  EXPECT_EQ(focus(), 3);

  // A second good modifier while the banner is open.
  const QJRValue better = CallGlobal("modificador_equipar", {"MO001", "Dia", 0.0, true});
  ASSERT_NE(better.asReal(), -4);
  frames.Step();
  const QJRValue now = RowsGet(rows[kRowsModifiers], kRowsEntries[kRowsModifiers]);
  ASSERT_EQ(game_code::Length(now), 3);
  EXPECT_TRUE(game_code::Equal(QJRValue(now[1]), better));
  EXPECT_TRUE(game_code::Equal(QJRValue(now[2]), bad));
  frames.Step(150);
  const QJRValue three = RowsGet(rows[kRowsModifiers], kRowsDrawn[kRowsModifiers]);
  EXPECT_TRUE(RowsSlotNear(three, 0, 445, 700, 0.9));
  EXPECT_TRUE(RowsSlotNear(three, 1, 595, 700, 0.9));
  EXPECT_TRUE(RowsSlotNear(three, 2, 745, 700, 0.9));

  // The pointer inside the weapon's circle.
  frames.PointAt(2161, 980);
  frames.Step(2);
  EXPECT_EQ(focus(), 7);
  EXPECT_EQ(selection(kRowsWeapons), 0);
}

}  // namespace
