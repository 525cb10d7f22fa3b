// The battle HUD in the started bundle's battle room, one player, on a test
// clock of 20000 microseconds a step in a 1920 x 1080 window: the health
// bars' rectangles and colours as the Draw sends them, and on the captured
// frame; the corner buttons' places and the feedback button's click; the
// blessing plaque; the effect column's order, easing and pies, and its
// colours on the frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/tools/gamebuild/EnemiesBundleTest.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_draw_barras_de_vida_player_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_peleja_contador_pontos_de_bencao_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Draw_0(CInstance* self, CInstance* other);

namespace battle_hud_test {

using namespace game_bundle_test;
using enemies_bundle_test::Captured;

constexpr int kHudBattleRoom = 3;
constexpr int64_t kHudStep = 20000;
constexpr double kHudEnemyObject = 96, kHudCompartmentObject = 64;
// The colours as the game writes them (and surface_getpixel answers them).
constexpr double kHudDayInk = 987415, kHudOtherInk = 13626879, kHudRed = 4274122, kHudGreen = 3774599;

QJBuiltinVariable s_hudMouseX("mouse_x");
QJBuiltinVariable s_hudMouseY("mouse_y");

QJRValue HudGet(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
double HudReal(CInstance* instance, const char* name) { return HudGet(instance, name).asReal(); }
void HudPut(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
QJRValue HudGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void HudSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
CInstance* HudById(const QJRValue& id) { return CInstance::Find(id.asInt32()); }
CInstance* HudFirst(const char* object) {
  return HudById(Builtin("instance_find", {double(Object_Find(object)), 0.0}));
}
CInstance* HudNth(const char* object, int n) {
  return HudById(Builtin("instance_find", {double(Object_Find(object)), double(n)}));
}
CInstance* HudCharacter(int slot) {
  const QJRValue pair(HudGlobal("instance_players")[0]);
  return HudById(QJRValue(pair[slot]));
}
std::string HudShown(const RValue& value) {
  if (value.Kind() == VALUE_STRING) return std::string("\"") + RValue_StringText(&value) + "\"";
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", REAL_RValue_Ex(&value) + 0.0);  // -0 as 0
  return text;
}
std::string HudLine(const std::string& name, const std::vector<double>& arguments) {
  std::string line = name + "(";
  for (size_t i = 0; i < arguments.size(); ++i) line += (i > 0 ? ", " : "") + HudShown(QJRValue(arguments[i]));
  return line + ")";
}
std::string HudLineOf(const std::string& name, const std::vector<QJRValue>& arguments) {
  std::string line = name + "(";
  for (size_t i = 0; i < arguments.size(); ++i) line += (i > 0 ? ", " : "") + HudShown(arguments[i]);
  return line + ")";
}

// Built-ins replaced by recorders that log "name(arg, ...)" in order; a
// recorder hands the call on to the built-in when told to, else answers 0.
class HudBuiltinSpy {
 public:
  HudBuiltinSpy(std::initializer_list<const char*> recorded, std::initializer_list<const char*> passed = {}) {
    Calls().clear();
    Originals().clear();
    for (const char* name : recorded) Replace(name, false);
    for (const char* name : passed) Replace(name, true);
  }
  ~HudBuiltinSpy() {
    for (const auto& [name, original] : Originals()) Function_Replace(name.c_str(), original.routine);
    Originals().clear();
  }
  HudBuiltinSpy(const HudBuiltinSpy&) = delete;
  HudBuiltinSpy& operator=(const HudBuiltinSpy&) = delete;

  static std::vector<std::string> Take() { return std::exchange(Calls(), {}); }

 private:
  struct Original {
    TRoutine routine;
    bool pass;
  };
  static std::map<std::string, Original>& Originals() {
    static std::map<std::string, Original> originals;
    return originals;
  }
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  static void Replace(const char* name, bool pass) {
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    const char* known = nullptr;
    int count = 0;
    TRoutine routine = nullptr;
    Code_Function_GET_the_function(index, &known, &routine, &count);
    Originals()[name] = {routine, pass};
    Function_Replace(name, Record);
  }
  static void Record(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    const std::string name = g_pFunction != nullptr ? g_pFunction->f_name : "?";
    std::string line = name + "(";
    for (int i = 0; i < argc; ++i) line += (i > 0 ? ", " : "") + HudShown(args[i]);
    Calls().push_back(line + ")");
    const auto found = Originals().find(name);
    if (found != Originals().end() && found->second.pass) {
      found->second.routine(result, self, other, argc, args);
      return;
    }
    FREE_RValue(&result);
    RValue_SetReal(&result, 0);
  }
};

// A method that answers a fixed number, for an instance's
// vida_get_porcetagem.
double& HudFraction() {
  static double fraction = 1;
  return fraction;
}
RValue& HudFractionMethod(CInstance*, CInstance*, RValue& result, int, RValue**) {
  const QJRValue answer(HudFraction());
  RValue_Assign(&result, &answer);
  return result;
}
// The timeline's answer for the period while a test holds it.
const char*& HudPeriod() {
  static const char* period = "Dia";
  return period;
}
RValue& HudPeriodMethod(CInstance*, CInstance*, RValue& result, int, RValue**) {
  const QJRValue answer(HudPeriod());
  RValue_Assign(&result, &answer);
  return result;
}
QJRValue HudMethod(PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, nullptr);
  return method;
}
struct HudPeriodDouble {
  explicit HudPeriodDouble(const char* period) : original(HudGlobal("linha_do_tempo_get_periodo_do_dia_agora")) {
    HudPeriod() = period;
    HudSetGlobal("linha_do_tempo_get_periodo_do_dia_agora", HudMethod(HudPeriodMethod));
  }
  ~HudPeriodDouble() { HudSetGlobal("linha_do_tempo_get_periodo_do_dia_agora", original); }
  QJRValue original;
};

// The battle room entered afresh in a 1920 x 1080 window on the test clock,
// with a fake keyboard and pointer, no spawner, enemies or weapons; the
// room the boot ended in, the clock and the window afterwards.
class HudBattle {
 public:
  HudBattle() : m_startRoom(Current_Room), m_clientWidth(g_ClientWidth), m_clientHeight(g_ClientHeight) {
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    g_bRoomSpeedSync = false;
    InputSource_Set(&input);
    Timing_SetClock(&m_clock);
    Timing_Init();
    Step();
    Builtin("room_goto", {double(kHudBattleRoom)});
    Step();
    EXPECT_EQ(Current_Room, kHudBattleRoom);
    Builtin("instance_deactivate_object", {double(Object_Find("obj_spawn_inimigo_controller"))});
    Builtin("instance_destroy", {kHudEnemyObject});
    Builtin("instance_destroy", {double(Object_Find("obj_arma"))});
    Step();
  }
  ~HudBattle() {
    Builtin("instance_destroy", {89.0, false});
    Builtin("room_goto", {double(m_startRoom)});
    Step();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    g_bRoomSpeedSync = true;
    g_ClientWidth = m_clientWidth;
    g_ClientHeight = m_clientHeight;
  }
  HudBattle(const HudBattle&) = delete;
  HudBattle& operator=(const HudBattle&) = delete;

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_clock.now += kHudStep;
      MainLoop_Process();
    }
  }

