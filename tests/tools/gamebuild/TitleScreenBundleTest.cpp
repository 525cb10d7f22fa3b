// The title screen in the started bundle, as a player meets it: room 1
// entered on a test clock of 20 ms a step, its two buttons taking the focus
// from released commands and from the pointer, the day and night scenery
// turning each time the sun or moon ends its path, and popups holding the
// popup flag with their close button at the camera's centre.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Step/Step.h"
#include "game/code/system/CodeValues.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tools/gamebuild/RoomChunk.h"

void kzl_Object_obj_tela_inicial_controle_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_botao_tela_inicial_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_botao_tela_inicial_Gesture_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr int kTitleRoomIndex = 1, kTitleCampRoom = 2;
constexpr int64_t kTitleStepMicroseconds = 20000;

QJRValue TitleMember(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
void TitleSetMember(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
void TitleSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}

std::vector<CInstance*> TitleInstances(const char* object) {
  const QJRValue index(double(Object_Find(object)));
  std::vector<CInstance*> found;
  const int count = Builtin("instance_number", {index}).asInt32();
  for (int i = 0; i < count; ++i)
    found.push_back(CInstance::Find(Builtin("instance_find", {index, double(i)}).asInt32()));
  return found;
}
CInstance* TitleFirst(const char* object) {
  const std::vector<CInstance*> all = TitleInstances(object);
  return all.empty() ? nullptr : all[0];
}

std::string TitleSpriteName(const RValue& sprite) {
  const QJRValue name = Builtin("sprite_get_name", {sprite});
  return name.Kind() == VALUE_STRING ? RValue_StringText(&name) : "(none)";
}

// The id of the title room's placed instance `placed`: ids run on from
// kFirstInstanceId through the rooms in their order.
int TitlePlacedId(const manifest::Manifest& manifest, const manifest::AssignedManifest& rooms, int placed) {
  int id = gamebuild::kFirstInstanceId;
  for (const std::string& name : rooms.rooms.slots)
    for (const manifest::RoomSpec& room : manifest.rooms)
      if (room.name == name) {
        if (name == "rm_tela_inicial") return id + placed;
        id += int(room.instances.size());
      }
  return -1;
}

// The title room entered afresh at the given texture size, on a test clock
// of 20 ms a step, with a scripted input source whose pointer rests away
// from both buttons. It leaves the game in the room it found.
class TitleVisit {
 public:
  explicit TitleVisit(double textureSize = 1)
      : startRoom_(Current_Room), clientWidth_(g_ClientWidth), clientHeight_(g_ClientHeight) {
    // The harness window's client area, which the pointer's room position
    // is measured against (no desktop layer sets it here).
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    SetTextureSize(textureSize);
    InputSource_Set(&source);
    Timing_SetClock(&clock);
    Timing_Init();
    source.MoveTo(8, 540);  // (10.7, 720) in the room
    Step();                 // the clock's first reading
    runner_test::ConsoleCapture capture;
    Builtin("room_goto", {double(kTitleRoomIndex)});
    DoAStep_CheckRoomChange();
    entryConsole = capture.Text();
  }
  ~TitleVisit() {
    if (Current_Room != startRoom_) {
      Builtin("room_goto", {double(startRoom_)});
      DoAStep_CheckRoomChange();
    }
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    InputState_Reset();
    SetTextureSize(0);
    g_ClientWidth = clientWidth_;
    g_ClientHeight = clientHeight_;
  }
  TitleVisit(const TitleVisit&) = delete;
  TitleVisit& operator=(const TitleVisit&) = delete;

  // Steps of 20 ms, each with the room change it asked for.
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.now += kTitleStepMicroseconds;
      DoAStep();
      DoAStep_CheckRoomChange();
    }
  }
  // A key held for a step and released in the next; what the console showed.
  std::string Release(int scancode) {
    source.KeyDown(scancode);
    Step();
    runner_test::ConsoleCapture capture;
    source.KeyUp(scancode);
    Step();
    return capture.Text();
  }

  FakeInputSource source;
  StepClock clock;
  std::string entryConsole;

 private:
  int startRoom_, clientWidth_, clientHeight_;
};

