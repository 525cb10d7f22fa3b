// The camp of the started bundle as a player meets it: the interaction
// circle of the interactive and character parents, the characters' actions
// and panels, the tent and its lizard, the station that leads to battle, and
// the scenery's sprites (the camp's props and rocks, the ground tiles, the
// battle ground's props), on the real room 2 and, stepped on the test clock,
// with keys injected.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/Step/Step.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_pai_interativos_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_pai_interativos_Gesture_0(CInstance* self, CInstance* other);
void kzl_Object_obj_pai_npc_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_pai_npc_Gesture_0(CInstance* self, CInstance* other);
void kzl_Object_obj_cenario_acampamento_pai_Draw_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr int kCampRoomIndex = 2;
constexpr double kNoone = -4;

QJRValue CampVar(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
void SetCampVar(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
double IdOf(CInstance* instance) { return CampVar(instance, "id").asReal(); }
CInstance* CampInstance(const QJRValue& id) { return CInstance::Find(id.asInt32()); }
CInstance* NthOf(const char* object, int n) {
  return CampInstance(Builtin("instance_find", {Object_Find(object), double(n)}));
}
CInstance* CreateIn(const char* layer, double x, double y, const char* object) {
  return CampInstance(Builtin("instance_create_layer", {x, y, layer, Object_Find(object)}));
}
// The live instance of placed instance `placed` of the camp.
CInstance* PlacedInCamp(int placed) {
  return CInstance::Find(Room_Data(kCampRoomIndex)->m_pStorageInstances->records[placed]->id);
}
// The name of the sprite the instance shows.
std::string SpriteShown(CInstance* instance) {
  const QJRValue name = Builtin("sprite_get_name", {CampVar(instance, "sprite_index")});
  return name.Kind() == VALUE_STRING ? RValue_StringText(&name) : "(none)";
}
QJRValue CallOwn(CInstance* instance, const char* method) {
  QJRValue callee = CampVar(instance, method), result;
  QJKZL_CallMethod(instance, instance, result, 0, &callee, nullptr);
  return result;
}
QJRValue CampGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
// event_perform(type, number) run by the instance, as its own code would.
void PerformEvent(CInstance* instance, double type, double number) {
  int id = -1;
  ASSERT_TRUE(Code_Function_Find("event_perform", &id));
  QJRValue eventType(type), eventNumber(number), result;
  RValue* arguments[] = {&eventType, &eventNumber};
  QJKZL_CallLegacyFunction(instance, instance, result, 2, id, arguments);
}
bool Flag(const char* name) { return CampGlobal(name).asBool(); }
void SetFlag(const char* name, bool value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), QJRValue(value));
}

// Enters the camp afresh (through the speed-test room when already there).
void EnterCamp() {
  if (Current_Room == kCampRoomIndex) {
    Builtin("room_goto", {4.0});
    DoAStep_CheckRoomChange();
  }
  Builtin("room_goto", {double(kCampRoomIndex)});
  DoAStep_CheckRoomChange();
  ASSERT_EQ(Current_Room, kCampRoomIndex);
}

// Closes every popup the test opened (their Destroy clears the popup flag)
// and ends any talk, so later tests start unpaused.
void ClosePopups() {
  Builtin("instance_destroy", {Object_Find("obj_pai_ui")});
  SetFlag("in_popup_ui", false);
  SetFlag("in_pause_any", false);
  SetFlag("interacting_with_npc", false);
}