  // The view's left and top, and room units per window pixel.
  static double ViewX() { return Builtin("camera_get_view_x", {ViewCamera()}).asReal(); }
  static double ViewY() { return Builtin("camera_get_view_y", {ViewCamera()}).asReal(); }
  static double RoomPerWindowPixel() {
    return Builtin("camera_get_view_width", {ViewCamera()}).asReal() / g_ClientWidth;
  }
  // The captured frame's colour at a room point (as surface_getpixel
  // answers it: the game's colour integer).
  static double Pixel(double x, double y) {
    const double scale = GR_Surface_Get_Width(g_ApplicationSurface) /
                         Builtin("camera_get_view_width", {ViewCamera()}).asReal();
    return Builtin("surface_getpixel",
                   {double(g_ApplicationSurface), std::floor((x - ViewX()) * scale), std::floor((y - ViewY()) * scale)})
        .asReal();
  }
  // The pointer moved onto the window pixel nearest a room point.
  void PointAt(double x, double y) {
    const double per = RoomPerWindowPixel();
    input.MoveTo(int(std::lround((x - ViewX()) / per)), int(std::lround((y - ViewY()) / per)));
  }

  FakeInputSource input;

 private:
  static double ViewCamera() { return Builtin("view_get_camera", {0.0}).asReal(); }
  int m_startRoom, m_clientWidth, m_clientHeight;
  StepClock m_clock;
};