double TitleFocus() {
  return TitleMember(TitleFirst("obj_tela_inicial_controle"), "botao_selecionado").asReal();
}
void TitleSetFocus(double focus) {
  TitleSetMember(TitleFirst("obj_tela_inicial_controle"), "botao_selecionado",
                 QJRValue(static_cast<long long>(focus)));
}

CInstance* TitleButton(double tipo) {
  for (CInstance* button : TitleInstances("obj_botao_tela_inicial"))
    if (TitleMember(button, "tipo").asReal() == tipo) return button;
  return nullptr;
}

TEST_F(StartedBundle, TitleActionsStartTheGameOrOnlySaySettings) {
  TitleVisit visit;
  const struct {
    QJRValue value;
    const char* said;
    int room;
  } cases[] = {{0.0, "", kTitleRoomIndex},
               {3.0, "", kTitleRoomIndex},
               {1.5, "", kTitleRoomIndex},
               {2.0, "AÇÃO -- CONFIGURACOES\n", kTitleRoomIndex},
               {1.0, "AÇÃO -- COMECAR JOGO\n", kTitleCampRoom}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.asReal());
    runner_test::ConsoleCapture capture;
    CallGlobal("acao_do_botao_tela_inicial", {c.value});
    EXPECT_EQ(capture.Text(), c.said);
    DoAStep_CheckRoomChange();
    EXPECT_EQ(Current_Room, c.room);
  }
}

// Player 0's released commands, examined by the controller's step: the
// fixture binds J alone to left.
TEST_F(StartedBundle, TitleReleasedCommandsMoveTheFocusByTheTable) {
  TitleVisit visit;
  CInstance* controller = TitleFirst("obj_tela_inicial_controle");
  ASSERT_NE(controller, nullptr);
  constexpr int kJ = 74, kRight = 39, kUp = 38, kDown = 40, kConfirm = 32;
  enum Kind { kReleased, kHeld, kPressed, kAlreadyTaken };
  const struct {
    double focus;
    std::vector<int> keys;
    Kind kind;
    double after;
  } cases[] = {
      {0, {kUp}, kReleased, 1},     {0, {kDown}, kReleased, 1},
      {0, {kRight}, kReleased, 1},  {0, {kJ}, kReleased, 1},
      {1, {kUp}, kReleased, 2},     {1, {kRight}, kReleased, 2},
      {2, {kDown}, kReleased, 1},   {2, {kJ}, kReleased, 1},
      {2, {kUp}, kReleased, 2},     {2, {kRight}, kReleased, 2},
      {1, {kDown}, kReleased, 1},   {1, {kJ}, kReleased, 1},
      {1, {kUp}, kHeld, 1},         {1, {kUp}, kPressed, 1},
      {1, {kUp}, kAlreadyTaken, 1}, {1, {kUp, kConfirm}, kReleased, 2},  // up acts alone: no action is said
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.focus) + " " + std::to_string(c.keys[0]) + " kind " +
                 std::to_string(c.kind));
    TitleSetFocus(c.focus);
    InputState_Reset();
    InputStepState& keys = IO_StepState();
    for (int key : c.keys) {
      (c.kind == kHeld ? keys.keyDown : c.kind == kPressed ? keys.keyPressed : keys.keyReleased)[key] = 1;
      if (c.kind == kAlreadyTaken) keys.keyReleased[key] = 1;
    }
    TitleSetGlobal("ui_clicou_nesse_step", QJRValue(c.kind == kAlreadyTaken));
    runner_test::ConsoleCapture capture;
    kzl_Object_obj_tela_inicial_controle_Step_0(controller, controller);
    EXPECT_EQ(TitleFocus(), c.after);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(Global("ui_clicou_nesse_step").asBool(), c.kind == kReleased || c.kind == kAlreadyTaken);
  }
  InputState_Reset();
  TitleSetGlobal("ui_clicou_nesse_step", QJRValue(false));
}

