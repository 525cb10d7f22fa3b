// The battle's timeline in the started bundle, on a test clock of 100000
// microseconds a step: the first turn by day with its tint and its strip of
// coming turns on the screen, the clock ending the turn and the night
// character taking over where the day one stood, the strip's icons over the
// turns, their place on the screen and their tooltip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_linha_do_tempo_evento_Draw_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

QJBuiltinVariable s_timelineMouseX("mouse_x");
QJBuiltinVariable s_timelineMouseY("mouse_y");

constexpr int kTimelineBattleRoom = 3, kTimelinePlanningRoom = 6;
constexpr int64_t kTimelineStep = 100000;
constexpr double kTimelineDayTint = 13626879, kTimelineNightTint = 987415;
// Art colours as the surface reads back (0xAABBGGRR).
constexpr uint32_t kSunColour = 0xFF3FD0F4, kMoonColour = 0xFFF8EAD6, kTooltipColour = 0xFFE6EEFB;

QJRValue TimelineGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void TimelineSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
QJRValue TimelineMember(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
void TimelineSetMember(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
std::string TimelineText(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}
CInstance* TimelineFirst(const char* object) {
  return CInstance::Find(Builtin("instance_find", {Object_Find(object), 0.0}).asInt32());
}
CInstance* TimelineCharacter(int slot) {
  const QJRValue pair(TimelineGlobal("instance_players")[0]);
  return CInstance::Find(QJRValue(pair[slot]).asInt32());
}
double ViewLeft() { return (TimelineGlobal("cam_x") - TimelineGlobal("xMEIO")).asReal(); }
double ViewTop() { return (TimelineGlobal("cam_y") - TimelineGlobal("yMEIO")).asReal(); }

// The kinds of the strip's icons, left to right.
std::vector<std::string> IconKinds(CInstance* strip) {
  std::vector<std::string> kinds;
  const QJRValue icons = TimelineMember(strip, "array_eventos");
  for (int i = 0; i < game_code::Length(icons); ++i) {
    CInstance* icon = CInstance::Find(QJRValue(icons[i]).asInt32());
    kinds.push_back(icon != nullptr ? TimelineText(TimelineMember(icon, "tipo")) : "(gone)");
  }
  return kinds;
}

// The battle room entered on the test clock with a fake pointer, in a
// window whose client area is the given size; everything back as it was,
// in the room the boot ended in, afterwards.
class TimelineBattle {
 public:
  explicit TimelineBattle(int clientWidth = 1920, int clientHeight = 1080)
      : m_startRoom(Current_Room), m_clientWidth(g_ClientWidth), m_clientHeight(g_ClientHeight) {
    g_ClientWidth = clientWidth;
    g_ClientHeight = clientHeight;
    g_bRoomSpeedSync = false;
    InputSource_Set(&pointer);
    Timing_SetClock(&m_clock);
    Timing_Init();
    Step();  // the clock's first reading
    Builtin("room_goto", {double(kTimelineBattleRoom)});
    Step();
    EXPECT_EQ(Current_Room, kTimelineBattleRoom);
    // Nothing dies while a test runs on.
    for (int slot = 0; slot < 2; ++slot) {
      if (CInstance* character = TimelineCharacter(slot)) {
        TimelineSetMember(character, "vida_base", QJRValue(1e9));
        TimelineSetMember(character, "vida", QJRValue(1e9));
      }
    }
  }
  ~TimelineBattle() {
    Builtin("room_goto", {double(m_startRoom)});
    Step();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    g_bRoomSpeedSync = true;
    g_ClientWidth = m_clientWidth;
    g_ClientHeight = m_clientHeight;
  }
  TimelineBattle(const TimelineBattle&) = delete;
  TimelineBattle& operator=(const TimelineBattle&) = delete;

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_clock.now += kTimelineStep;
      MainLoop_Process();
    }
  }
  // The application surface's pixel at a point of the view.
  static uint32_t ViewPixel(double x, double y) {
    const double scale = GR_Surface_Get_Width(g_ApplicationSurface) / (2 * TimelineGlobal("xMEIO").asReal());
    return SurfacePixel(int(std::lround(x * scale)), int(std::lround(y * scale)));
  }

  FakeInputSource pointer;

 private:
  int m_startRoom, m_clientWidth, m_clientHeight;
  StepClock m_clock;
};