// An IN000 enemy made as the spawner makes it, at (x, y), its health and
// maximum at the given values.
CInstance* HudEnemy(double x, double y, double vida, double maximum) {
  CallGlobal("criar_inimigo_unitario", {QJRValue(x), QJRValue(y), QJRValue(0.0)});
  CInstance* enemy = nullptr;
  for (int i = 0; i < QJKZL_instance_number(nullptr, nullptr, int(kHudEnemyObject)); ++i) {
    CInstance* found = HudById(Builtin("instance_find", {kHudEnemyObject, double(i)}));
    if (found != nullptr && HudReal(found, "object_index") == kHudEnemyObject &&
        (enemy == nullptr || HudReal(found, "id") > HudReal(enemy, "id")))
      enemy = found;
  }
  if (enemy != nullptr) {
    HudPut(enemy, "atributo_vida_max", QJRValue(maximum));
    HudPut(enemy, "vida", QJRValue(vida));
  }
  return enemy;
}

// The calls a bar sends for a carrier at (x, y): the frame's colour and
// rectangle, the fill's colour as merge_colour makes it, and the fill.
std::vector<std::string> HudBar(double ink, double x, double y, double fraction, bool player, double fill) {
  const double half = player ? 105 : 102, top = player ? 55 : 52, bottom = player ? 85 : 62;
  const double fillTop = player ? 60 : 54, fillBottom = player ? 80 : 60;
  return {HudLine("draw_set_colour", {ink}),
          HudLine("draw_rectangle", {x - half, y + top, x + half, y + bottom, 0}),
          HudLine("merge_colour", {kHudRed, kHudGreen, fraction}),
          HudLine("draw_set_colour", {fill}),
          HudLine("draw_rectangle", {x - 100, y + fillTop, x - 100 + 200 * fraction, y + fillBottom, 0})};
}

double HudMerge(double fraction) { return Builtin("merge_colour", {kHudRed, kHudGreen, fraction}).asReal(); }

// The bars' Draw run once with its drawing recorded.
std::vector<std::string> HudDrawBars() {
  HudBuiltinSpy spy({"draw_set_colour", "draw_rectangle"}, {"merge_colour"});
  CInstance* bars = HudFirst("obj_draw_barras_de_vida_player");
  EXPECT_NE(bars, nullptr);
  if (bars == nullptr) return {};
  kzl_Object_obj_draw_barras_de_vida_player_Draw_0(bars, bars);
  return HudBuiltinSpy::Take();
}

// A player's bar: frame and fill around its origin, the fill 200 px a
// whole fraction wide from the frame's inset, red to green, unclamped; the
// frame dark by day and light in any other period.
TEST_F(StartedBundle, HudPlayerBarFollowsTheFractionAndThePeriod) {
  HudBattle battle;
  CInstance* day = HudCharacter(0);
  ASSERT_NE(day, nullptr);
  const QJRValue own = HudGet(day, "vida_get_porcetagem");
  HudPut(day, "vida_get_porcetagem", HudMethod(HudFractionMethod));
  const double x = HudReal(day, "x"), y = HudReal(day, "y");
  const struct {
    const char* period;
    double fraction, ink;
  } cases[] = {
      {"Dia", 1, kHudDayInk},         {"Dia", 0.5, kHudDayInk},           {"Dia", 0, kHudDayInk},
      {"Dia", 1.5, kHudDayInk},       {"Planejamento", 1, kHudOtherInk}, {"Acampamento", 0.25, kHudOtherInk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + std::to_string(c.fraction));
    HudPeriodDouble period(c.period);
    HudFraction() = c.fraction;
    EXPECT_EQ(HudDrawBars(), HudBar(c.ink, x, y, c.fraction, true, HudMerge(c.fraction)));
  }
  EXPECT_EQ(HudMerge(1), kHudGreen);
  EXPECT_EQ(HudMerge(0), kHudRed);
  HudPut(day, "vida_get_porcetagem", own);
}