// Keys through the runner's input, one released each step: right, up and
// confirm say the settings action; J (left) and confirm start the game.
TEST_F(StartedBundle, TitleKeysReachSettingsAndThenStartTheGame) {
  TitleVisit visit;
  EXPECT_EQ(TitleFocus(), 0);
  EXPECT_EQ(visit.Release(SDL_SCANCODE_RIGHT), "");
  EXPECT_EQ(TitleFocus(), 1);
  EXPECT_EQ(visit.Release(SDL_SCANCODE_UP), "");
  EXPECT_EQ(TitleFocus(), 2);
  EXPECT_EQ(visit.Release(SDL_SCANCODE_SPACE), "AÇÃO -- CONFIGURACOES\n");
  EXPECT_EQ(Current_Room, kTitleRoomIndex);
  // Holding confirm does nothing until it is let go.
  visit.source.KeyDown(SDL_SCANCODE_SPACE);
  visit.Step(3);
  EXPECT_EQ(Current_Room, kTitleRoomIndex);
  visit.source.KeyUp(SDL_SCANCODE_SPACE);
  visit.Step();
  EXPECT_EQ(visit.Release(SDL_SCANCODE_J), "");
  EXPECT_EQ(TitleFocus(), 1);
  EXPECT_EQ(visit.Release(SDL_SCANCODE_SPACE), "AÇÃO -- COMECAR JOGO\n");
  EXPECT_EQ(Current_Room, kTitleCampRoom);
}

// The window pixel of a room position (the view shows 2560 x 1440 in 1920 x 1080).
int TitleWindow(double room) { return int(std::lround(room * 0.75)); }

// The hit box is the unscaled asset placed as if centred on the button: the
// 2k sprite (640 x 180) at scale 1 covers what is drawn, the 1k one (320 x
// 90) drawn at scale 2 only its middle half. The start button stands at
// (1280, 1000).
TEST_F(StartedBundle, TitleButtonsHitBoxIsTheUnscaledSprite) {
  const struct {
    double textureSize;
    std::vector<std::vector<double>> points;  // x, y, focus
  } sizes[] = {
      {1, {{964, 1000, 1}, {956, 1000, 0}, {1596, 1088, 1}, {1604, 1000, 0}, {1280, 912, 1}, {1280, 904, 0}}},
      {0,
       {{1124, 1000, 1}, {1116, 1000, 0}, {1436, 1044, 1}, {1444, 1000, 0}, {1280, 956, 1}, {1280, 952, 0}}},
  };
  for (const auto& size : sizes) {
    TitleVisit visit(size.textureSize);
    CInstance* start = TitleButton(1);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(TitleMember(start, "image_xscale").asReal(), size.textureSize == 1 ? 1 : 2);
    for (const std::vector<double>& p : size.points) {
      SCOPED_TRACE(std::to_string(size.textureSize) + ": " + std::to_string(p[0]) + ", " +
                   std::to_string(p[1]));
      TitleSetFocus(0);
      visit.source.MoveTo(TitleWindow(p[0]), TitleWindow(p[1]));
      visit.Step();
      EXPECT_EQ(TitleFocus(), p[2]);
    }
  }
}

TEST_F(StartedBundle, TitlePointerOnStartUndoesAKeyboardMoveInTheSameFrame) {
  TitleVisit visit;
  visit.source.MoveTo(TitleWindow(1280), TitleWindow(1000));
  visit.Step();
  ASSERT_EQ(TitleFocus(), 1);
  visit.source.KeyDown(SDL_SCANCODE_UP);
  visit.Step();
  visit.source.KeyUp(SDL_SCANCODE_UP);
  visit.Step();
  // The step moved it to settings; the start button's draw took it back.
  EXPECT_EQ(TitleFocus(), 1);
}

TEST_F(StartedBundle, TitleATapActsAtOnceFocusedOrNot) {
  TitleVisit visit;
  CInstance* settings = TitleButton(2);
  ASSERT_NE(settings, nullptr);
  TitleSetFocus(1);
  runner_test::ConsoleCapture capture;
  kzl_Object_obj_botao_tela_inicial_Gesture_0(settings, settings);
  EXPECT_EQ(capture.Text(), "AÇÃO -- CONFIGURACOES\n");
  EXPECT_EQ(TitleFocus(), 2);
  // A player's tap on start: pressed in one step, let go in the next.
  visit.source.MoveTo(TitleWindow(1280), TitleWindow(1000));
  visit.source.ButtonDown(1);
  visit.Step();
  EXPECT_EQ(Current_Room, kTitleRoomIndex);
  visit.source.ButtonUp(1);
  visit.Step(2);
  EXPECT_EQ(Current_Room, kTitleCampRoom);
}

