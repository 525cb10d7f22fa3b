// The fixture game's compiled code, in the compiled-script style: it calls
// the runner through built-ins found by name. The controller takes the frames
// it acts on from its placement in the data file: x is the frame whose
// drawing it saves as a screenshot, y the frame it goes to room 1 in,
// image_index the frame it ends the game in, image_xscale and image_yscale
// the frames it saves and loads the game in when it makes a round trip. The
// frame count lives in the controller's own variable, so a load brings it
// back with the rest of the game.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/fixture_game/FixtureGame.h"

namespace {

using namespace fixture_game;

int s_frame = 0;
int s_shotFrame = -1;
int s_gotoFrame = -1;
int s_endFrame = -1;
int s_saveFrame = -1;
int s_loadFrame = -1;
int s_loads = 0;  // not part of the game: survives the load

QJBuiltin s_show("show_debug_message");
QJBuiltin s_roomGoto("room_goto");
QJBuiltin s_gameEnd("game_end");
QJBuiltin s_screenSave("screen_save");
QJBuiltin s_gameSave("game_save");
QJBuiltin s_gameLoad("game_load");
QJBuiltin s_fullScreen("window_get_fullscreen");
QJBuiltin s_borderless("window_get_borderless_fullscreen");
QJBuiltin s_environment("environment_get_variable");
QJMemberName s_id("id");
QJMemberName s_x("x");
QJMemberName s_y("y");
QJMemberName s_imageIndex("image_index");
QJMemberName s_xscale("image_xscale");
QJMemberName s_yscale("image_yscale");
QJMemberName s_frameCount("frame");

int Member(CInstance* self, QJMemberName& name) {
  return int(QJMemberGet(AsObject(self), name.Id()).asReal());
}

void Trace(CInstance* self, CInstance* other, const char* what) {
  std::string line = std::string(kTracePrefix) + std::to_string(s_frame) + ": " + what;
  if (self != nullptr) line += " #" + std::to_string(Member(self, s_id));
  QJRValue text(line.c_str());
  RValue result;
  RValue_SetUndefined(&result);
  s_show.Call(self, other, result, {&text});
  FREE_RValue(&result);
}

bool RoundTrip() { return s_loadFrame > s_saveFrame; }

// Calls a built-in taking one argument, dropping its result.
void CallWith(QJBuiltin& builtin, CInstance* self, CInstance* other, const QJRValue& argument) {
  RValue result;
  RValue_SetUndefined(&result);
  QJRValue copy(argument);
  builtin.Call(self, other, result, {&copy});
  FREE_RValue(&result);
}

#define TRACED_EVENT(name, text)                 \
  void name(CInstance* self, CInstance* other) { \
    QJStackFrame frame(#name);                   \
    Trace(self, other, text);                    \
  }
TRACED_EVENT(ControllerGameStart, "controller game start")
TRACED_EVENT(ControllerGameEnd, "controller game end")
TRACED_EVENT(ControllerRoomStart, "controller room start")
TRACED_EVENT(ControllerRoomEnd, "controller room end")
TRACED_EVENT(MoverCreate, "mover create")
TRACED_EVENT(MoverRoomStart, "mover room start")
TRACED_EVENT(MoverRoomEnd, "mover room end")
TRACED_EVENT(MarkerCreate, "marker create")
TRACED_EVENT(MarkerDraw, "marker draw")
#undef TRACED_EVENT

void ControllerCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControllerCreate");
  s_shotFrame = Member(self, s_x);
  s_gotoFrame = Member(self, s_y);
  s_endFrame = Member(self, s_imageIndex);
  s_saveFrame = Member(self, s_xscale);
  s_loadFrame = Member(self, s_yscale);
  QJMemberSet(AsObject(self), s_frameCount.Id(), QJRValue(0.0));
  Trace(self, other, "controller create");
}

void ControllerBeginStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControllerBeginStep");
  s_frame = Member(self, s_frameCount) + 1;
  QJMemberSet(AsObject(self), s_frameCount.Id(), QJRValue(double(s_frame)));
  Trace(self, other, "controller begin step");
}

void ControllerStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControllerStep");
  Trace(self, other, "controller step");
  if (s_frame == s_gotoFrame) CallWith(s_roomGoto, self, other, QJRValue(1.0));
  if (s_frame == s_endFrame && (!RoundTrip() || s_loads > 0)) CallWith(s_gameEnd, self, other, QJRValue(0.0));
}