// comando_check and comando_player_clicked replaced for a test: the players
// in `holding` hold confirm; each asked player is logged in order. The
// originals come back at the end of the scope.
struct FakeCommands {
  FakeCommands() {
    Active() = this;
    for (const char* name : {"comando_check", "comando_player_clicked"})
      kept.push_back(QJMemberGet(g_pGlobal, QJMemberName(name).Id()));
    QJRValue check, clicked;
    QJSetScriptRef(&check, Check, nullptr);
    QJSetScriptRef(&clicked, Clicked, nullptr);
    QJMemberSet(g_pGlobal, QJMemberName("comando_check").Id(), check);
    QJMemberSet(g_pGlobal, QJMemberName("comando_player_clicked").Id(), clicked);
  }
  ~FakeCommands() {
    QJMemberSet(g_pGlobal, QJMemberName("comando_check").Id(), kept[0]);
    QJMemberSet(g_pGlobal, QJMemberName("comando_player_clicked").Id(), kept[1]);
    Active() = nullptr;
  }
  FakeCommands(const FakeCommands&) = delete;
  FakeCommands& operator=(const FakeCommands&) = delete;
  static FakeCommands*& Active() {
    static FakeCommands* active = nullptr;
    return active;
  }
  static RValue& Check(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    const int player = QJRValue(QJArgument(argc, args, 0)).asInt32();
    const bool confirm = QJRValue(QJArgument(argc, args, 1)).asReal() == 4;
    Active()->asked.push_back(player);
    const bool held = confirm && std::count(Active()->holding.begin(), Active()->holding.end(), player) > 0;
    return game_code::Return(result, QJRValue(held));
  }
  static RValue& Clicked(CInstance*, CInstance*, RValue& result, int, RValue**) {
    return game_code::Return(result, QJRValue(Active()->mouseOwner));
  }
  std::vector<QJRValue> kept;
  std::vector<int> holding, asked;
  double mouseOwner = 3;
};

// Counts the calls of an instance's interact_action.
int g_campActions = 0;
RValue& CountAction(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++g_campActions;
  return game_code::ReturnUndefined(result);
}

struct CampPlayer {
  double dx, dy;  // from the object
  int n;
  bool holds;
  bool masked = true;
};
struct RangeCase {
  const char* what;
  std::vector<CampPlayer> players;
  bool paused;
  int closest;  // index into players, -1 for noone
  double inRange;
  int actions;
};