// Enemies get the small bar from their own health; compartments none. A
// player without a character in the period ends the Draw: no later
// player's bar and no enemy's.
TEST_F(StartedBundle, HudEnemyBarsAndAMissingCharacterEndingTheDraw) {
  HudBattle battle;
  CInstance* day = HudCharacter(0);
  ASSERT_NE(day, nullptr);
  const double x = HudReal(day, "x"), y = HudReal(day, "y");
  CInstance* enemy = HudEnemy(x + 600, y, 250, 1000);
  ASSERT_NE(enemy, nullptr);
  const double ex = HudReal(enemy, "x"), ey = HudReal(enemy, "y");
  const int compartment = QJKZL_instance_create(x - 600, y, int(kHudCompartmentObject));
  ASSERT_TRUE(Builtin("instance_exists", {double(compartment)}).asBool());
  const QJRValue own = HudGet(day, "vida_get_porcetagem");
  HudPut(day, "vida_get_porcetagem", HudMethod(HudFractionMethod));
  HudFraction() = 1;
  std::vector<std::string> expected = HudBar(kHudDayInk, x, y, 1, true, kHudGreen);
  const std::vector<std::string> enemyBar = HudBar(kHudDayInk, ex, ey, 0.25, false, HudMerge(0.25));
  expected.insert(expected.end(), enemyBar.begin(), enemyBar.end());
  EXPECT_EQ(HudDrawBars(), expected);

  // A second player whose characters were never made: player 0's bar, then nothing.
  HudSetGlobal("multiplayer_n_jogadores", QJRValue(2.0));
  EXPECT_EQ(HudDrawBars(), HudBar(kHudDayInk, x, y, 1, true, kHudGreen));
  // Player 0's character missing: nothing at all.
  HudSetGlobal("multiplayer_n_jogadores", QJRValue(1.0));
  const QJRValue players = HudGlobal("instance_players");
  QJRValue missing = QJNewArray(4), pair = QJNewArray(2);
  QJArraySet(pair, 0, QJRValue(-4.0));
  QJArraySet(pair, 1, QJRValue(QJRValue(players[0])[1]));
  QJArraySet(missing, 0, pair);
  for (int i = 1; i < 4; ++i) QJArraySet(missing, i, QJRValue(players[i]));
  HudSetGlobal("instance_players", missing);
  EXPECT_EQ(HudDrawBars(), std::vector<std::string>{});
  HudSetGlobal("instance_players", players);
  HudPut(day, "vida_get_porcetagem", own);
}

// The on-screen pictures of a frame: the day character's full bar (green
// fill at its centre, dark frame past the fill's left end), a half-health
// one (frame colour where the fill no longer reaches) and an enemy's.
TEST_F(StartedBundle, HudBarsOnTheCapturedFrame) {
  HudBattle battle;
  CInstance* day = HudCharacter(0);
  ASSERT_NE(day, nullptr);
  battle.Step(9);
  StartedBundle::DrawFrames();  // the frames read from here on
  battle.Step();
  double x = HudReal(day, "x"), y = HudReal(day, "y");
  EXPECT_EQ(HudBattle::Pixel(x, y + 70), kHudGreen);
  EXPECT_EQ(HudBattle::Pixel(x - 103, y + 70), kHudDayInk);

  HudPut(day, "vida", QJRValue(HudReal(day, "vida") / 2));
  battle.Step();
  x = HudReal(day, "x");
  y = HudReal(day, "y");
  EXPECT_EQ(HudBattle::Pixel(x + 50, y + 70), kHudDayInk);
  EXPECT_EQ(HudBattle::Pixel(x - 50, y + 70), HudMerge(enemies_bundle_test::Invoke(day, "vida_get_porcetagem").asReal()));

  CInstance* enemy = HudEnemy(x + 600, y, 1e6, 1e6);
  ASSERT_NE(enemy, nullptr);
  battle.Step();
  EXPECT_EQ(HudBattle::Pixel(HudReal(enemy, "x"), HudReal(enemy, "y") + 57), kHudGreen);
}