void ControllerPostDraw(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControllerPostDraw");
  Trace(self, other, "controller post draw");
  if (!RoundTrip() || s_loads > 0) return;
  // At the end of a frame every instance has stepped and drawn, so the
  // frames after the load replay those after the save.
  if (s_frame == s_saveFrame) CallWith(s_gameSave, self, other, QJRValue(kSaveName));
  if (s_frame == s_loadFrame) {
    ++s_loads;
    CallWith(s_gameLoad, self, other, QJRValue(kSaveName));
  }
}

// Untraced: the application surface is presented by now, so the screenshot
// holds the frame.
void ControllerGuiEnd(CInstance* self, CInstance* other) {
  QJStackFrame frame("ControllerGuiEnd");
  if (s_frame == s_shotFrame)
    CallWith(s_screenSave, self, other, QJRValue(s_loads > 0 ? kLoadedShotName : kShotName));
}

void MoverStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("MoverStep");
  Trace(self, other, "mover step");
  QJMemberSet(AsObject(self), s_x.Id(), QJRValue(double(Member(self, s_x) + 2)));
}

// The answer of a built-in called with the given arguments, as text.
std::string Answer(QJBuiltin& builtin, CInstance* other, std::initializer_list<RValue*> arguments) {
  RValue result;
  RValue_SetUndefined(&result);
  builtin.Call(nullptr, other, result, arguments);
  std::string text = result.kind == VALUE_STRING ? std::string(result.pRefString->get())
                                                 : std::to_string(int(REAL_RValue_Ex(&result)));
  FREE_RValue(&result);
  return text;
}

// Untraced (no prefix): the window state a restarted game came back in, and
// whether start-up removed the variables that carried it.
void ReportWindowState(CInstance* other) {
  QJRValue fs("KAZMER_INITIAL_WINDOW_FS"), borderless("KAZMER_INITIAL_WINDOW_FS_BORDERLESS");
  std::string line = "window: fullscreen " + Answer(s_fullScreen, other, {}) + " borderless " +
                     Answer(s_borderless, other, {}) + " variables '" + Answer(s_environment, other, {&fs}) +
                     "' '" + Answer(s_environment, other, {&borderless}) + "'";
  QJRValue text(line.c_str());
  RValue result;
  RValue_SetUndefined(&result);
  s_show.Call(nullptr, other, result, {&text});
  FREE_RValue(&result);
}

void FirstRoomCode(CInstance*, CInstance* other) {
  QJStackFrame frame("FirstRoomCode");
  Trace(nullptr, other, "room code rm_first");
  ReportWindowState(other);
}

void SecondRoomCode(CInstance*, CInstance* other) {
  QJStackFrame frame("SecondRoomCode");
  Trace(nullptr, other, "room code rm_second");
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kControllerCreate], ControllerCreate),
                       CompiledEvent(kCodeNames[kControllerBeginStep], ControllerBeginStep),
                       CompiledEvent(kCodeNames[kControllerStep], ControllerStep),
                       CompiledEvent(kCodeNames[kControllerPostDraw], ControllerPostDraw),
                       CompiledEvent(kCodeNames[kControllerGameStart], ControllerGameStart),
                       CompiledEvent(kCodeNames[kControllerGameEnd], ControllerGameEnd),
                       CompiledEvent(kCodeNames[kControllerRoomStart], ControllerRoomStart),
                       CompiledEvent(kCodeNames[kControllerRoomEnd], ControllerRoomEnd),
                       CompiledEvent(kCodeNames[kMoverCreate], MoverCreate),
                       CompiledEvent(kCodeNames[kMoverStep], MoverStep),
                       CompiledEvent(kCodeNames[kMoverRoomStart], MoverRoomStart),
                       CompiledEvent(kCodeNames[kMoverRoomEnd], MoverRoomEnd),
                       CompiledEvent(kCodeNames[kMarkerCreate], MarkerCreate),
                       CompiledEvent(kCodeNames[kMarkerDraw], MarkerDraw),
                       CompiledEvent(kCodeNames[kFirstRoomCode], FirstRoomCode),
                       CompiledEvent(kCodeNames[kSecondRoomCode], SecondRoomCode),
                       CompiledEvent(kCodeNames[kControllerGuiEnd], ControllerGuiEnd));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