// The circle's table, for the interactive parent (its Step and tap) and the
// character parent (a character's, with the action replaced by a counter).
void RunRangeTable(const char* object, void (*step)(CInstance*, CInstance*),
                   void (*tap)(CInstance*, CInstance*), bool creditsTap) {
  EnterCamp();
  constexpr double kX = 7600, kY = 4400;
  CInstance* probe = CreateIn("Instancias", kX, kY, object);
  ASSERT_NE(probe, nullptr);
  QJRValue counter;
  QJSetScriptRef(&counter, CountAction, AsObject(probe));
  SetCampVar(probe, "interact_action", counter);
  const RangeCase cases[] = {
      {"no camp player", {}, false, -1, kNoone, 0},
      // Below the object, the character's body reaches up into the circle.
      {"exactly on the circle", {{0, 200, 0, true}}, false, 0, 1, 1},
      {"beyond the circle", {{0, 260, 0, true}}, false, 0, kNoone, 0},
      {"inside, but no mask meets the circle", {{0, 100, 0, true, false}}, false, 0, 0, 0},
      {"two inside, both holding", {{-50, 100, 1, true}, {50, 120, 2, true}}, false, 0, 2, 2},
      {"holding outside while another stands inside",
       {{0, 100, 0, false}, {0, 600, 1, true}},
       false,
       0,
       1,
       0},
      {"paused", {{0, 100, 0, true}}, true, 0, 1, 0},
  };
  FakeCommands commands;
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::string(object) + ": " + c.what);
    // Only this case's players take part.
    Builtin("instance_deactivate_object", {Object_Find("obj_player_acampamento")});
    std::vector<CInstance*> players;
    for (const CampPlayer& p : c.players) {
      CInstance* player = CreateIn("Player", kX + p.dx, kY + p.dy, "obj_player_acampamento");
      SetCampVar(player, "player_n", QJRValue(double(p.n)));
      if (!p.masked) {
        SetCampVar(player, "sprite_index", QJRValue(-1.0));
        SetCampVar(player, "mask_index", QJRValue(-1.0));
      }
      players.push_back(player);
    }
    commands.holding.clear();
    for (const CampPlayer& p : c.players)
      if (p.holds) commands.holding.push_back(p.n);
    commands.asked.clear();
    SetFlag("in_pause_any", c.paused);
    QJMemberSet(g_pGlobal, QJMemberName("player_interacted").Id(), QJRValue(99.0));
    g_campActions = 0;
    step(probe, probe);
    const double closest = c.closest < 0 ? kNoone : IdOf(players[c.closest]);
    EXPECT_EQ(CampVar(probe, "closest_player").asReal(), closest);
    EXPECT_EQ(CampVar(probe, "player_in_range").asReal(), c.inRange);
    EXPECT_EQ(g_campActions, c.actions);
    // The last player who acted is credited; nobody acting leaves it.
    const double credited = c.actions > 0 ? commands.asked.back() : 99;
    EXPECT_EQ(CampGlobal("player_interacted").asReal(), credited);
    EXPECT_EQ(CampGlobal("ui_clicou_nesse_step").asBool(), c.actions > 0);
    SetFlag("ui_clicou_nesse_step", false);

    // A tap acts only with someone in the circle and no pause.
    g_campActions = 0;
    tap(probe, probe);
    const bool tapActs = c.inRange > 0 && !c.paused;
    EXPECT_EQ(g_campActions, tapActs ? 1 : 0);
    if (creditsTap) {
      EXPECT_EQ(CampGlobal("player_interacted").asReal(), tapActs ? 3 : credited);
    }
  }
  if (creditsTap) {
    // Someone stands in the circle, but no player owns the mouse: the tap
    // acts for nobody and credits nobody.
    commands.mouseOwner = -1;
    SetFlag("in_pause_any", false);
    const double before = CampGlobal("player_interacted").asReal();
    g_campActions = 0;
    const int room = Current_Room;
    tap(probe, probe);
    EXPECT_EQ(g_campActions, 0);
    EXPECT_EQ(CampGlobal("player_interacted").asReal(), before);
    EXPECT_EQ(Current_Room, room);
  }
  SetFlag("in_pause_any", false);
  EnterCamp();
}

// Every test leaves the game as it found it: no popup or talk, the 1k
// textures, the player who last acted, and the room the boot ended in. The
// healer's screen reads the acting player's characters when it opens, so a
// test that leaves nobody acting (-1) would break the next one that talks
// to her.
class CampScene {
 public:
  CampScene() : startRoom_(Current_Room), playerInteracted_(CampGlobal("player_interacted")) {}
  ~CampScene() {
    ClosePopups();
    SetTextureSize(0);
    QJMemberSet(g_pGlobal, QJMemberName("player_interacted").Id(), playerInteracted_);
    Builtin("room_goto", {double(startRoom_)});
    DoAStep_CheckRoomChange();
  }
  CampScene(const CampScene&) = delete;
  CampScene& operator=(const CampScene&) = delete;

 private:
  int startRoom_;
  QJRValue playerInteracted_;
};

TEST_F(StartedBundle, TheInteractiveParentsCircleDecidesWhoActs) {
  CampScene scene;
  RunRangeTable("obj_pai_interativos", kzl_Object_obj_pai_interativos_Step_0,
                kzl_Object_obj_pai_interativos_Gesture_0, false);
  RunRangeTable("obj_tonho", kzl_Object_obj_pai_npc_Step_0, kzl_Object_obj_pai_npc_Gesture_0, true);
}