double BackgroundBlend() {
  const QJRValue layer = Builtin("layer_get_id", {"Background"});
  return Builtin("layer_background_get_blend", {Builtin("layer_background_get_id", {layer})}).asReal();
}

// The first turn by day; then the clock's end of it (the clock set just short
// of the turn's 60 s), where planning returns at once and the night takes
// over where the day character stood.
TEST_F(StartedBundle, TheBattleStartsByDayAndTheClockHandsTheTurnToTheNight) {
  TimelineBattle battle;
  DrawFrames();   // the frame read below
  battle.Step();  // the room's first step, drawn
  EXPECT_EQ(TimelineGlobal("linha_do_tempo_turno_atual").asReal(), 0);
  EXPECT_EQ(TimelineText(CallGlobal("linha_do_tempo_get_periodo_do_dia_agora")), "Dia");
  EXPECT_EQ(BackgroundBlend(), kTimelineDayTint);
  EXPECT_EQ(TimelineBattle::ViewPixel(495, 135), kSunColour);
  EXPECT_EQ(TimelineBattle::ViewPixel(615, 135), kMoonColour);
  DropFrames();
  CInstance* day = TimelineCharacter(0);
  CInstance* night = TimelineCharacter(1);
  ASSERT_NE(day, nullptr);
  ASSERT_NE(night, nullptr);

  TimelineSetGlobal("cronometro_time_atual", QJRValue(59.9e6));
  battle.Step();  // 60 s: not past the turn yet
  EXPECT_EQ(TimelineGlobal("linha_do_tempo_turno_atual").asReal(), 0);
  const double x = TimelineMember(day, "x").asReal(), y = TimelineMember(day, "y").asReal();
  // The period's end enters the planning room; leaving it returns to the
  // battle, whose first step advances the turn.
  battle.Step();
  EXPECT_EQ(Current_Room, kTimelinePlanningRoom);
  EXPECT_EQ(TimelineGlobal("linha_do_tempo_turno_atual").asReal(), 0);
  CallGlobal("planejamento_end");
  battle.Step(2);
  EXPECT_EQ(Current_Room, kTimelineBattleRoom);
  EXPECT_EQ(TimelineGlobal("linha_do_tempo_turno_atual").asReal(), 1);
  EXPECT_EQ(TimelineText(CallGlobal("linha_do_tempo_get_periodo_do_dia_agora")), "Noite");
  // Restarted in the step's Begin Step; the clock's own step then counts
  // that step.
  EXPECT_EQ(TimelineGlobal("cronometro_time_atual").asReal(), kTimelineStep);
  EXPECT_FALSE(night->Is(INSTANCE_DEACTIVATED));
  EXPECT_TRUE(day->Is(INSTANCE_DEACTIVATED));
  EXPECT_EQ(TimelineMember(night, "x").asReal(), x);
  EXPECT_EQ(TimelineMember(night, "y").asReal(), y);
  EXPECT_EQ(BackgroundBlend(), kTimelineNightTint);
  DrawFrames();  // the frames read below
  battle.Step();
  EXPECT_EQ(TimelineBattle::ViewPixel(495, 135), kMoonColour);

  // The pointer on the first icon shows its tooltip below it.
  battle.pointer.MoveTo(int(std::lround(495 * 0.75)), int(std::lround(135 * 0.75)));
  battle.Step();
  EXPECT_EQ(TimelineBattle::ViewPixel(520, 230), kTooltipColour);
}