// What a button's draw asks of the drawing scripts, recorded in their
// place: the selection outline of the focused button and the start label.
std::vector<std::string> g_titleDrawCalls;

std::string TitleShowArgument(const RValue& value) {
  if (value.Kind() == VALUE_STRING) return "\"" + std::string(RValue_StringText(&value)) + "\"";
  if (value.Kind() == VALUE_UNDEFINED) return "undefined";
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", REAL_RValue_Ex(&value));
  return text;
}

constexpr const char* kTitleRecorded[] = {"draw_self_selected", "draw_set_text",
                                          "draw_text_stretched_with_outline", "txt"};

template <int N>
RValue& TitleRecorder(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  std::string line = std::string(kTitleRecorded[N]) + "(";
  for (int i = 0; i < argc; ++i) line += (i > 0 ? ", " : "") + TitleShowArgument(*args[i]);
  g_titleDrawCalls.push_back(line + ")");
  const QJRValue answer(N == 3 ? "Começar" : "");
  RValue_Assign(&result, &answer);
  return result;
}

// The four scripts replaced by recorders while alive.
class TitleRecordedDraws {
 public:
  TitleRecordedDraws() {
    const PFUNC_QJC recorders[] = {TitleRecorder<0>, TitleRecorder<1>, TitleRecorder<2>, TitleRecorder<3>};
    for (int i = 0; i < 4; ++i) {
      saved_[i] = QJMemberGet(g_pGlobal, QJMemberName(kTitleRecorded[i]).Id());
      QJRValue method;
      QJSetScriptRef(&method, recorders[i], nullptr);
      TitleSetGlobal(kTitleRecorded[i], method);
    }
    g_titleDrawCalls.clear();
  }
  ~TitleRecordedDraws() {
    for (int i = 0; i < 4; ++i) TitleSetGlobal(kTitleRecorded[i], saved_[i]);
  }
  TitleRecordedDraws(const TitleRecordedDraws&) = delete;
  TitleRecordedDraws& operator=(const TitleRecordedDraws&) = delete;

 private:
  QJRValue saved_[4];
};

TEST_F(StartedBundle, TitleTheFocusedButtonIsOutlinedAndStartHasItsLabel) {
  TitleVisit visit;
  CInstance* start = TitleButton(1);
  CInstance* settings = TitleButton(2);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(settings, nullptr);
  const std::string label =
      "draw_text_stretched_with_outline(1265, 985, \"Começar\", 320, 90, 4233445, 1, undefined, undefined)";
  const struct {
    double focus;
    CInstance* button;
    std::vector<std::string> calls;
  } cases[] = {
      {1,
       start,
       {"draw_self_selected(3774599, 13, 25, 32)", "draw_set_text(4, 1, 1, 987415)", "txt(\"BT_STARTGAME\")",
        label}},
      {2, start, {"draw_set_text(4, 1, 1, 987415)", "txt(\"BT_STARTGAME\")", label}},
      {2, settings, {"draw_self_selected(3774599, 13, 25, 32)"}},
      {0, settings, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.focus) + (c.button == start ? " start" : " settings"));
    TitleSetFocus(c.focus);
    TitleRecordedDraws recorded;
    kzl_Object_obj_botao_tela_inicial_Draw_0(c.button, c.button);
    EXPECT_EQ(g_titleDrawCalls, c.calls);
  }
}

double TitleElementAngle(const char* layer, int element) {
  const QJRValue elements = Builtin("layer_get_all_elements", {layer});
  return Builtin("layer_sprite_get_angle", {QJRValue(elements[element])}).asReal();
}
std::pair<double, double> TitleElementAt(const char* layer, int element) {
  const QJRValue elements = Builtin("layer_get_all_elements", {layer});
  const QJRValue e(elements[element]);
  return {Builtin("layer_sprite_get_x", {e}).asReal(), Builtin("layer_sprite_get_y", {e}).asReal()};
}