// The interactive parent's own action only says so; the character parent's,
// which the lizard keeps, does nothing.
TEST_F(StartedBundle, TheDefaultActionsLogOrDoNothing) {
  CampScene scene;
  EnterCamp();
  const struct {
    const char* object;
    bool logs;
  } cases[] = {{"obj_pai_interativos", true}, {"obj_barraca_1", true}, {"obj_calango", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    CInstance* instance = CreateIn("Instancias", 100, 100, c.object);
    runner_test::ConsoleCapture console;
    CallOwn(instance, "interact_action");
    EXPECT_EQ(console.Text().find("Interativo interagido") != std::string::npos, c.logs) << console.Text();
    EXPECT_EQ(console.Text().find("Fui interagido"), std::string::npos);
    EXPECT_FALSE(Flag("interacting_with_npc"));
  }
}

// Every character's action says so, shows its interaction sprite and marks
// the talk; the healer's also leaves for her room at the end of the step.
TEST_F(StartedBundle, EachCharactersActionMarksTheTalk) {
  CampScene scene;
  SetTextureSize(1);
  // Player 0 talks (a test before may have left no player, -1, credited).
  QJMemberSet(g_pGlobal, QJMemberName("player_interacted").Id(), QJRValue(0.0));
  const struct {
    const char* object;
    const char* sprite;
    int panels;
  } cases[] = {{"obj_armeira", "spr_acamp_armeira_001_2k", 1},
               {"obj_tonho", "spr_acamp_tonho_interagindo_2k", 1},
               {"obj_calango_barraca", "spr_acamp_calango_002_interagindo_2k", 1},
               {"obj_benzedeira", "spr_acamp_Benzedeira_interagindo_2k", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    EnterCamp();
    CInstance* npc = NthOf(c.object, 0);
    ASSERT_NE(npc, nullptr);
    EXPECT_FALSE(CampVar(npc, "em_interacao").asBool());
    runner_test::ConsoleCapture console;
    CallOwn(npc, "interact_action");
    EXPECT_NE(console.Text().find("Fui interagido"), std::string::npos) << console.Text();
    EXPECT_EQ(SpriteShown(npc), c.sprite);
    EXPECT_TRUE(CampVar(npc, "em_interacao").asBool());
    EXPECT_TRUE(Flag("interacting_with_npc"));
    EXPECT_EQ(InstanceCount("obj_armeira_ui"), c.panels);
    if (std::string(c.object) == "obj_calango_barraca") {
      EXPECT_EQ(SpriteShown(NthOf("obj_calango", 1)), "spr_acamp_calango_001_interagindo_2k");
    }
    ClosePopups();
  }
  DoAStep_CheckRoomChange();
  EXPECT_EQ(Current_Room, 7);
}

// With another popup open the armourer still opens her panel; the others
// open none. Any panel open already is the one that answers.
TEST_F(StartedBundle, OnlyTheArmourerOpensHerPanelOverAnotherPopup) {
  CampScene scene;
  const struct {
    const char* object;
    int panels;
  } cases[] = {{"obj_armeira", 1}, {"obj_tonho", 0}, {"obj_calango_barraca", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    EnterCamp();
    CInstance* popup = CreateIn("UI", 0, 0, "obj_pai_ui");
    CInstance* npc = NthOf(c.object, 0);
    CallOwn(npc, "interact_action");
    CallOwn(npc, "interact_action");
    EXPECT_EQ(InstanceCount("obj_armeira_ui"), c.panels);
    const double answering = c.panels > 0 ? IdOf(NthOf("obj_armeira_ui", 0)) : IdOf(popup);
    EXPECT_EQ(CampVar(npc, "painel_interacao").asReal(), answering);
    ClosePopups();
  }
}

// A tent that finds no second lizard changes only its own sprites.
TEST_F(StartedBundle, WithOneLizardTheTentChangesOnlyItself) {
  CampScene scene;
  SetTextureSize(1);
  EnterCamp();
  Builtin("instance_destroy", {IdOf(NthOf("obj_calango", 1))});
  DoAStep();
  ASSERT_EQ(InstanceCount("obj_calango"), 1);
  CInstance* lizard = NthOf("obj_calango", 0);
  const std::string lizardSprite = SpriteShown(lizard);
  CInstance* tent = CreateIn("Instancias", 7600, 300, "obj_calango_barraca");
  EXPECT_EQ(CampVar(tent, "calango_object").asReal(), kNoone);
  CInstance* player = NthOf("obj_player_acampamento", 0);
  Builtin("instance_deactivate_object", {Object_Find("obj_player_acampamento")});
  Builtin("instance_activate_object", {IdOf(player)});
  SetCampVar(player, "x", QJRValue(7600.0));
  SetCampVar(player, "y", QJRValue(450.0));
  DoAStep();
  EXPECT_EQ(SpriteShown(tent), "spr_acamp_calango_002_in_range_2k");
  CallOwn(tent, "interact_action");
  EXPECT_EQ(SpriteShown(tent), "spr_acamp_calango_002_interagindo_2k");
  EXPECT_EQ(SpriteShown(lizard), lizardSprite);
}

// The props take their sprite's variant of the texture size and its mask,
// except a cactus, which keeps the mask it has; a ground tile may show any
// of its seven sprites.
TEST_F(StartedBundle, CampPropsTakeTheirVariantsAndMasks) {
  CampScene scene;
  SetTextureSize(1);
  EnterCamp();
  const double otherMask = Builtin("asset_get_index", {"spr_acamp_pedras_003_2k"}).asReal();
  const struct {
    const char* object;
    bool keepsMask;
  } cases[] = {{"obj_cactos_003", true},
               {"obj_acamp_matos_004", false},
               {"obj_acamp_pedra_pequena_002", false},
               {"obj_pedra_grande", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    CInstance* prop = NthOf(c.object, 0);
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(SpriteShown(prop).ends_with("_2k"));
    // Its Create run again over a mask of another sprite.
    SetCampVar(prop, "mask_index", QJRValue(otherMask));
    PerformEvent(prop, 0, 0);
    EXPECT_EQ(CampVar(prop, "mask_index").asReal(), c.keepsMask ? otherMask : -1);
  }
  std::set<std::string> tiles;
  Builtin("random_set_seed", {7.0});
  for (int i = 0; i < 200; ++i) {
    CInstance* tile = CreateIn("Instancias", 100, 100, "obj_chao");
    tiles.insert(SpriteShown(tile));
    Builtin("instance_destroy", {IdOf(tile)});
  }
  EXPECT_EQ(tiles.size(), 7u);
  EXPECT_EQ(tiles.count("spr_acamp_chao_007_2k"), 1u);
}

// A texture-size change reaches every camp prop at its next draw, which
// still shows the variant it had.
TEST_F(StartedBundle, ATextureSizeChangeSwitchesEveryCampPropAtItsNextDraw) {
  CampScene scene;
  SetTextureSize(1);
  EnterCamp();
  std::vector<CInstance*> props;
  for (int i = 0; i < InstanceCount("obj_cenario_acampamento_pai"); ++i)
    props.push_back(NthOf("obj_cenario_acampamento_pai", i));
  ASSERT_EQ(props.size(), 64u);
  SetTextureSize(0);
  for (CInstance* prop : props) {
    SCOPED_TRACE(SpriteShown(prop));
    EXPECT_TRUE(SpriteShown(prop).ends_with("_2k"));
    kzl_Object_obj_cenario_acampamento_pai_Draw_0(prop, prop);
    EXPECT_TRUE(SpriteShown(prop).ends_with("_1k"));
  }
}

// The battle ground's prop: a roll of random_range(0, 1) picks the class
// (the comparisons strict, under the runtime's tolerance), then
// irandom_range the sprite within it; sprite_peleja_init gets its name.
class BattlePropMaker {
 public:
  BattlePropMaker() {
    EnterCamp();
    keptInit_ = CampGlobal("sprite_peleja_init");
    QJRValue recorder;
    QJSetScriptRef(&recorder, RecordSprite, nullptr);
    QJMemberSet(g_pGlobal, QJMemberName("sprite_peleja_init").Id(), recorder);
  }
  ~BattlePropMaker() {
    for (const auto& [name, routine] : replaced_) Function_Replace(name.c_str(), routine);
    QJMemberSet(g_pGlobal, QJMemberName("sprite_peleja_init").Id(), keptInit_);
  }
  BattlePropMaker(const BattlePropMaker&) = delete;
  BattlePropMaker& operator=(const BattlePropMaker&) = delete;
  // The built-in answers `answer` from now on, its calls logged.
  void Fix(const char* name, double answer) {
    const bool roll = std::string(name) == "random_range";
    if (replaced_.count(name) == 0) {
      const char* known = nullptr;
      TRoutine routine = nullptr;
      int count = 0;
      Code_Function_GET_the_function(Function_FindBuiltin(name), &known, &routine, &count);
      replaced_[name] = routine;
      Function_Replace(name, roll ? FixedRoll : FixedPick);
    }
    (roll ? Roll() : Pick()) = answer;
  }
  // One prop made, and the sprite it took ("none" without exactly one).
  static std::string MakeProp() {
    Sprites().clear();
    CInstance* prop = CreateIn("Instancias", 100, 100, "obj_cenario_peleja");
    Builtin("instance_destroy", {IdOf(prop)});
    return Sprites().size() == 1 ? Sprites()[0] : "none";
  }
  static std::vector<std::string>& Draws() {
    static std::vector<std::string> draws;
    return draws;
  }

 private:
  static std::vector<std::string>& Sprites() {
    static std::vector<std::string> sprites;
    return sprites;
  }
  static double& Roll() {
    static double roll = 0;
    return roll;
  }
  static double& Pick() {
    static double pick = 0;
    return pick;
  }
  static RValue& RecordSprite(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    const char* name = argc > 0 ? RValue_StringText(args[0]) : nullptr;
    Sprites().push_back(name != nullptr ? name : "?");
    return game_code::ReturnUndefined(result);
  }
  static void FixedRoll(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Draws().push_back("random_range(" + Show(args[0]) + ", " + (argc > 1 ? Show(args[1]) : "") + ")");
    RValue_SetReal(&result, Roll());
  }
  static void FixedPick(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Draws().push_back("irandom_range(" + Show(args[0]) + ", " + (argc > 1 ? Show(args[1]) : "") + ")");
    RValue_SetReal(&result, Pick());
  }
  QJRValue keptInit_;
  std::map<std::string, TRoutine> replaced_;
};

TEST_F(StartedBundle, ABattlePropsRollPicksItsClassAndItsSecondDrawTheSprite) {
  CampScene scene;
  BattlePropMaker maker;
  const struct {
    double roll, pick;
    const char* sprite;
    const char* pickRange;
  } cases[] = {
      {0.1, 2, "spr_peleja_arvore_004", "irandom_range(0, 2)"},     // exactly 0.1: medium, its third
      {0.3, 0, "spr_peleja_calango_001", "irandom_range(0, 13)"},   // exactly 0.3: small
      {0.099, 5, "spr_peleja_calango_003", "irandom_range(0, 5)"},  // under 0.1 past the tolerance: large
      {0.0, 1, "spr_peleja_arvore_003", "irandom_range(0, 5)"},
      {0.29, 0, "spr_peleja_arvore_001", "irandom_range(0, 2)"},
      {0.99, 13, "spr_peleja_pedra_002", "irandom_range(0, 13)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roll);
    maker.Fix("random_range", c.roll);
    maker.Fix("irandom_range", c.pick);
    BattlePropMaker::Draws().clear();
    EXPECT_EQ(BattlePropMaker::MakeProp(), c.sprite);
    EXPECT_EQ(BattlePropMaker::Draws(), (std::vector<std::string>{"random_range(0, 1)", c.pickRange}));
  }
}

// Over many seeded props the classes come out near 10 / 20 / 70 %, and all
// 23 sprites turn up.
TEST_F(StartedBundle, ManyBattlePropsShareTheClassesAsTheChancesSay) {
  CampScene scene;
  BattlePropMaker maker;
  Builtin("random_set_seed", {1234.0});
  const std::set<std::string> medium = {"spr_peleja_arvore_001", "spr_peleja_arvore_002",
                                        "spr_peleja_arvore_004"};
  const std::set<std::string> large = {"spr_peleja_casa_001", "spr_peleja_arvore_003",
                                       "spr_peleja_casa_002", "spr_peleja_casa_003",
                                       "spr_peleja_casa_004", "spr_peleja_calango_003"};
  std::map<std::string, int> perClass, perSprite;
  for (int i = 0; i < 10000; ++i) {
    const std::string sprite = BattlePropMaker::MakeProp();
    ++perClass[large.count(sprite) ? "large" : medium.count(sprite) ? "medium" : "small"];
    ++perSprite[sprite];
  }
  EXPECT_NEAR(perClass["large"], 1000, 150);
  EXPECT_NEAR(perClass["medium"], 2000, 200);
  EXPECT_NEAR(perClass["small"], 7000, 250);
  EXPECT_EQ(perSprite.size(), 23u);
  EXPECT_EQ(perSprite.count("none"), 0u);
}

// The camp stepped on the test clock with a fake keyboard: the frame pacing
// waits on the clock; the runner's own clock and input come back after.
class CampSteps {
 public:
  CampSteps() {
    g_bRoomSpeedSync = false;
    InputSource_Set(&keys);
    Timing_SetClock(&clock);
    Timing_Init();
    Step();  // the clock's first reading
  }
  ~CampSteps() {
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    g_bRoomSpeedSync = true;
  }
  CampSteps(const CampSteps&) = delete;
  CampSteps& operator=(const CampSteps&) = delete;
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.now += kStepMicroseconds;
      MainLoop_Process();
    }
  }
  // The camp character alone, standing at (x, y).
  static CInstance* PlayerAt(double x, double y) {
    CInstance* player = NthOf("obj_player_acampamento", 0);
    SetCampVar(player, "x", QJRValue(x));
    SetCampVar(player, "y", QJRValue(y));
    return player;
  }
  FakeInputSource keys;
  StepClock clock;
};

TEST_F(StartedBundle, PlacedRocksShowTheirSpritesAndCharactersAreDrawnOnce) {
  CampScene scene;
  SetTextureSize(1);
  EnterCamp();
  const struct {
    int placed;
    const char* sprite;
  } rocks[] = {{12, "spr_acamp_pedras_001_2k"},
               {25, "spr_acamp_pedras_001_2k"},
               {14, "spr_acamp_pedras_019_2k"},
               {22, "spr_acamp_pedras_021_2k"}};
  for (const auto& rock : rocks)
    EXPECT_EQ(SpriteShown(PlacedInCamp(rock.placed)), rock.sprite) << rock.placed;
  CampSteps steps;
  steps.Step(3);
  // Only the depth controller draws a character: the room's own pass skips
  // it, and the list it draws from holds it once.
  const QJRValue list = CampGlobal("depth_instances_in_view");
  for (const char* object :
       {"obj_armeira", "obj_benzedeira", "obj_tonho", "obj_calango", "obj_calango_barraca"}) {
    for (int i = 0; i < InstanceCount(object); ++i) {
      CInstance* npc = NthOf(object, i);
      SCOPED_TRACE(std::string(object) + " " + std::to_string(i));
      EXPECT_FALSE(CampVar(npc, "visible").asBool());
      int listed = 0;
      for (int k = 0; k < game_code::Length(list); ++k)
        if (REAL_RValue_Ex(&list.pRefArray->m_Array[k]) == IdOf(npc)) ++listed;
      EXPECT_EQ(listed, 1);
    }
  }
}

// Holding confirm below the armourer opens one panel on "UI" and marks the
// talk; closing the panel ends it, and the on-screen joystick drives again.
TEST_F(StartedBundle, TalkingToTheArmourerOpensOnePanelUntilItCloses) {
  CampScene scene;
  EnterCamp();
  CampSteps steps;
  steps.Step();
  CampSteps::PlayerAt(2963, 1284);
  steps.keys.KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE);
  steps.Step(30);
  steps.keys.KeyUp(SDL_SCANCODE_SPACE, SDLK_SPACE);
  steps.Step();
  ASSERT_EQ(InstanceCount("obj_armeira_ui"), 1);
  CInstance* panel = NthOf("obj_armeira_ui", 0);
  const QJRValue layer = Builtin("layer_get_name", {CampVar(panel, "layer")});
  EXPECT_STREQ(RValue_StringText(&layer), "UI");
  EXPECT_EQ(CampGlobal("player_interacted").asReal(), 0);
  EXPECT_TRUE(Flag("interacting_with_npc"));
  CInstance* armourer = NthOf("obj_armeira", 0);
  EXPECT_TRUE(CampVar(armourer, "em_interacao").asBool());

  Builtin("instance_destroy", {IdOf(panel)});
  steps.Step();
  EXPECT_FALSE(Flag("interacting_with_npc"));
  EXPECT_FALSE(CampVar(armourer, "em_interacao").asBool());
  EXPECT_FALSE(Flag("in_pause_any"));

  // A drag on the screen moves the character again.
  GuiOfTheWindow gui;
  const int clientWidth = g_ClientWidth, clientHeight = g_ClientHeight;
  g_ClientWidth = 1920;
  g_ClientHeight = 1080;
  // Clear of the armourer, whose solid body it stood against.
  CInstance* player = CampSteps::PlayerAt(4000, 2600);
  const double x = CampVar(player, "x").asReal();
  steps.keys.MoveTo(400, 600);
  steps.Step();
  steps.keys.ButtonDown(1);
  steps.Step(15);
  steps.keys.MoveTo(500, 600);
  steps.Step(10);
  EXPECT_TRUE(CampGlobal("virtual_joystick_dragging").asBool());
  EXPECT_GT(CampVar(player, "x").asReal(), x);
  steps.keys.ButtonUp(1);
  steps.Step();
  g_ClientWidth = clientWidth;
  g_ClientHeight = clientHeight;
}

// Beside the tent, the tent and its lizard show their in-range sprites; once
// the character walks off, their resting ones.
TEST_F(StartedBundle, TheTentAndItsLizardFollowTheCharacter) {
  CampScene scene;
  SetTextureSize(1);
  EnterCamp();
  CampSteps steps;
  CInstance* tent = NthOf("obj_calango_barraca", 0);
  CInstance* lizard = NthOf("obj_calango", 1);
  ASSERT_EQ(IdOf(lizard), CampVar(tent, "calango_object").asReal());
  CampSteps::PlayerAt(2783, 1864);
  steps.Step(2);
  EXPECT_EQ(SpriteShown(tent), "spr_acamp_calango_002_in_range_2k");
  EXPECT_EQ(SpriteShown(lizard), "spr_acamp_calango_001_in_range_2k");
  CampSteps::PlayerAt(4000, 2600);
  steps.Step(2);
  EXPECT_EQ(SpriteShown(tent), "spr_acamp_calango_002_2k");
  EXPECT_EQ(SpriteShown(lizard), "spr_acamp_calango_001_2k");
}

// Confirm beside the sling station enters the battle room; beside the
// healer, her room at the end of that very step.
TEST_F(StartedBundle, ConfirmBesideTheStationOrTheHealerLeavesTheCamp) {
  CampScene scene;
  const struct {
    const char* object;
    int room;
  } cases[] = {{"obj_badogue", 3}, {"obj_benzedeira", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    EnterCamp();
    CampSteps steps;
    steps.Step();
    CInstance* target = NthOf(c.object, 0);
    CampSteps::PlayerAt(CampVar(target, "x").asReal(), CampVar(target, "y").asReal() + 100);
    steps.keys.KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE);
    steps.Step();
    steps.keys.KeyUp(SDL_SCANCODE_SPACE, SDLK_SPACE);
    EXPECT_EQ(Current_Room, c.room);
    steps.Step();
  }
}

}  // namespace