// The icons show the current turn and the three after it; a rebuild
// replaces the icons it shows, a shorter one keeps the rest, and a
// mini-boss turn shows the day's or the night's boss.
TEST_F(StartedBundle, TheStripsIconsFollowTheTurns) {
  TimelineBattle battle;
  CInstance* strip = TimelineFirst("obj_linha_do_tempo");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(IconKinds(strip), (std::vector<std::string>{"Dia", "Noite", "Dia", "Noite"}));
  const QJRValue firstIcons = TimelineMember(strip, "array_eventos");
  std::vector<double> first;
  for (int i = 0; i < 4; ++i) first.push_back(QJRValue(firstIcons[i]).asReal());

  // A second strip's first build leaves the placed strip's icons alone. Made
  // at turn 28 it shows two; rebuilt at turn 0 it shows four, the two new
  // ones past the end of its first list.
  const int icons = InstanceCount("obj_linha_do_tempo_evento");
  TimelineSetGlobal("linha_do_tempo_turno_atual", QJRValue(28.0));
  CInstance* second = CInstance::Find(
      Builtin("instance_create_depth", {0.0, 0.0, 0.0, Object_Find("obj_linha_do_tempo")}).asInt32());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(IconKinds(second), (std::vector<std::string>{"SetePele", "SetePele"}));
  EXPECT_EQ(InstanceCount("obj_linha_do_tempo_evento"), icons + 2);
  for (double id : first) EXPECT_TRUE(Builtin("instance_exists", {id}).asBool());
  TimelineSetGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
  CallGlobal("create_linha_do_tempo_events_hud", {}, second);
  EXPECT_EQ(IconKinds(second), (std::vector<std::string>{"Dia", "Noite", "Dia", "Noite"}));
  const QJRValue secondIcons = TimelineMember(second, "array_eventos");
  for (int i = 0; i < 4; ++i) Builtin("instance_destroy", {QJRValue(secondIcons[i])});
  Builtin("instance_destroy", {TimelineMember(second, "id")});

  const struct {
    double turn;
    std::vector<std::string> kinds;
  } turns[] = {
      {26, {"Dia", "Noite", "SetePele", "SetePele"}},
      {27, {"Noite", "SetePele", "SetePele", "SetePele"}},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.turn);
    TimelineSetGlobal("linha_do_tempo_turno_atual", QJRValue(t.turn));
    const QJRValue before = TimelineMember(strip, "array_eventos");
    const double kept = QJRValue(before[3]).asReal();
    CallGlobal("create_linha_do_tempo_events_hud", {}, strip);
    EXPECT_EQ(IconKinds(strip), t.kinds);
    const QJRValue after = TimelineMember(strip, "array_eventos");
    // Turn 27 shows three: the fourth icon is the one turn 26 made.
    EXPECT_EQ(QJRValue(after[3]).asReal() == kept, t.turn == 27);
  }
  for (double id : first) EXPECT_FALSE(Builtin("instance_exists", {id}).asBool());

  QJRValue table = TimelineGlobal("linha_do_tempo");
  QJArraySet(table(2), 1, QJRValue("MiniChefe"));
  QJArraySet(table(3), 1, QJRValue("MiniChefe"));
  TimelineSetGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
  CallGlobal("create_linha_do_tempo_events_hud", {}, strip);
  EXPECT_EQ(IconKinds(strip),
            (std::vector<std::string>{"Dia", "Noite", "MiniChefe Diurno", "MiniChefe Noturno"}));
  const QJRValue boss(TimelineMember(strip, "array_eventos")[2]);
  // The day boss's sprite, in whichever texture size the game runs.
  const std::string bossSprite = TimelineText(
      Builtin("sprite_get_name", {TimelineMember(CInstance::Find(boss.asInt32()), "sprite_index")}));
  EXPECT_EQ(bossSprite.rfind("spr_hud_chefe_diurno_", 0), 0u) << bossSprite;
  CallGlobal("linha_do_tempo_set");
}