// The path position the sun or moon stands at, and whether the controller
// runs a half turn.
double TitleBodyPosition() {
  return TitleMember(TitleFirst("obj_tela_inicial_sol_lua"), "path_position").asReal();
}
bool TitleIsDay() { return TitleMember(TitleFirst("obj_tela_inicial_controle"), "is_dia").asBool(); }

// Steps until the controller reads a position of 0.99 or more, which it
// then acts on; false when that never comes within a minute of steps.
bool TitleStepToTheEndOfThePath(TitleVisit& visit) {
  for (int i = 0; i < 3000; ++i) {
    const bool atEnd = TitleBodyPosition() >= 0.99;
    visit.Step();
    if (atEnd) return true;
  }
  return false;
}

TEST_F(StartedBundle, TitleTheSceneryTurnsEachTimeTheSunOrMoonEndsItsPath) {
  TitleVisit visit;
  EXPECT_NE(visit.entryConsole.find("velocidade_deslocamento: 25\n"), std::string::npos)
      << visit.entryConsole;
  std::vector<std::string> fundo;
  const QJRValue elements = Builtin("layer_get_all_elements", {"Fundo"});
  for (int i = 0; i < game_code::Length(elements); ++i)
    fundo.push_back(TitleSpriteName(Builtin("layer_sprite_get_sprite", {QJRValue(elements[i])})));
  EXPECT_EQ(fundo, (std::vector<std::string>{"spr_ui_inicial_fundo_001_2k", "spr_ui_inicial_fundo_002_2k",
                                             "spr_ui_inicial_fundo_003_2k", "spr_ui_inicial_fundo_004_2k",
                                             "spr_ui_inicial_fundo_005_2k", "spr_ui_inicial_fundo_006_2k"}));
  CInstance* controller = TitleFirst("obj_tela_inicial_controle");
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(TitleMember(controller, "x_ponto_ref").asReal(), 1280);
  EXPECT_EQ(TitleMember(controller, "y_ponto_ref").asReal(), 720);

  // The buttons: placed instance 1 is the settings button.
  CInstance* settings = CInstance::Find(TitlePlacedId(*m, *assigned, 1));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(TitleMember(settings, "tipo").Kind(), VALUE_INT64);
  EXPECT_EQ(TitleMember(settings, "tipo").asReal(), 2);
  EXPECT_EQ(TitleMember(settings, "sprite_index").asReal(), 831);
  CInstance* start = TitleButton(1);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(TitleMember(start, "sprite_index").asReal(), 829);

  // Each cloud keeps one of its five sprites; where each was placed.
  std::map<CInstance*, std::pair<std::string, std::pair<double, double>>> clouds;
  for (CInstance* cloud : TitleInstances("obj_tela_inicial_nuvem")) {
    const int index = TitleMember(cloud, "random_index").asInt32();
    EXPECT_GE(index, 0);
    EXPECT_LE(index, 4);
    const std::string sprite = TitleSpriteName(TitleMember(cloud, "sprite_index"));
    EXPECT_EQ(sprite, "spr_ui_inicial_nuvem_00" + std::to_string(index + 1) + "_2k");
    clouds[cloud] = {sprite, {TitleMember(cloud, "x").asReal(), TitleMember(cloud, "y").asReal()}};
  }
  ASSERT_EQ(clouds.size(), 3u);

  // The sun: 25 px a step until current_time passes 500, then 900 px/s.
  CInstance* body = TitleFirst("obj_tela_inicial_sol_lua");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(TitleSpriteName(TitleMember(body, "sprite_index")), "spr_ui_inicial_sol_2k");
  QJBuiltinVariable currentTime("current_time");
  bool sawFirstSteps = false, sawSteady = false;
  for (int i = 0; i < 40; ++i) {
    visit.Step();
    const double now = currentTime.Get(AsInstance(g_pGlobal)).asReal();
    const double speed = TitleMember(body, "path_speed").asReal();
    (now > 500 ? sawSteady : sawFirstSteps) = true;
    EXPECT_NEAR(speed, now > 500 ? 18 : 25, 1e-9) << now;
    EXPECT_EQ(TitleMember(body, "velocidade_deslocamento").asReal(), speed);
  }
  EXPECT_TRUE(sawFirstSteps && sawSteady);
  const double along = TitleBodyPosition();
  EXPECT_NEAR(TitleMember(body, "x").asReal(), Builtin("path_get_x", {0.0, along}).asReal(), 0.01);
  EXPECT_NEAR(TitleMember(body, "y").asReal(), Builtin("path_get_y", {0.0, along}).asReal(), 0.01);
  // After a Draw the settings button stands 400 px left of the view's right edge, on its top edge.
  EXPECT_EQ(TitleMember(settings, "x").asReal(), 2160);
  EXPECT_EQ(TitleMember(settings, "y").asReal(), 0);

  ASSERT_TRUE(TitleStepToTheEndOfThePath(visit));
  EXPECT_EQ(TitleSpriteName(TitleMember(body, "sprite_index")), "spr_ui_inicial_lua_2k");
  EXPECT_LT(TitleBodyPosition(), 0.02);
  EXPECT_TRUE(TitleMember(controller, "switch_cenario").asBool());
  // 300 / 1000000 * 20000 degrees a step, a hair under 6: the 31st step ends the half turn.
  visit.Step(29);
  EXPECT_TRUE(TitleIsDay());
  visit.Step();
  EXPECT_FALSE(TitleIsDay());
  EXPECT_FALSE(TitleMember(controller, "switch_cenario").asBool());
  const struct {
    const char* layer;
    int element;
  } turned[] = {
      {"Fundo", 0}, {"Fundo", 3}, {"Cenario_fundo", 0}, {"Cenario_frente", 0}, {"Cenario_frente", 1}};
  for (const auto& t : turned)
    EXPECT_NEAR(TitleElementAngle(t.layer, t.element), -180, 0.001) << t.layer << t.element;
  // The decorations and the clouds stand mirrored through the pivot.
  const struct {
    int element;
    double x, y;
  } decorations[] = {{1, 1760, 1080}, {2, 800, 1080}, {4, 1760, 360}, {5, 800, 360}};
  for (const auto& d : decorations) {
    EXPECT_NEAR(TitleElementAt("Fundo", d.element).first, d.x, 0.001) << d.element;
    EXPECT_NEAR(TitleElementAt("Fundo", d.element).second, d.y, 0.001) << d.element;
  }
  for (const auto& [cloud, placed] : clouds) {
    SCOPED_TRACE(placed.first);
    EXPECT_NEAR(TitleMember(cloud, "x").asReal(), 2560 - placed.second.first, 0.001);
    EXPECT_NEAR(TitleMember(cloud, "y").asReal(), 1440 - placed.second.second, 0.001);
    EXPECT_EQ(TitleSpriteName(TitleMember(cloud, "sprite_index")), placed.first);
  }

  // The moon's arrival brings the sun and the day back (fetched nearer to save steps).
  TitleSetMember(body, "path_position", QJRValue(0.9));
  ASSERT_TRUE(TitleStepToTheEndOfThePath(visit));
  EXPECT_EQ(TitleSpriteName(TitleMember(body, "sprite_index")), "spr_ui_inicial_sol_2k");
  visit.Step(30);
  EXPECT_TRUE(TitleIsDay());
  EXPECT_NEAR(std::remainder(TitleElementAngle("Fundo", 0), 360.0), 0, 0.001);
}

