// The planning phase in the started bundle: from the battle period's end
// into the planning room and back to the next turn, the controller's slots
// and companions, its popup blur at several frame rates and without the
// blur layer, the darkening seen on the application surface, and a
// controller carried into another room.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/ScriptRef.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Room/RoomList.h"
#include "Files/Step/Step.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/PlanningCommands.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_planejamento_controller_Step_1(CInstance*, CInstance*);

namespace {

using namespace game_bundle_test;

constexpr int kPhaseBattleRoom = 3, kPhasePlanningRoom = 6, kPhaseOtherRoom = 9;
constexpr int64_t kPhaseBattleStep = 100000, kPhasePlanningStep = 20000;

double PhaseObject(const char* name) { return Object_Find(name); }
CInstance* PhaseFirst(const char* object) {
  return CInstance::Find(Builtin("instance_find", {PhaseObject(object), 0.0}).asInt32());
}
int PhaseCount(const char* object) { return Builtin("instance_number", {PhaseObject(object)}).asInt32(); }
QJRValue PhaseId(CInstance* instance) { return QJRValue(double(instance->i_id)); }
QJRValue PhaseGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
QJRValue PhaseGet(CInstance* instance, const char* name) { return PhaseGet(PhaseId(instance), name); }
void PhaseSet(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(PhaseId(instance), member, value);
}
void PhaseSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
bool PhasePersistent(int room) {
  return Run_Room_List[size_t(room)] != nullptr && Run_Room_List[size_t(room)]->m_persistent;
}
// The application surface shows the view (2560 x 1440 from the room's y
// 560) one pixel for one room unit.
constexpr int kPhaseViewTop = 560;
std::string PhaseColour(int roomX, int roomY) {
  const uint32_t pixel = SurfacePixel(roomX, roomY - kPhaseViewTop);
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", pixel & 0xff, (pixel >> 8) & 0xff, (pixel >> 16) & 0xff);
  return text;
}
::testing::AssertionResult PhaseColourNear(int roomX, int roomY, int r, int g, int b) {
  const uint32_t pixel = SurfacePixel(roomX, roomY - kPhaseViewTop);
  const int pr = int(pixel & 0xff), pg = int((pixel >> 8) & 0xff), pb = int((pixel >> 16) & 0xff);
  if (std::abs(pr - r) <= 2 && std::abs(pg - g) <= 2 && std::abs(pb - b) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << pr << ", " << pg << ", " << pb << ")";
}

// The started bundle on the suite's clock (one local player, as a battle
// starts), each step as long as the test
// says, with a fake pointer and no frame pacing; the room the test began in
// is entered again at the end, with no planning left behind.
class PhaseFrames {
 public:
  explicit PhaseFrames(StepClock* clock) : clock_(clock), startRoom_(Current_Room) {
    g_bRoomSpeedSync = false;
    InputState_Reset();
    InputSource_Set(&input);
  }
  ~PhaseFrames() {
    PhaseSetGlobal("in_planejamento", false);
    Builtin("instance_destroy", {PhaseObject("obj_planejamento_controller")});
    Builtin("room_goto", {double(startRoom_)});
    Step(kPhasePlanningStep);
    DropKeptBattleRoom(startRoom_, [this] { Step(kPhasePlanningStep); });
    InputSource_Set(nullptr);
    InputState_Reset();
    g_bRoomSpeedSync = true;
  }
  PhaseFrames(const PhaseFrames&) = delete;
  PhaseFrames& operator=(const PhaseFrames&) = delete;
  void Step(int64_t microseconds, int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock_->now += microseconds;
      MainLoop_Process();
    }
  }
  FakeInputSource input;

 private:
  StepClock* clock_;
  int startRoom_;
};

// The whole road: turn 3's period ends in the battle room, the planning room
// starts with a fresh controller, the mouse's buttons count as its use, an
// open popup darkens the room and its closing brightens it again, and
// leaving returns to the battle room as it was, where the turn advances and
// the controller ends.
TEST_F(StartedBundle, PlanningPhaseRunsFromAPeriodsEndBackToTheNextTurn) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  PhaseFrames frames(clock);
  Builtin("room_goto", {double(kPhaseBattleRoom)});
  frames.Step(kPhaseBattleStep);
  ASSERT_EQ(Current_Room, kPhaseBattleRoom) << console.Text();
  CInstance* marked = PhaseFirst("obj_ui_cronometro_dia_noite");
  ASSERT_NE(marked, nullptr);
  PhaseSet(marked, "marca_do_teste", 41.0);
  PhaseSetGlobal("linha_do_tempo_turno_atual", 3.0);
  PhaseSetGlobal("player_interacted", 1.0);
  PhaseSetGlobal("cronometro_time_atual", 59.95e6);
  int steps = 0;
  while (Current_Room == kPhaseBattleRoom && steps < 5) {
    frames.Step(kPhaseBattleStep);
    ++steps;
  }
  ASSERT_EQ(Current_Room, kPhasePlanningRoom) << console.Text();
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(Global("in_planejamento").asBool());
  EXPECT_EQ(Global("player_interacted").asReal(), 0);
  EXPECT_TRUE(PhasePersistent(kPhaseBattleRoom));
  ASSERT_EQ(PhaseCount("obj_planejamento_controller"), 1);
  CInstance* controller = PhaseFirst("obj_planejamento_controller");
  EXPECT_EQ(PhaseGet(controller, "planejamento_subetapa").asReal(), 0);
  EXPECT_EQ(PhaseGet(controller, "botao_selecionado").asReal(), 0);
  EXPECT_EQ(PhaseGet(controller, "em_popup_de").asReal(), -4);