// The strip and its icons keep their place on the screen as the camera
// follows the day character across the room.
TEST_F(StartedBundle, TheStripKeepsItsScreenPlaceWhenTheCameraMoves) {
  TimelineBattle battle;
  CInstance* strip = TimelineFirst("obj_linha_do_tempo");
  ASSERT_NE(strip, nullptr);
  CInstance* day = TimelineCharacter(0);
  ASSERT_NE(day, nullptr);
  for (double shift : {0.0, 3000.0}) {
    SCOPED_TRACE(shift);
    TimelineSetMember(day, "x", TimelineMember(day, "x") + shift);
    TimelineSetMember(day, "y", TimelineMember(day, "y") + shift / 2);
    battle.Step(3);
    EXPECT_EQ(TimelineMember(strip, "x").asReal() - ViewLeft(), 350);
    EXPECT_EQ(TimelineMember(strip, "y").asReal() - ViewTop(), 137);
    const QJRValue icons = TimelineMember(strip, "array_eventos");
    for (int i = 0; i < 4; ++i) {
      CInstance* icon = CInstance::Find(QJRValue(icons[i]).asInt32());
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(TimelineMember(icon, "x").asReal() - ViewLeft(), 495 + 120 * i);
      EXPECT_EQ(TimelineMember(icon, "y").asReal() - ViewTop(), 135);
    }
  }
}

// The off-screen form: the strip's first call makes its 747 x 186 surface
// (the handle has no value before), draws the icons along it at their
// offsets, and later calls keep the surface.
TEST_F(StartedBundle, TheStripDrawsThroughItsOwnSurface) {
  TimelineBattle battle;
  CInstance* strip = TimelineFirst("obj_linha_do_tempo");
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(TimelineMember(strip, "faixa_surface").Kind(), VALUE_UNSET);
  CallGlobal("draw_linha_do_tempo", {}, strip);
  const QJRValue surface = TimelineMember(strip, "faixa_surface");
  ASSERT_TRUE(Builtin("surface_exists", {surface}).asBool());
  EXPECT_EQ(Builtin("surface_get_width", {surface}).asReal(), 747);
  EXPECT_EQ(Builtin("surface_get_height", {surface}).asReal(), 186);
  const QJRValue icons = TimelineMember(strip, "array_eventos");
  for (int i = 0; i < 4; ++i) {
    CInstance* icon = CInstance::Find(QJRValue(icons[i]).asInt32());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(TimelineMember(icon, "x").asReal(), 760 + 120 * i);
    EXPECT_EQ(TimelineMember(icon, "y").asReal(), 93);
  }
  CallGlobal("draw_linha_do_tempo", {}, strip);
  EXPECT_EQ(TimelineMember(strip, "faixa_surface").asReal(), surface.asReal());
  Builtin("surface_free", {surface});
}

// What an icon's Draw asks of the drawing scripts and the font and colour,
// in order.
std::vector<std::string>& TooltipCalls() {
  static std::vector<std::string> calls;
  return calls;
}
std::string TooltipArgument(const RValue& value) {
  if (value.Kind() == VALUE_STRING) return "\"" + std::string(RValue_StringText(&value)) + "\"";
  if (value.Kind() == VALUE_ARRAY) return "[set]";
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", REAL_RValue_Ex(&value));
  return text;
}
template <int kArguments>
RValue& TooltipScript(const char* name, RValue& result, int argc, RValue** args) {
  std::string line = std::string(name) + "(";
  for (int i = 0; i < std::min(argc, kArguments); ++i)
    line += (i > 0 ? ", " : "") + TooltipArgument(*args[i]);
  TooltipCalls().push_back(line + ")");
  return result;
}
RValue& TooltipText(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  return TooltipScript<5>("draw_text_stretched", result, argc, args);
}
RValue& TooltipSprite(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  return TooltipScript<4>("draw_sprite_peleja", result, argc, args);
}
void TooltipBuiltin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  TooltipCalls().push_back(std::string(g_pFunction->f_name) + "(" +
                           (argc > 0 ? TooltipArgument(args[0]) : "") + ")");
  RValue_SetUndefined(&result);
}