// The buttons stand on the view's top edge, 105 and 270 in from its right,
// with the pause's and the feedback's sprites, and follow the view.
TEST_F(StartedBundle, HudButtonsStandOnTheViewsTopEdge) {
  HudBattle battle;
  CInstance* pause = nullptr;
  CInstance* feedback = nullptr;
  for (int i = 0; i < 2; ++i) {
    CInstance* button = HudNth("obj_hud_peleja_botao", i);
    ASSERT_NE(button, nullptr);
    (HudReal(button, "tipo") == 0 ? pause : feedback) = button;
  }
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(feedback, nullptr);
  auto name = [](CInstance* button) {
    const QJRValue text = Builtin("sprite_get_name", {HudGet(button, "sprite_index")});
    return std::string(RValue_StringText(&text));
  };
  EXPECT_EQ(name(pause).rfind("spr_hud_pause", 0), 0u) << name(pause);
  EXPECT_EQ(name(feedback).rfind("spr_hud_f_", 0), 0u) << name(feedback);
  CInstance* day = HudCharacter(0);
  ASSERT_NE(day, nullptr);
  const double firstCamX = HudGlobal("cam_x").asReal();
  for (int moved = 0; moved < 2; ++moved) {
    SCOPED_TRACE(moved);
    if (moved == 1) {
      HudPut(day, "x", QJRValue(HudReal(day, "x") + 900));
      HudPut(day, "y", QJRValue(HudReal(day, "y") + 500));
      battle.Step(30);
      EXPECT_NE(HudGlobal("cam_x").asReal(), firstCamX);
    }
    const double right = (HudGlobal("cam_x") + HudGlobal("xMEIO")).asReal();
    const double top = (HudGlobal("cam_y") - HudGlobal("yMEIO")).asReal();
    EXPECT_EQ(HudReal(pause, "x"), right - 105);
    EXPECT_EQ(HudReal(pause, "y"), top);
    EXPECT_EQ(HudReal(feedback, "x"), right - 270);
    EXPECT_EQ(HudReal(feedback, "y"), top);
  }
}

// Only a mouse press within 120 px of the point 100 below the feedback
// button opens the form; the keys, a press just outside and the pause
// icon do nothing.
TEST_F(StartedBundle, HudFeedbackButtonOpensTheFormOnAClickNearIt) {
  HudBattle battle;
  CInstance* pause = nullptr;
  CInstance* feedback = nullptr;
  for (int i = 0; i < 2; ++i) {
    CInstance* button = HudNth("obj_hud_peleja_botao", i);
    ASSERT_NE(button, nullptr);
    (HudReal(button, "tipo") == 0 ? pause : feedback) = button;
  }
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(feedback, nullptr);
  battle.Step(30);  // the camera settled on the character
  Captured form({"ridizado_start_quibb"});
  // The pointer where the window pixel nearest (dx, dy) from the button's
  // centre of clicks puts it; its distance as the game reads the mouse.
  auto pointAt = [&](CInstance* button, double dx, double dy) {
    battle.PointAt(HudReal(button, "x") + dx, HudReal(button, "y") + 100 + dy);
    battle.Step();
    return std::hypot(s_hudMouseX.Get(button).asReal() - HudReal(button, "x"),
                      s_hudMouseY.Get(button).asReal() - HudReal(button, "y") - 100);
  };
  auto click = [&] {
    battle.input.ButtonDown(1);
    battle.Step();
    battle.input.ButtonUp(1);
    battle.Step();
  };
  const double inside = pointAt(feedback, -84.1, 84.1);  // 119 px up and left
  EXPECT_GT(inside, 117.5);
  EXPECT_LT(inside, 120);
  for (const auto& [scancode, symbol] : {std::pair{SDL_SCANCODE_RETURN, SDLK_RETURN},
                                         {SDL_SCANCODE_SPACE, SDLK_SPACE},
                                         {SDL_SCANCODE_J, SDLK_j}}) {
    battle.input.KeyDown(scancode, symbol);
    battle.Step();
    battle.input.KeyUp(scancode, symbol);
    battle.Step();
  }
  EXPECT_TRUE(form.Of("ridizado_start_quibb").empty());
  click();
  EXPECT_EQ(form.Of("ridizado_start_quibb").size(), 1u);

  form.Clear();
  const double outside = pointAt(feedback, 85.6, -85.6);  // 121 px down and right
  EXPECT_GT(outside, 120);
  EXPECT_LT(outside, 122.5);
  click();
  EXPECT_TRUE(form.Of("ridizado_start_quibb").empty());
  // On the pause icon, clear of the feedback button's circle.
  EXPECT_LT(pointAt(pause, 40, 0), 120);
  click();
  EXPECT_TRUE(form.Of("ridizado_start_quibb").empty());
}