  // The blur's own filter is off while the test looks at the darkening (on
  // the software renderer it is the slowest part of a frame); its radius
  // is still set.
  Builtin("layer_enable_fx", {"Blur_UI", false});
  frames.Step(kPhasePlanningStep, 3);
  // A still pointer whose left button goes down, stays, comes up, then rests.
  std::vector<bool> used;
  frames.input.ButtonDown(1);
  frames.Step(kPhasePlanningStep);
  used.push_back(PhaseGet(controller, "mouse_moveu").asBool());
  frames.Step(kPhasePlanningStep);
  used.push_back(PhaseGet(controller, "mouse_moveu").asBool());
  frames.input.ButtonUp(1);
  frames.Step(kPhasePlanningStep);
  used.push_back(PhaseGet(controller, "mouse_moveu").asBool());
  DrawFrames();  // the frame read below
  frames.Step(kPhasePlanningStep);
  used.push_back(PhaseGet(controller, "mouse_moveu").asBool());
  EXPECT_EQ(used, (std::vector<bool>{true, true, true, false}));

  // The background's colour, darkened behind an open popup (alpha 0.2997
  // of 987415 after a second) and bright again a second after it closes.
  EXPECT_EQ(PhaseColour(100, 700), "3e2723");
  DropFrames();
  PhaseSet(controller, "em_popup_de", PhaseId(PhaseFirst("obj_planejamento_background")));
  frames.Step(kPhasePlanningStep, 49);
  DrawFrames();  // the frame read below
  frames.Step(kPhasePlanningStep);
  EXPECT_NEAR(PhaseGet(controller, "desfoque").asReal(), 14.985, 1e-4);
  EXPECT_TRUE(PhaseColourNear(100, 700, 0x32, 0x20, 0x1d));
  DropFrames();
  const QJRValue fx = Builtin("layer_get_fx", {"Blur_UI"});
  EXPECT_NEAR(Builtin("fx_get_parameter", {fx, "g_Radius"}).asReal(), 14.985, 1e-4);
  PhaseSet(controller, "em_popup_de", -4.0);
  frames.Step(kPhasePlanningStep, 49);
  DrawFrames();  // the frame read below
  frames.Step(kPhasePlanningStep);
  EXPECT_TRUE(PhaseColourNear(100, 700, 0x3e, 0x27, 0x23));