// A step that carries the body from short of the path's last hundredth past
// its end restarts the path unseen at 0.99; the controller still swaps.
TEST_F(StartedBundle, TitleAPathRestartedBetweenStepsStillEndsTheDay) {
  TitleVisit visit;
  visit.Step(30);  // past the first half second
  CInstance* body = TitleFirst("obj_tela_inicial_sol_lua");
  ASSERT_NE(body, nullptr);
  TitleSetMember(body, "velocidade", QJRValue(50000.0));  // 1000 px a step
  TitleSetMember(body, "path_position", QJRValue(0.95));
  visit.Step();  // the controller reads 0.95; the body passes the end and starts over
  EXPECT_LT(TitleBodyPosition(), 0.95);
  EXPECT_EQ(TitleSpriteName(TitleMember(body, "sprite_index")), "spr_ui_inicial_sol_2k");
  visit.Step();
  EXPECT_EQ(TitleSpriteName(TitleMember(body, "sprite_index")), "spr_ui_inicial_lua_2k");
  EXPECT_TRUE(TitleMember(TitleFirst("obj_tela_inicial_controle"), "switch_cenario").asBool());
}

TEST_F(StartedBundle, TitleSceneryHalfTurnsLastStepIsCut) {
  TitleVisit visit;
  CInstance* controller = TitleFirst("obj_tela_inicial_controle");
  ASSERT_NE(controller, nullptr);
  const int64_t savedDelta = g_KZL_DeltaTime;
  g_KZL_DeltaTime = 50000;  // 15 degrees
  TitleSetMember(controller, "switch_cenario", QJRValue(true));
  TitleSetMember(controller, "switch_cenario_angulo", QJRValue(170.0));
  const double before = TitleElementAngle("Fundo", 0);
  CallGlobal("gira_cenario", {}, controller);
  g_KZL_DeltaTime = savedDelta;
  EXPECT_NEAR(TitleElementAngle("Fundo", 0), before - 10, 0.0001);
  EXPECT_NEAR(TitleMember(controller, "switch_cenario_angulo").asReal(), 185, 1e-9);
  EXPECT_FALSE(TitleIsDay());
  EXPECT_FALSE(TitleMember(controller, "switch_cenario").asBool());
}