// The plaque below the clock: the plaque, the icon on its left, then player
// 0's points as a short number; player 1's points never show.
TEST_F(StartedBundle, HudPlaqueShowsPlayerZerosPoints) {
  HudBattle battle;
  CInstance* plaque = HudFirst("obj_peleja_contador_pontos_de_bencao");
  ASSERT_NE(plaque, nullptr);
  const QJRValue points = HudGlobal("pontos_de_bencao");
  QJRValue shown = QJNewArray(4);
  for (int i = 0; i < 4; ++i) QJArraySet(shown, i, QJRValue(i == 0 ? 1500.0 : 987654.0));
  HudSetGlobal("pontos_de_bencao", shown);
  HudSetGlobal("multiplayer_n_jogadores", QJRValue(2.0));
  Captured drawn({"draw_sprite_peleja", "draw_set_text", "draw_text_stretched_with_outline"});
  kzl_Object_obj_peleja_contador_pontos_de_bencao_Draw_0(plaque, plaque);
  HudSetGlobal("multiplayer_n_jogadores", QJRValue(1.0));
  HudSetGlobal("pontos_de_bencao", points);
  const double x = (HudGlobal("cam_x") - HudGlobal("xMEIO")).asReal() + 250;
  const double y = (HudGlobal("cam_y") - HudGlobal("yMEIO")).asReal() + 514;
  EXPECT_EQ(HudReal(plaque, "x"), x);
  EXPECT_EQ(HudReal(plaque, "y"), y);
  const auto& sprites = drawn.Of("draw_sprite_peleja");
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_TRUE(Builtin("array_equals", {sprites[0][0], HudGet(plaque, "sprite_placa")}).asBool());
  EXPECT_EQ(HudLineOf("at", {sprites[0][1], sprites[0][2], sprites[0][3]}), HudLine("at", {0, x, y}));
  EXPECT_TRUE(Builtin("array_equals", {sprites[1][0], HudGet(plaque, "sprite_bencao")}).asBool());
  EXPECT_EQ(HudLineOf("at", {sprites[1][1], sprites[1][2], sprites[1][3]}), HudLine("at", {0, x - 95, y + 45}));
  ASSERT_EQ(drawn.Of("draw_set_text").size(), 1u);
  EXPECT_EQ(HudLineOf("draw_set_text", drawn.Of("draw_set_text")[0]),
            HudLine("draw_set_text", {4, 1, 1, 13626879}));
  ASSERT_EQ(drawn.Of("draw_text_stretched_with_outline").size(), 1u);
  EXPECT_EQ(HudLineOf("draw_text_stretched_with_outline", drawn.Of("draw_text_stretched_with_outline")[0]),
            HudLineOf("draw_text_stretched_with_outline",
                    {QJRValue(x + 35), QJRValue(y + 5), QJRValue("1.50 K"), QJRValue(300.0), QJRValue(75.0),
                     QJRValue(16777215.0), QJRValue(0.0)}));
}

