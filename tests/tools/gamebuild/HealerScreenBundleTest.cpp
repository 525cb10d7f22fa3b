// The healer screen (room 7) in the started bundle: what entering it makes,
// the controller's focus rings by the released commands of one step, the
// button action on the controller's state, the buttons' sprites, places,
// outline and tap, a play-through with real keys over frames with the side
// menu's decoration in the frame, and her levels saved by a setter and
// loaded by the next start of the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Step/Step.h"
#include "Platform/Timing.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SaveFile.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_controle_tela_benzedeira_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_botao_benzedeira_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_botao_benzedeira_Gesture_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr int kBzRoom = 7, kBzCamp = 2, kBzHome = 9;
constexpr int kBzKeyLeft = 74, kBzKeyRight = 39, kBzKeyUp = 38, kBzKeyDown = 40, kBzKeySpace = 32;

std::vector<CInstance*> BzAll(const char* object) {
  std::vector<CInstance*> found;
  const int index = Object_Find(object);
  for (int i = 0; i < QJKZL_instance_number(nullptr, nullptr, index); ++i)
    found.push_back(CInstance::Find(Builtin("instance_find", {double(index), double(i)}).asInt32()));
  return found;
}
QJRValue BzGet(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
double BzReal(CInstance* instance, const char* name) { return BzGet(instance, name).asReal(); }
void BzSet(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
void BzSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
CInstance* BzController() {
  const std::vector<CInstance*> all = BzAll("obj_controle_tela_benzedeira");
  return all.size() == 1 ? all[0] : nullptr;
}
CInstance* BzButton(double tipo) {
  for (CInstance* button : BzAll("obj_botao_benzedeira"))
    if (BzReal(button, "tipo") == tipo) return button;
  return nullptr;
}
double BzBuiltinVariable(CInstance* instance, const char* name) {
  QJBuiltinVariable variable(name);
  return variable.Get(instance).asReal();
}

// Enters the healer screen afresh for player 0, and goes back to where the
// boot left the game (room 9) at the end.
class BzScreen {
 public:
  BzScreen() {
    BzSetGlobal("player_interacted", 0.0);
    BzSetGlobal("ui_clicou_nesse_step", false);
    InputState_Reset();
    if (Current_Room == kBzRoom)
      Builtin("room_restart");
    else
      Builtin("room_goto", {double(kBzRoom)});
    MainLoop_Process();
  }
  ~BzScreen() {
    InputState_Reset();
    BzSetGlobal("ui_clicou_nesse_step", false);
    if (Current_Room != kBzHome) {
      Builtin("room_goto", {double(kBzHome)});
      MainLoop_Process();
    }
  }
  BzScreen(const BzScreen&) = delete;
  BzScreen& operator=(const BzScreen&) = delete;
};

// A global function replaced while one lives: the calls' arguments, and an
// answer.
class BzSpy {
 public:
  BzSpy(const char* name, double answer = 0)
      : name_(name), original_(QJMemberGet(g_pGlobal, QJMemberName(name).Id())) {
    calls().clear();
    Answer() = answer;
    QJRValue recorder;
    QJSetScriptRef(&recorder, Record, nullptr);
    BzSetGlobal(name, recorder);
  }
  ~BzSpy() { BzSetGlobal(name_, original_); }
  BzSpy(const BzSpy&) = delete;
  BzSpy& operator=(const BzSpy&) = delete;
  static std::vector<std::vector<double>>& calls() {
    static std::vector<std::vector<double>> recorded;
    return recorded;
  }

 private:
  static double& Answer() {
    static double answer = 0;
    return answer;
  }
  static RValue& Record(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    std::vector<double> call;
    for (int i = 0; i < argc; ++i) call.push_back(QJRValue(*args[i]).asReal());
    calls().push_back(std::move(call));
    const QJRValue answer(Answer());
    RValue_Assign(&result, &answer);
    return result;
  }
  const char* name_;
  QJRValue original_;
};

std::vector<std::string> BzActionLines(const std::string& console) {
  std::vector<std::string> lines;
  for (size_t at = console.find("AÇÃO -- "); at != std::string::npos; at = console.find("AÇÃO -- ", at + 1))
    lines.push_back(console.substr(at, console.find('\n', at) - at));
  return lines;
}

TEST_F(StartedBundle, HealerScreenEnteringMakesItsButtonsAndOneEntryPerUpgradableRow) {
  BzScreen screen;
  ASSERT_EQ(Current_Room, kBzRoom);
  CInstance* controller = BzController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(BzReal(controller, "botao_selecionado"), 4);
  EXPECT_EQ(BzReal(controller, "botao_clicado_submenu"), 10);
  EXPECT_FALSE(BzGet(controller, "submenu_visivel").asBool());
  MainLoop_Process();  // the buttons' first step places them

  const std::vector<CInstance*> buttons = BzAll("obj_botao_benzedeira");
  std::multiset<double> kinds;
  for (CInstance* button : buttons) kinds.insert(BzReal(button, "tipo"));
  EXPECT_EQ(kinds, (std::multiset<double>{1, 2, 3, 4, 5, 6, 7, 10}));
  const double ui = Builtin("layer_get_id", {"UI"}).asReal();
  const double side = Builtin("layer_get_id", {"Submenu_lateral"}).asReal();
  const struct {
    double tipo;
    double normal, selecionado;
    double layer;
    double xstart, ystart;  // -1: not checked
  } cases[] = {{1, 795, 795, ui, -1, -1},      {2, 797, 797, ui, 800, 900},    {3, 799, 799, ui, 1100, 900},
               {4, 801, 801, ui, 1400, 900},   {10, 759, 767, side, 512, 672}, {5, 761, 769, side, 512, 928},
               {6, 763, 771, side, 512, 1184}, {7, 765, 773, side, 512, 1440}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tipo);
    CInstance* button = BzButton(c.tipo);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(BzReal(button, "spr_normal"), c.normal);
    EXPECT_EQ(BzReal(button, "spr_selecionado"), c.selecionado);
    EXPECT_EQ(BzBuiltinVariable(button, "layer"), c.layer);
    if (c.xstart >= 0) {
      EXPECT_EQ(BzBuiltinVariable(button, "xstart"), c.xstart);
      EXPECT_EQ(BzBuiltinVariable(button, "ystart"), c.ystart);
    }
    if (c.layer == side) {  // closed side menu: off the screen
      EXPECT_EQ(BzBuiltinVariable(button, "x"), -1000);
      EXPECT_EQ(BzBuiltinVariable(button, "y"), -1000);
    }
  }
  CInstance* close = BzButton(1);
  const double camX = Global("cam_x").asReal(), camY = Global("cam_y").asReal();
  EXPECT_EQ(BzBuiltinVariable(close, "x"), camX + Global("xMEIO").asReal() - 350);
  EXPECT_EQ(BzBuiltinVariable(close, "y"), camY - Global("yMEIO").asReal());

  // Every row of the data files can be upgraded: 14 general, 12 by day, 12 by night.
  EXPECT_EQ(InstanceCount("obj_bencao_tela_benzedeira"), 38);
  const std::vector<CInstance*> panels = BzAll("obj_painel_bencaos_tela_benzedeira");
  ASSERT_EQ(panels.size(), 1u);
  const QJRValue geral = BzGet(panels[0], "atributos_geral");
  ASSERT_EQ(game_code::Length(geral), 14);
  for (int i = 0; i < 14; ++i) {
    CInstance* entry = CInstance::Find(QJRValue(geral[i]).asInt32());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(BzReal(entry, "atributo_relacionado"), i);
    EXPECT_EQ(BzReal(entry, "index"), i);
  }
  for (const char* half : {"atributos_persongem_dia", "atributos_persongem_noite"}) {
    const QJRValue entries = BzGet(panels[0], half);
    ASSERT_EQ(game_code::Length(entries), 12) << half;
    CInstance* last = CInstance::Find(QJRValue(entries[11]).asInt32());
    EXPECT_EQ(BzReal(last, "atributo_relacionado"), 12);
    EXPECT_EQ(BzReal(last, "index"), 0);
  }
}

// The controller's step, case by case: the side menu, both focuses, the
// commands released in the step and whether another input took the step.
TEST_F(StartedBundle, HealerScreenReleasedCommandsMoveTheFocusRings) {
  BzScreen screen;
  CInstance* controller = BzController();
  ASSERT_NE(controller, nullptr);
  enum : int { L = 1, R = 2, U = 4, D = 8, C = 16 };
  const struct {
    bool open;
    double main, submenu;
    int keys;
    bool claimed;
    double mainAfter, submenuAfter;
    bool claimedAfter;
    const char* line;  // the action's, "" for none
  } cases[] = {
      // five released together: only up acts
      {false, 3, 10, L | R | U | D | C, false, 1, 10, true, ""},
      // a step another input took: nothing acts
      {false, 3, 10, U | C, true, 3, 10, true, ""},
      // the main ring: up to close from anywhere, down only from close, a ring of tabs
      {false, 1, 10, U, false, 1, 10, true, ""},
      {false, 4, 10, U, false, 1, 10, true, ""},
      {false, 1, 10, D, false, 2, 10, true, ""},
      {false, 3, 10, D, false, 3, 10, true, ""},
      {false, 2, 10, R, false, 3, 10, true, ""},
      {false, 4, 10, R, false, 2, 10, true, ""},
      {false, 2, 10, L, false, 4, 10, true, ""},
      {false, 3, 10, L, false, 2, 10, true, ""},
      {false, 2, 7, C, false, 2, 5, true, "AÇÃO -- BT_DIA_BENZEDEIRA"},
      // the side menu's ring 10, 5, 6, 7; right and left take the step and move nothing
      {true, 4, 10, U, false, 4, 7, true, ""},
      {true, 4, 5, U, false, 4, 10, true, ""},
      {true, 4, 7, U, false, 4, 6, true, ""},
      {true, 4, 7, D, false, 4, 10, true, ""},
      {true, 4, 6, D, false, 4, 7, true, ""},
      {true, 4, 5, R, false, 4, 5, true, ""},
      {true, 3, 5, L, false, 3, 5, true, ""},
      {true, 4, 6, C, false, 4, 6, true, "AÇÃO -- BT_SUBMENU_NOITE_BENZEDEIRA"},
      {true, 4, 10, C, false, 4, -1, true, "AÇÃO -- BT_SUBMENU_FECHAR_BENZEDEIRA"},
      // closed by its close button and opened by a tab: nothing to move or confirm
      {true, 3, -1, U, false, 3, -1, true, ""},
      {true, 3, -1, D, false, 3, -1, true, ""},
      {true, 3, -1, C, false, 3, -1, true, ""},
      {false, 3, 10, 0, false, 3, 10, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "open " << c.open << " main " << c.main << " submenu " << c.submenu
                                    << " keys " << c.keys << " claimed " << c.claimed);
    BzSet(controller, "submenu_visivel", c.open);
    BzSet(controller, "botao_selecionado", c.main);
    BzSet(controller, "botao_clicado_submenu", c.submenu);
    BzSetGlobal("ui_clicou_nesse_step", c.claimed);
    InputState_Reset();
    const std::pair<int, int> keys[] = {
        {L, kBzKeyLeft}, {R, kBzKeyRight}, {U, kBzKeyUp}, {D, kBzKeyDown}, {C, kBzKeySpace}};
    for (const auto& [bit, key] : keys)
      if (c.keys & bit) IO_StepState().keyReleased[key] = 1;
    runner_test::ConsoleCapture console;
    kzl_Object_obj_controle_tela_benzedeira_Step_0(controller, controller);
    InputState_Reset();
    EXPECT_EQ(BzReal(controller, "botao_selecionado"), c.mainAfter);
    EXPECT_EQ(BzReal(controller, "botao_clicado_submenu"), c.submenuAfter);
    EXPECT_EQ(Global("ui_clicou_nesse_step").asBool(), c.claimedAfter);
    const std::vector<std::string> lines = BzActionLines(console.Text());
    EXPECT_EQ(lines, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

// The action on the controller's state: the tabs open the side menu (only
// the day tab moves its focus), its close button closes it and clears the
// focus, the close button leaves for the camp.
TEST_F(StartedBundle, HealerScreenActionsChangeTheSideMenu) {
  BzScreen screen;
  CInstance* controller = BzController();
  ASSERT_NE(controller, nullptr);
  const struct {
    QJRValue tipo;
    bool open;
    double submenu;
    bool openAfter;
    double submenuAfter;
    const char* line;
  } cases[] = {
      {QJRValue(2.0), false, 7, true, 5, "AÇÃO -- BT_DIA_BENZEDEIRA"},
      {QJRValue(3.0), false, 7, true, 7, "AÇÃO -- BT_NOITE_BENZEDEIRA"},
      {QJRValue(4.0), true, 6, true, 6, "AÇÃO -- BT_NEUTRO_BENZEDEIRA"},
      {QJRValue(10.0), true, 6, false, -1, "AÇÃO -- BT_SUBMENU_FECHAR_BENZEDEIRA"},
      {QJRValue(5.0), true, 6, true, 6, "AÇÃO -- BT_SUBMENU_DIA_BENZEDEIRA"},
      {QJRValue(8.0), false, 6, false, 6, "AÇÃO -- BT_RESET_BENZEDEIRA"},
      {QJRValue(9.0), false, 6, false, 6, "AÇÃO -- BT_UPGRADE_BENZEDEIRA"},
      {QJRValue(11.0), false, 7, false, 7, ""},
      {QJRValue("BT_DIA_BENZEDEIRA"), false, 7, false, 7, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    BzSet(controller, "submenu_visivel", c.open);
    BzSet(controller, "botao_clicado_submenu", c.submenu);
    runner_test::ConsoleCapture console;
    CallGlobal("acao_do_botao_benzedeira", {c.tipo}, controller);
    EXPECT_EQ(BzGet(controller, "submenu_visivel").asBool(), c.openAfter);
    EXPECT_EQ(BzReal(controller, "botao_clicado_submenu"), c.submenuAfter);
    EXPECT_EQ(BzActionLines(console.Text()),
              *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
  runner_test::ConsoleCapture console;
  CallGlobal("acao_do_botao_benzedeira", {1}, controller);
  EXPECT_EQ(BzActionLines(console.Text()), std::vector<std::string>{"AÇÃO -- BT_FECHAR_BENZEDEIRA"});
  EXPECT_EQ(BzReal(controller, "ROOM_PREV"), 6);  // the planning room precedes it
  EXPECT_EQ(BzReal(controller, "room_destino"), 6);
  MainLoop_Process();
  EXPECT_EQ(Current_Room, kBzCamp);
}

// Draw picks the selected sprite for the focus of the open or closed menu
// and outlines both focuses; a tap acts only for the player who owns the
// pointer.
TEST_F(StartedBundle, HealerButtonsShowTheFocusAndTakeTheOwnersTap) {
  BzScreen screen;
  // The 1k sprites, the indices of the table; the size as it was after.
  struct Size {
    QJRValue before = QJMemberGet(g_pGlobal, QJMemberName("ram_texture_size").Id());
    ~Size() { SetTextureSize(before.asReal()); }
  } size;
  SetTextureSize(0);
  CInstance* controller = BzController();
  ASSERT_NE(controller, nullptr);
  const struct {
    double tipo;
    bool open;
    double main, submenu;
    double sprite;
    bool outlined;
  } cases[] = {{10, true, 4, 10, 767, true}, {10, true, 4, 5, 759, false},  {5, false, 4, 5, 761, true},
               {4, true, 4, 5, 801, true},   {4, false, 3, 10, 801, false}, {2, false, 2, 10, 797, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tipo " << c.tipo << " open " << c.open);
    BzSet(controller, "submenu_visivel", c.open);
    BzSet(controller, "botao_selecionado", c.main);
    BzSet(controller, "botao_clicado_submenu", c.submenu);
    BzSpy outline("draw_self_selected");
    kzl_Object_obj_botao_benzedeira_Draw_0(BzButton(c.tipo), BzButton(c.tipo));
    EXPECT_EQ(BzBuiltinVariable(BzButton(c.tipo), "sprite_index"), c.sprite);
    const std::vector<std::vector<double>> outlined =
        c.outlined ? std::vector<std::vector<double>>{{3774599, 13, 25, 32}}
                   : std::vector<std::vector<double>>{};
    EXPECT_EQ(BzSpy::calls(), outlined);
  }

  BzSet(controller, "submenu_visivel", false);
  BzSet(controller, "botao_selecionado", 4.0);
  {
    BzSpy clicked("comando_player_clicked", 1);
    runner_test::ConsoleCapture console;
    kzl_Object_obj_botao_benzedeira_Gesture_0(BzButton(3), BzButton(3));
    EXPECT_EQ(BzReal(controller, "botao_selecionado"), 4);
    EXPECT_TRUE(BzActionLines(console.Text()).empty());
  }
  BzSpy clicked("comando_player_clicked", 0);
  {
    runner_test::ConsoleCapture console;
    kzl_Object_obj_botao_benzedeira_Gesture_0(BzButton(3), BzButton(3));
    EXPECT_EQ(BzReal(controller, "botao_selecionado"), 3);
    EXPECT_TRUE(BzGet(controller, "submenu_visivel").asBool());
    EXPECT_EQ(BzActionLines(console.Text()), std::vector<std::string>{"AÇÃO -- BT_NOITE_BENZEDEIRA"});
  }
  // A tap leaves the step's input to the commands: a released up in the same
  // step still acts.
  EXPECT_FALSE(Global("ui_clicou_nesse_step").asBool());
  BzSet(controller, "botao_clicado_submenu", 6.0);
  InputState_Reset();
  IO_StepState().keyReleased[kBzKeyUp] = 1;
  kzl_Object_obj_controle_tela_benzedeira_Step_0(controller, controller);
  InputState_Reset();
  EXPECT_EQ(BzReal(controller, "botao_clicado_submenu"), 5);
  BzSetGlobal("ui_clicou_nesse_step", false);
  // With the side menu open a tab's tap sets the side menu's focus, which
  // the day tab's action then moves to its day entry.
  BzSet(controller, "botao_clicado_submenu", 7.0);
  kzl_Object_obj_botao_benzedeira_Gesture_0(BzButton(2), BzButton(2));
  EXPECT_EQ(BzReal(controller, "botao_clicado_submenu"), 5);
  EXPECT_EQ(BzReal(controller, "botao_selecionado"), 3);
}

// A button of a kind with no sprites of its own shows the day tab's in both states.
TEST_F(StartedBundle, HealerButtonsOfOtherKindsShowTheDayTabsSprite) {
  BzScreen screen;
  QJRValue values;
  QJSetInstance(&values);
  QJMemberSet(values.pObj, QJMemberName("tipo").Id(), QJRValue(12.0));
  const double id =
      Builtin("instance_create_layer", {0.0, 0.0, "UI", double(Object_Find("obj_botao_benzedeira")), values})
          .asReal();
  CInstance* button = CInstance::Find(int(id));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(BzReal(button, "spr_normal"), 797);
  EXPECT_EQ(BzReal(button, "spr_selecionado"), 797);
  Builtin("instance_destroy", {id});
}

// The panel makes entries only for the rows that can be upgraded: cell 1 of
// the healer rows, set here and put back after.
TEST_F(StartedBundle, HealerPanelMakesEntriesOnlyForUpgradableRows) {
  BzScreen screen;
  // Cell 1 of every row, each array written back into the one holding it.
  const auto setFlags = [](auto general, auto character) {
    QJRValue gerais = Global("benzedeira_atributos_gerais");
    for (int i = 0; i < 14; ++i) {
      QJRValue row(gerais[i]);
      QJArraySet(row, 1, QJRValue(general(i)));
      QJArraySet(gerais, i, row);
    }
    BzSetGlobal("benzedeira_atributos_gerais", gerais);
    QJRValue table = Global("conteudo_personagens_jogaveis");
    QJRValue pe000(table[0]);
    QJRValue data(pe000[28]);
    for (int h = 0; h < 2; ++h) {
      QJRValue half(data[h]);
      for (int i = 1; i <= 12; ++i) {
        QJRValue row(half[i]);
        QJArraySet(row, 1, QJRValue(character(h, i)));
        QJArraySet(half, i, row);
      }
      QJArraySet(data, h, half);
    }
    QJArraySet(pe000, 28, data);
    QJArraySet(table, 0, pe000);
    BzSetGlobal("conteudo_personagens_jogaveis", table);
  };
  struct Back {
    std::function<void()> undo;
    ~Back() { undo(); }
  } back{[setFlags] { setFlags([](int) { return true; }, [](int, int) { return true; }); }};
  const auto makePanel = [] {
    const double id = Builtin("instance_create_layer",
                              {0.0, 0.0, "UI", double(Object_Find("obj_painel_bencaos_tela_benzedeira"))})
                          .asReal();
    return CInstance::Find(int(id));
  };
  const auto related = [](CInstance* panel, const char* list, const char* variable) {
    std::vector<double> values;
    const QJRValue entries = BzGet(panel, list);
    for (int i = 0; i < game_code::Length(entries); ++i)
      values.push_back(BzReal(CInstance::Find(QJRValue(entries[i]).asInt32()), variable));
    return values;
  };

  setFlags([](int i) { return i == 3 || i == 7; }, [](int h, int i) { return h == 0 && i == 5; });
  const int before = InstanceCount("obj_bencao_tela_benzedeira");
  CInstance* panel = makePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(related(panel, "atributos_geral", "atributo_relacionado"), (std::vector<double>{3, 7}));
  EXPECT_EQ(related(panel, "atributos_geral", "index"), (std::vector<double>{0, 1}));
  EXPECT_EQ(related(panel, "atributos_persongem_dia", "atributo_relacionado"), (std::vector<double>{5}));
  EXPECT_TRUE(related(panel, "atributos_persongem_noite", "atributo_relacionado").empty());
  EXPECT_EQ(InstanceCount("obj_bencao_tela_benzedeira"), before + 3);

  setFlags([](int) { return false; }, [](int, int) { return false; });
  CInstance* empty = makePanel();
  ASSERT_NE(empty, nullptr);
  for (const char* list : {"atributos_geral", "atributos_persongem_dia", "atributos_persongem_noite"})
    EXPECT_EQ(game_code::Length(BzGet(empty, list)), 0) << list;
  EXPECT_EQ(InstanceCount("obj_bencao_tela_benzedeira"), before + 3);
}

// The runner's frames on a step clock with the window's keyboard as SDL events.
class BzFrames {
 public:
  BzFrames() {
    Timing_SetClock(&clock_);
    Timing_Init();
    SDLInputSource_Install();
    DoAStep();
  }
  ~BzFrames() {
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    InputState_Reset();
  }
  BzFrames(const BzFrames&) = delete;
  BzFrames& operator=(const BzFrames&) = delete;
  void Step() {
    clock_.now += 16667;
    DoAStep();
    DoAStep_CheckRoomChange();
  }
  // Down in one frame, up (released) in the next.
  void Press(SDL_Scancode scancode) {
    Key(true, scancode);
    Step();
    Key(false, scancode);
    Step();
  }

 private:
  void Key(bool down, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDLInputSource_Main().Take(event);
  }
  StepClock clock_;
};

// Confirm, up, confirm, down, confirm, left (J) and confirm, one release a
// frame: the neutral tab opens the side menu, its neutral entry and its close
// button act, then the night tab opens it again. The side menu's buttons
// stand at home only while it is open, and its decoration is in the frame.
TEST_F(StartedBundle, HealerScreenPlayedWithKeys) {
  BzScreen screen;
  CInstance* controller = BzController();
  ASSERT_NE(controller, nullptr);
  // The blur's drawing is another test's; its filter is off here, where it
  // would cost most of each frame, and the radius the controller sets is read.
  struct Filter {
    Filter() { Builtin("layer_enable_fx", {"Blur_UI", false}); }
    ~Filter() { Builtin("layer_enable_fx", {"Blur_UI", true}); }
  } filter;
  BzFrames frames;
  runner_test::ConsoleCapture console;
  const struct {
    SDL_Scancode key;
    bool open;
  } presses[] = {{SDL_SCANCODE_SPACE, true}, {SDL_SCANCODE_UP, true},     {SDL_SCANCODE_SPACE, true},
                 {SDL_SCANCODE_DOWN, true},  {SDL_SCANCODE_SPACE, false}, {SDL_SCANCODE_J, false},
                 {SDL_SCANCODE_SPACE, true}};
  for (const auto& p : presses) {
    if (&p == &presses[std::size(presses) - 1]) DrawFrames();  // the last frame is read below
    frames.Press(p.key);
    frames.Step();  // the buttons created after the controller follow its state a step later
    SCOPED_TRACE(SDL_GetScancodeName(p.key));
    ASSERT_EQ(BzGet(controller, "submenu_visivel").asBool(), p.open);
    const double ys[] = {672, 928, 1184, 1440};
    const double tipos[] = {10, 5, 6, 7};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(BzBuiltinVariable(BzButton(tipos[i]), "x"), p.open ? 512 : -1000);
      EXPECT_EQ(BzBuiltinVariable(BzButton(tipos[i]), "y"), p.open ? ys[i] : -1000);
    }
  }
  EXPECT_EQ(
      BzActionLines(console.Text()),
      (std::vector<std::string>{"AÇÃO -- BT_NEUTRO_BENZEDEIRA", "AÇÃO -- BT_SUBMENU_NEUTRO_BENZEDEIRA",
                                "AÇÃO -- BT_SUBMENU_FECHAR_BENZEDEIRA", "AÇÃO -- BT_NOITE_BENZEDEIRA"}));

  const QJRValue blur = Builtin("layer_get_fx", {"Blur_UI"});
  EXPECT_EQ(Builtin("fx_get_parameter", {blur, "g_Radius"}).asReal(), 20);
  // The side menu is open: decoration 787 (the 1k one, at scale 2) is drawn
  // around room point (2688, 640); a point inside it, below its label and
  // clear of the decoration drawn over its right side, shows its colour.
  const double camera = Builtin("view_get_camera", {0.0}).asReal();
  const double viewX = Builtin("camera_get_view_x", {camera}).asReal();
  const double viewY = Builtin("camera_get_view_y", {camera}).asReal();
  const double pixel =
      Builtin("surface_getpixel", {double(g_ApplicationSurface), 2688 - viewX, 780 - viewY}).asReal();
  EXPECT_EQ(pixel, double(0x325a14));  // #145a32 as surface_getpixel answers it
}

// A setter saves at once into the save file, whose ini the reference
// script deciphers; the next start of the game loads the levels.
TEST_F(StartedBundle, HealerLevelsSetInOneStartAreLoadedByTheNext) {
  const fs::path saved = *folder / "save" / "zKlemts" / "memory_card_01.zklemt";
  const std::string before = ReadText(saved);
  CallGlobal("benzedeira_set_level_atributo_geral", {4, 3});
  CallGlobal("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Noite", 3});
  // Levels back to the start in memory only, and the save as it was, at the end.
  struct Restore {
    std::string bytes;
    fs::path file;
    ~Restore() {
      CallGlobal("benzedeira_set_level_atributo_geral", {4, 1, false});
      CallGlobal("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Noite", 1, false});
      std::ofstream(file, std::ios::binary) << bytes;
    }
  } restore{before, saved};

  // In this process: the levels back to 1 in memory, then the boot's load.
  CallGlobal("benzedeira_set_level_atributo_geral", {4, 1, false});
  CallGlobal("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Noite", 1, false});
  {
    runner_test::ConsoleCapture quiet;
    CInstance* global = AsInstance(g_pGlobal);
    game_code::LoadSaveAtBoot(global, global);
  }
  EXPECT_EQ(CallGlobal("benzedeira_get_level_atributo_geral", {4}).asReal(), 3);
  EXPECT_EQ(CallGlobal("benzedeira_get_level_atributo_personagem", {"PE000", 3, "Noite"}).asReal(), 3);
  EXPECT_EQ(CallGlobal("benzedeira_get_level_atributo_personagem", {"PE000", 3, "Dia"}).asReal(), 1);
  EXPECT_EQ(CallGlobal("benzedeira_get_valor_atributo_geral", {4}).asReal(), 2);  // row 4's level-3 value

  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string script = std::string(RUNNER_TEST_DATA_DIR) + "/gamecipher/reference_cipher.py";
  const fs::path text = *folder / "healer-save.txt";
  const std::string command = std::string("CIPHER_KEY='") + game_cipher::kDefaultSaveKey + "' python3 '" +
                              script + "' decode '" + saved.string() + "' > '" + text.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string ini = ReadText(text);
  EXPECT_NE(ini.find("CARTAS_REROLLS=\"3.000000\""), std::string::npos) << ini;

  const fs::path data = *folder / "healer-next-start";
  fs::create_directories(data / "Cartas" / "zKlemts");
  fs::copy_file(saved, data / "Cartas" / "zKlemts" / "memory_card_01.zklemt",
                fs::copy_options::overwrite_existing);
  const runner_test::RunResult run = RunGame(data, *folder);
  EXPECT_NE(run.output.find("carreguei benzedeira: [benzedeira_geral] CARTAS_REROLLS = 3\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("carreguei benzedeira: [benzedeira_personagem_PE000_Noite] ARMADURA = 3\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("[benzedeira_personagem_PE000_Dia] ARMADURA"), std::string::npos) << run.output;
}

}  // namespace