// The pointer on the edge of an icon's hover box counts as on it: the
// tooltip, then the two texts in fonts 4 and 3; one unit outside, nothing.
// The pointer stays put and the camera's globals, which place the icon, are
// set so that the box's edge falls on it.
TEST_F(StartedBundle, TheTooltipShowsWithThePointerOnTheHoverBoxEdge) {
  TimelineBattle battle;
  CInstance* strip = TimelineFirst("obj_linha_do_tempo");
  ASSERT_NE(strip, nullptr);
  CInstance* icon = CInstance::Find(QJRValue(TimelineMember(strip, "array_eventos")[0]).asInt32());
  ASSERT_NE(icon, nullptr);
  battle.pointer.MoveTo(960, 540);
  battle.Step();
  const double mouseX = s_timelineMouseX.Get(icon).asReal(), mouseY = s_timelineMouseY.Get(icon).asReal();
  const QJRValue sprite = TimelineMember(icon, "sprite_index");
  const double halfWidth = Builtin("sprite_get_width", {sprite}).asReal() / 2;
  const double halfHeight = Builtin("sprite_get_height", {sprite}).asReal() / 2;
  const double left = -halfWidth + Builtin("sprite_get_bbox_left", {sprite}).asReal();
  const double right = -halfWidth + Builtin("sprite_get_bbox_right", {sprite}).asReal();
  const double top = -halfHeight + Builtin("sprite_get_bbox_top", {sprite}).asReal();
  const double bottom = -halfHeight + Builtin("sprite_get_bbox_bottom", {sprite}).asReal();
  const QJRValue camX = TimelineGlobal("cam_x"), camY = TimelineGlobal("cam_y");
  const double xMeio = TimelineGlobal("xMEIO").asReal(), yMeio = TimelineGlobal("yMEIO").asReal();
  // The pointer at (dx, dy) from the icon's centre.
  const struct {
    double dx, dy;
    bool shown;
  } points[] = {{left, top, true},          {left - 1, top, false},  {right, bottom, true},
                {right, bottom + 1, false}, {right + 1, top, false}, {0, 0, true}};
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p.dx) + ", " + std::to_string(p.dy));
    const double x = mouseX - p.dx, y = mouseY - p.dy;
    TimelineSetGlobal("cam_x", QJRValue(x - 495 + xMeio));
    TimelineSetGlobal("cam_y", QJRValue(y - 135 + yMeio));
    const auto at = [&](double right, double down) {
      return TooltipArgument(QJRValue(x + right)) + ", " + TooltipArgument(QJRValue(y + down));
    };
    const std::vector<std::string> tooltip = {
        "draw_sprite_peleja([set], 0, " + at(25, 15) + ")",
        "draw_set_colour(16777215)",
        "draw_set_font(4)",
        "draw_text_stretched(" + at(5, 130) + ", \"PLACEHOLDER\", 250, 250)",
        "draw_set_font(3)",
        "draw_text_stretched(" + at(5, 205) + ", \"PLACEHOLDER\", 195, 195)"};
    QJRValue textOriginal = TimelineGlobal("draw_text_stretched"),
             spriteOriginal = TimelineGlobal("draw_sprite_peleja");
    QJRValue text, sprites;
    QJSetScriptRef(&text, TooltipText, nullptr);
    QJSetScriptRef(&sprites, TooltipSprite, nullptr);
    TimelineSetGlobal("draw_text_stretched", text);
    TimelineSetGlobal("draw_sprite_peleja", sprites);
    const char* const builtins[] = {"draw_set_colour", "draw_set_font"};
    TRoutine originals[2] = {};
    for (int i = 0; i < 2; ++i) {
      const char* known = nullptr;
      int count = 0;
      Code_Function_GET_the_function(Function_FindBuiltin(builtins[i]), &known, &originals[i], &count);
      Function_Replace(builtins[i], TooltipBuiltin);
    }
    TooltipCalls().clear();
    kzl_Object_obj_linha_do_tempo_evento_Draw_0(icon, icon);
    for (int i = 0; i < 2; ++i) Function_Replace(builtins[i], originals[i]);
    TimelineSetGlobal("draw_text_stretched", textOriginal);
    TimelineSetGlobal("draw_sprite_peleja", spriteOriginal);
    EXPECT_EQ(TooltipCalls(), p.shown ? tooltip : std::vector<std::string>{});
  }
  TimelineSetGlobal("cam_x", camX);
  TimelineSetGlobal("cam_y", camY);
}

}  // namespace