// The effect column's Draw, run as the frame would, with the sprites and
// pies it sends recorded.
CInstance* HudColumn() { return HudFirst("obj_hud_peleja_efeitos_temporarios_controller"); }
void HudDrawColumn(int times = 1) {
  CInstance* column = HudColumn();
  ASSERT_NE(column, nullptr);
  for (int i = 0; i < times; ++i) kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Draw_0(column, column);
}
QJRValue HudActivate(const char* row, const char* period) {
  return CallGlobal("efeito_temp_ativar", {row, period, 0.0});
}
double HudOffset(const QJRValue& effect) { return HudReal(HudById(effect), "y_draw_offset"); }
// Each pie as (y below the column's top, colour) and its other arguments checked.
std::vector<std::pair<double, double>> HudPies(Captured& drawn, const std::vector<QJRValue>& effects) {
  std::vector<std::pair<double, double>> pies;
  const double x = HudGlobal("cam_x").asReal() + 1114, top = HudGlobal("cam_y").asReal() - 308;
  const auto& calls = drawn.Of("draw_pie");
  EXPECT_EQ(calls.size(), effects.size());
  for (size_t i = 0; i < calls.size() && i < effects.size(); ++i) {
    CInstance* effect = HudById(effects[i]);
    EXPECT_EQ(calls[i][0].asReal(), x);
    EXPECT_EQ(calls[i][2].asReal(), HudReal(effect, "timer"));
    EXPECT_EQ(calls[i][3].asReal(), HudReal(effect, "duracao"));
    EXPECT_EQ(HudLine("rest", {calls[i][5].asReal(), calls[i][6].asReal()}), HudLine("rest", {60, 1}));
    pies.emplace_back(calls[i][1].asReal() - top, calls[i][4].asReal());
  }
  drawn.Clear();
  return pies;
}

// The column lists player 0's good effects of the period, then the bad
// ones; the offsets ease to 150-apart slots (a thousandth of the way left
// after a second), an ended effect's followers move up, and a new effect
// slides down from the top. Background, pie and icon per effect.
TEST_F(StartedBundle, HudEffectColumnOrdersAndEasesTheIcons) {
  HudBattle battle;
  const QJRValue a = HudActivate("ET003", "Dia"), bad = HudActivate("ET001", "Dia"),
                 b = HudActivate("ET004", "Dia"), night = HudActivate("ET004", "Noite");
  EXPECT_EQ(HudOffset(b), 0);
  Captured drawn({"draw_sprite_peleja", "draw_pie"});
  HudDrawColumn(500);  // 10 s of frames: settled
  drawn.Clear();
  HudDrawColumn();
  using Pies = std::vector<std::pair<double, double>>;
  const Pies settled = {{0, kHudGreen}, {150, kHudGreen}, {300, kHudRed}};
  Pies pies = HudPies(drawn, {a, b, bad});
  ASSERT_EQ(pies.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(pies[i].first, settled[i].first, 1e-6) << i;
    EXPECT_EQ(pies[i].second, settled[i].second) << i;
  }
  // Background, pie, icon: the icon is the effect's sprites for the texture size.
  HudDrawColumn();
  const auto& sprites = drawn.Of("draw_sprite_peleja");
  ASSERT_EQ(sprites.size(), 6u);
  const QJRValue icon = CallGlobal("texture_size_get_sprites", {HudGet(HudById(a), "spr_hud")});
  EXPECT_TRUE(Builtin("array_equals", {sprites[0][0], HudGet(HudColumn(), "sprite_fundo")}).asBool());
  EXPECT_TRUE(Builtin("array_equals", {sprites[1][0], icon}).asBool());
  drawn.Clear();

  // The first ends: the others' slots move up 150, eased over a second.
  Builtin("instance_destroy", {a});
  HudDrawColumn(50);
  EXPECT_NEAR(HudOffset(b), 0.15, 1e-6);
  EXPECT_NEAR(HudOffset(bad), 150.15, 1e-6);
  // A new good one comes in after b, from the top.
  const QJRValue c = HudActivate("ET003", "Dia");
  EXPECT_EQ(HudOffset(c), 0);
  HudDrawColumn(50);
  EXPECT_NEAR(HudOffset(c), 149.85, 1e-6);
  drawn.Clear();
  HudDrawColumn();
  EXPECT_EQ(HudPies(drawn, {b, c, bad}).size(), 3u);

  // Any period but "Dia" shows the night lists.
  for (const char* period : {"Noite", "Planejamento", "Acampamento"}) {
    SCOPED_TRACE(period);
    HudPeriodDouble doubled(period);
    HudDrawColumn();
    pies = HudPies(drawn, {night});
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].second, kHudGreen);
  }
  // Player 0's lists moved to player 1: nothing shows.
  const QJRValue good = HudGlobal("efeitos_temp_ativos_bons"), poor = HudGlobal("efeitos_temp_ativos_ruins");
  for (const char* name : {"efeitos_temp_ativos_bons", "efeitos_temp_ativos_ruins"}) {
    const QJRValue lists = HudGlobal(name);
    QJRValue moved = QJNewArray(4), none = QJNewArray(2);
    QJArraySet(none, 0, QJNewArray(0));
    QJArraySet(none, 1, QJNewArray(0));
    QJArraySet(moved, 0, none);
    QJArraySet(moved, 1, QJRValue(lists[0]));
    for (int i = 2; i < 4; ++i) QJArraySet(moved, i, QJRValue(lists[i]));
    HudSetGlobal(name, moved);
  }
  HudDrawColumn();
  EXPECT_TRUE(drawn.Of("draw_pie").empty());
  EXPECT_TRUE(drawn.Of("draw_sprite_peleja").empty());
  HudSetGlobal("efeitos_temp_ativos_bons", good);
  HudSetGlobal("efeitos_temp_ativos_ruins", poor);
}