  // Back to the battle room at the next step, as it was left; the step
  // after, the controller advances the turn and ends, and the clock starts
  // the new period (its own step then counts this step's 100 ms).
  CallGlobal("planejamento_end");
  EXPECT_FALSE(Global("in_planejamento").asBool());
  frames.Step(kPhasePlanningStep);
  ASSERT_EQ(Current_Room, kPhaseBattleRoom);
  CInstance* back = PhaseFirst("obj_ui_cronometro_dia_noite");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PhaseGet(back, "marca_do_teste").asReal(), 41);
  EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 3);
  EXPECT_EQ(PhaseCount("obj_planejamento_controller"), 1);
  frames.Step(kPhaseBattleStep);
  EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 4);
  EXPECT_EQ(Global("cronometro_time_atual").asReal(), kPhaseBattleStep);
  EXPECT_EQ(PhaseCount("obj_planejamento_controller"), 0);
  EXPECT_FALSE(PhasePersistent(kPhaseBattleRoom));
  EXPECT_EQ(Current_Room, kPhaseBattleRoom) << console.Text();
}

// The controller's Create: the three slots with their ids and parent before
// their own Create (which marks the day and night slots), the slot manager
// told the same three, one two-step popup. Its Begin Step: the popup blur
// closes 99.9 % of the way to 15 in a second at any frame rate and never
// passes it, stands still on a step of no time, and sets the blur layer's
// radius; without the layer nothing raises and the blur still eases.
TEST_F(StartedBundle, PlanningControllerMakesTheSlotsAndEasesThePopupBlur) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  PhaseFrames frames(clock);
  PhaseSetGlobal("in_planejamento", true);
  PhaseSetGlobal("player_interacted", 0.0);
  Builtin("room_goto", {double(kPhasePlanningRoom)});
  frames.Step(kPhasePlanningStep);
  ASSERT_EQ(Current_Room, kPhasePlanningRoom) << console.Text();
  CInstance* controller = PhaseFirst("obj_planejamento_controller");
  ASSERT_NE(controller, nullptr);
  const char* const fields[] = {"slot_carta_dia", "slot_carta_noite", "slot_carta_especial"};
  const char* const marks[] = {"[680, 681]", "[678, 679]", "[-1, -1]"};
  CInstance* manager = PhaseFirst("obj_planejamento_gerir_cartas_selecionadas");
  ASSERT_NE(manager, nullptr);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(fields[i]);
    const QJRValue slot = PhaseGet(controller, fields[i]);
    EXPECT_EQ(PhaseGet(slot, "botao_id").asReal(), 21 + i);
    EXPECT_EQ(PhaseGet(slot, "pai").asReal(), controller->i_id);
    EXPECT_EQ(Show(PhaseGet(slot, "spr_identifica_turno")), marks[i]);
    EXPECT_EQ(PhaseGet(manager, fields[i]).asReal(), slot.asReal());
  }
  EXPECT_EQ(PhaseCount("obj_planejamento_ativar_carta"), 6);  // three slots and the popup's three
  EXPECT_EQ(PhaseCount("obj_planejamento_gerir_cartas_selecionadas"), 1);
  EXPECT_EQ(PhaseCount("obj_planejamento_selecionar_carta_em_duas_etapas"), 1);

  // The Begin Step as the runner calls it, on steps of the given length.
  const int64_t savedDelta = g_KZL_DeltaTime;
  const QJRValue fx = Builtin("layer_get_fx", {"Blur_UI"});
  const auto beginStep = [&](int64_t microseconds) {
    g_KZL_DeltaTime = microseconds;
    kzl_Object_obj_planejamento_controller_Step_1(controller, controller);
  };
  PhaseSet(controller, "em_popup_de", PhaseId(manager));
  const struct {
    int rate;
    int64_t step;
  } rates[] = {{30, 33333}, {60, 16667}, {144, 6944}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.rate);
    PhaseSet(controller, "desfoque", 0.0);
    double highest = 0;
    bool radiusFollows = true;
    for (int i = 0; i < r.rate; ++i) {
      beginStep(r.step);
      const double blur = PhaseGet(controller, "desfoque").asReal();
      highest = std::max(highest, blur);
      radiusFollows &= Builtin("fx_get_parameter", {fx, "g_Radius"}).asReal() == blur;
    }
    EXPECT_NEAR(PhaseGet(controller, "desfoque").asReal(), 14.985, 1e-4);
    EXPECT_LE(highest, 15);
    EXPECT_TRUE(radiusFollows);
  }
  beginStep(0);
  EXPECT_NEAR(PhaseGet(controller, "desfoque").asReal(), 14.985, 1e-4);
  // Without the blur layer the darkening's strength still eases.
  Builtin("layer_destroy", {"Blur_UI"});
  ASSERT_EQ(Builtin("layer_get_fx", {"Blur_UI"}).asReal(), -1);
  PhaseSet(controller, "em_popup_de", -4.0);
  beginStep(1000000);
  EXPECT_NEAR(PhaseGet(controller, "desfoque").asReal(), 14.985 * 0.001, 1e-6);
  g_KZL_DeltaTime = savedDelta;
  EXPECT_EQ(Current_Room, kPhasePlanningRoom) << console.Text();
}