CInstance* TitleNewPopup(double depth) {
  const QJRValue id = Builtin("instance_create_depth", {0.0, 0.0, depth, double(Object_Find("obj_pai_ui"))});
  return CInstance::Find(id.asInt32());
}

TEST_F(StartedBundle, TitlePopupsOpenWithACloseButtonAndHoldThePopupFlag) {
  TitleVisit visit;
  visit.Step();
  // In the title room the camera is centred on the room.
  CInstance* first = TitleNewPopup(50);
  ASSERT_NE(first, nullptr);
  CInstance* close = CInstance::Find(TitleMember(first, "close_button").asInt32());
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(std::string(Object_Name(close->i_objindex)), "obj_npc_ui_botao_fechar");
  EXPECT_EQ(TitleMember(close, "x").asReal(), 1280);
  EXPECT_EQ(TitleMember(close, "y").asReal(), 720);
  EXPECT_EQ(TitleMember(close, "depth").asReal(), -50);
  EXPECT_TRUE(Global("in_popup_ui").asBool());
  visit.Step();
  EXPECT_TRUE(Global("in_pause_any").asBool());

  TitleSetGlobal("cam_x", QJRValue(1000.0));
  TitleSetGlobal("cam_y", QJRValue(500.0));
  CInstance* second = TitleNewPopup(0);
  ASSERT_NE(second, nullptr);
  close = CInstance::Find(TitleMember(second, "close_button").asInt32());
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(TitleMember(close, "x").asReal(), 1000);
  EXPECT_EQ(TitleMember(close, "y").asReal(), 500);
  EXPECT_EQ(TitleMember(close, "depth").asReal(), -100);

  // One flag, not a count: either popup's end clears it...
  Builtin("instance_destroy", {double(first->i_id)});
  EXPECT_FALSE(Global("in_popup_ui").asBool());
  // ...unless the popup keeps the game paused.
  TitleSetGlobal("in_popup_ui", QJRValue(true));
  TitleSetMember(second, "resume_game_on_destroy", QJRValue(false));
  Builtin("instance_destroy", {double(second->i_id)});
  EXPECT_TRUE(Global("in_popup_ui").asBool());
  TitleSetGlobal("in_popup_ui", QJRValue(false));
  visit.Step();
  EXPECT_FALSE(Global("in_pause_any").asBool());
}

}  // namespace