// The pie covers 60 sections when the timer is whole and none below a
// sixtieth, while the background and the icon still show.
TEST_F(StartedBundle, HudEffectPieSectionsFollowTheTimeLeft) {
  HudBattle battle;
  const QJRValue night = HudActivate("ET004", "Noite");
  CInstance* effect = HudById(night);
  ASSERT_NE(effect, nullptr);
  HudPeriodDouble doubled("Noite");
  Captured drawn({"draw_sprite_peleja", "draw_pie"});
  drawn.PassThrough("draw_pie");
  const double duracao = HudReal(effect, "duracao");
  const struct {
    double timer;
    size_t vertices;
  } cases[] = {{duracao, 62}, {duracao * 0.99 / 60, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timer);
    HudPut(effect, "timer", QJRValue(c.timer));
    HudBuiltinSpy spy({"draw_primitive_begin", "draw_vertex", "draw_primitive_end"});
    drawn.Clear();
    HudDrawColumn();
    size_t vertices = 0;
    for (const std::string& call : HudBuiltinSpy::Take()) vertices += call.rfind("draw_vertex(", 0) == 0;
    EXPECT_EQ(vertices, c.vertices);
    EXPECT_EQ(drawn.Of("draw_sprite_peleja").size(), 2u);
  }
}

// On the captured frame: 2 s after a good and a bad effect start, the point
// 56 px up and left of each icon's centre is the pie's green, and 150 lower
// its red; at 9.5 s of 10 only the first three sections from the top
// remain, clear of that point.
TEST_F(StartedBundle, HudEffectPiesOnTheCapturedFrame) {
  HudBattle battle;
  const QJRValue good = HudActivate("ET003", "Dia"), bad = HudActivate("ET001", "Dia");
  battle.Step(99);
  StartedBundle::DrawFrames();  // the frames read from here on
  battle.Step();
  CInstance* column = HudColumn();
  ASSERT_NE(column, nullptr);
  const double d = 56 / std::sqrt(2.0);
  auto at = [&](const QJRValue& effect) {
    return HudBattle::Pixel(HudReal(column, "x") - d, HudReal(column, "y") + HudOffset(effect) - d);
  };
  EXPECT_NEAR(HudOffset(bad), 150, 0.01);
  EXPECT_EQ(at(good), kHudGreen);
  EXPECT_EQ(at(bad), kHudRed);
  // 9.5 s in: half a second of the ten left (set rather than stepped to).
  for (const QJRValue& effect : {good, bad})
    HudPut(HudById(effect), "timer", QJRValue(HudReal(HudById(effect), "duracao") * 0.05));
  battle.Step();
  ASSERT_TRUE(Builtin("instance_exists", {good}).asBool());
  EXPECT_NE(at(good), kHudGreen);
  EXPECT_NE(at(bad), kHudRed);
}

}  // namespace battle_hud_test