// Planning left another way than back to the battle: the persistent
// controller ends at its first step in that room, says so, and leaves the
// turn alone.
TEST_F(StartedBundle, PlanningControllerCarriedElsewhereEndsWithoutAdvancingTheTurn) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  PhaseFrames frames(clock);
  Builtin("room_goto", {double(kPhasePlanningRoom)});
  frames.Step(kPhasePlanningStep);
  ASSERT_EQ(PhaseCount("obj_planejamento_controller"), 1);
  const double turn = Global("linha_do_tempo_turno_atual").asReal();
  Builtin("room_goto", {double(kPhaseOtherRoom)});
  frames.Step(kPhasePlanningStep);
  ASSERT_EQ(Current_Room, kPhaseOtherRoom);
  frames.Step(kPhasePlanningStep);
  EXPECT_EQ(PhaseCount("obj_planejamento_controller"), 0);
  EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), turn);
  EXPECT_NE(
      console.Text().find("The planning controller ends in room rm_quibb_intro (9), not the battle: the "
                          "turn is not advanced."),
      std::string::npos)
      << console.Text();
}

// The model's widget rules on a button of the planning room: the hover that
// takes and gives up the focus, the release that acts, and a popup opened
// and closed.
TEST_F(StartedBundle, PlanningWidgetsTakeTheFocusOnHoverAndActOnARelease) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  PhaseFrames frames(clock);
  const int clientWidth = g_ClientWidth, clientHeight = g_ClientHeight;
  g_ClientWidth = 1920;
  g_ClientHeight = 1080;
  PhaseSetGlobal("in_planejamento", true);
  PhaseSetGlobal("player_interacted", 0.0);
  Builtin("room_goto", {double(kPhasePlanningRoom)});
  frames.Step(kPhasePlanningStep);
  ASSERT_EQ(Current_Room, kPhasePlanningRoom) << console.Text();
  CInstance* controller = PhaseFirst("obj_planejamento_controller");
  ASSERT_NE(controller, nullptr);
  CInstance* button =
      CInstance::Find(Builtin("instance_create_layer",
                              {600.0, 1200.0, "UI_Plano_1", PhaseObject("obj_planejamento_botao_rerroll")})
                          .asInt32());
  ASSERT_NE(button, nullptr);
  // Its left edge on a room x a window pixel reaches.
  PhaseSet(button, "x", 600 - std::fmod(PhaseGet(button, "bbox_left").asReal(), 4));
  const double left = PhaseGet(button, "bbox_left").asReal(), top = PhaseGet(button, "bbox_top").asReal();
  ASSERT_EQ(std::fmod(left, 4), 0);
  ASSERT_LT(left + 8, PhaseGet(button, "bbox_right").asReal());
  ASSERT_LT(top + 8, PhaseGet(button, "bbox_bottom").asReal());
  PlanningCommands commands(/*anyonesClick=*/true);
  // The pointer at a room point of the view (0, 560, 2560, 1440) in the
  // 1920 x 1080 window.
  const auto pointAt = [](double x, double y) {
    IO_StepState().mouseX[0] = int(std::lround(x * 3 / 4));
    IO_StepState().mouseY[0] = int(std::lround((y - kPhaseViewTop) * 3 / 4));
  };
  // Room points a window pixel reaches exactly: inside, on the left edge,
  // and well outside.
  const double insideX = std::ceil((left + 4) / 4) * 4, insideY = std::ceil((top + 4) / 4) * 4;
  enum Where { kInside, kOutside };
  const struct {
    const char* what;
    bool moved;
    int owner;
    Where where;
    double focusBefore, focusAfter;
    bool taken;
  } cases[] = {
      {"hover takes the focus", true, 0, kInside, 0, 18, true},
      {"hover keeps it", true, 0, kInside, 18, 18, true},
      {"leaving gives it up", true, 0, kOutside, 18, 0, true},
      {"another's focus stays when the pointer is elsewhere", true, 0, kOutside, 17, 17, false},
      {"a still mouse leaves the focus alone", false, 0, kOutside, 18, 18, false},
      {"a still mouse over it takes nothing", false, 0, kInside, 0, 0, false},
      {"another player's mouse", true, 1, kInside, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlanningCommands::Owner() = c.owner;
    PhaseSet(controller, "mouse_moveu", c.moved);
    PhaseSet(controller, "botao_selecionado", c.focusBefore);
    PhaseSetGlobal("ui_clicou_nesse_step", false);
    if (c.where == kInside) pointAt(insideX, insideY);
    if (c.where == kOutside) pointAt(2000, 1800);
    game_code::PlanMouseFocus(button, button, game_code::kFocusReroll);
    EXPECT_EQ(PhaseGet(controller, "botao_selecionado").asReal(), c.focusAfter);
    EXPECT_EQ(Global("ui_clicou_nesse_step").asBool(), c.taken);
  }
  // The edge itself is outside: the box is tested strictly.
  PlanningCommands::Owner() = 0;
  PhaseSet(controller, "mouse_moveu", true);
  PhaseSet(controller, "botao_selecionado", 0.0);
  pointAt(left, insideY);
  ASSERT_EQ(QJBuiltinVariable("mouse_x").Get(AsInstance(g_pGlobal)).asReal(), left);
  game_code::PlanMouseFocus(button, button, game_code::kFocusReroll);
  EXPECT_EQ(PhaseGet(controller, "botao_selecionado").asReal(), 0);
  pointAt(left + 4, insideY);
  game_code::PlanMouseFocus(button, button, game_code::kFocusReroll);
  EXPECT_EQ(PhaseGet(controller, "botao_selecionado").asReal(), game_code::kFocusReroll);

  // A release of confirm or of the left mouse button acts for the focused
  // widget only.
  using Held = std::set<std::pair<int, int>>;
  const struct {
    double focus;
    Held held;
    bool acts;
  } releases[] = {
      {18, {{4, 2}}, true},
      {18, {{5, 2}}, true},
      {18, {{4, 1}, {5, 1}, {4, 0}}, false},
      {17, {{4, 2}, {5, 2}}, false},
  };
  for (const auto& r : releases) {
    SCOPED_TRACE(testing::Message() << "focus " << r.focus << ", " << r.held.size() << " commands");
    PlanningCommands::Held() = r.held;
    PhaseSet(controller, "botao_selecionado", r.focus);
    EXPECT_EQ(game_code::PlanActionReleased(button, button, game_code::kFocusReroll), r.acts);
  }

  // A popup of the button's: it blocks others, and closing it hands the
  // focus on.
  PlanningCommands::Held().clear();
  game_code::PlanOpenPopup(button, button, PhaseId(button), game_code::kFocusTutorial);
  EXPECT_EQ(PhaseGet(controller, "em_popup_de").asReal(), button->i_id);
  EXPECT_EQ(PhaseGet(controller, "botao_selecionado").asReal(), game_code::kFocusTutorial);
  PhaseSetGlobal("ui_clicou_nesse_step", false);
  PhaseSetGlobal("in_pause_any", false);
  EXPECT_TRUE(game_code::PlanInputOpen(button, button, PhaseId(button)));
  EXPECT_FALSE(game_code::PlanInputOpen(button, button, PhaseId(controller)));
  game_code::PlanClosePopup(button, button, game_code::kFocusAccept);
  EXPECT_EQ(PhaseGet(controller, "em_popup_de").asReal(), -4);
  EXPECT_EQ(PhaseGet(controller, "botao_selecionado").asReal(), game_code::kFocusAccept);
  EXPECT_TRUE(game_code::PlanInputOpen(button, button, PhaseId(controller)));
  Builtin("instance_destroy", {PhaseId(button)});
  PhaseSetGlobal("ui_clicou_nesse_step", false);
  g_ClientWidth = clientWidth;
  g_ClientHeight = clientHeight;
}

}  // namespace
