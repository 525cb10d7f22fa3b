// The end-to-end game's compiled code: built-ins found by name, as compiled
// scripts call them.
#include <initializer_list>

#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/Files/Debug/game/DebugGame.h"

namespace {

using namespace debug_game;

QJBuiltin s_listCreate("ds_list_create");
QJBuiltin s_listAdd("ds_list_add");
QJBuiltin s_gridCreate("ds_grid_create");
QJBuiltin s_bufferCreate("buffer_create");
QJBuiltin s_surfaceCreate("surface_create");
QJBuiltin s_setTarget("surface_set_target");
QJBuiltin s_resetTarget("surface_reset_target");
QJBuiltin s_drawClear("draw_clear");
QJBuiltin s_show("show_debug_message");
QJMemberName s_steps("steps");
QJMemberName s_surface("red_surface");

constexpr double kFixedBuffer = 0;
constexpr double kRed = 0x0000FF;  // colours are BGR

// A built-in called with its arguments; its result (handles stay handles).
QJRValue Call(QJBuiltin& builtin, CInstance* self, std::initializer_list<QJRValue> given) {
  // The given values are const, while the built-in takes pointers to arguments it may change, so
  // they are copied into locals first. Places not given are filled with 0.0 but are not passed on.
  // Callers may give at most three arguments.
  const QJRValue* at = given.begin();
  QJRValue a(given.size() > 0 ? at[0] : QJRValue(0.0));
  QJRValue b(given.size() > 1 ? at[1] : QJRValue(0.0));
  QJRValue c(given.size() > 2 ? at[2] : QJRValue(0.0));
  // The result starts as undefined, so a built-in that sets nothing leaves a valid value to copy
  // and free.
  RValue result;
  RValue_SetUndefined(&result);
  switch (given.size()) {
    case 0:
      builtin.Call(self, self, result);
      break;
    case 1:
      builtin.Call(self, self, result, {&a});
      break;
    case 2:
      builtin.Call(self, self, result, {&a, &b});
      break;
    default:
      builtin.Call(self, self, result, {&a, &b, &c});
      break;
  }
  // The answer is made before the raw result is freed, while that still holds its value.
  QJRValue answer(result);
  FREE_RValue(&result);
  return answer;
}

// The list gets the numbers 0 to 59. The handles of the grid and the buffer are dropped, since no
// later event uses them. steps has to be set here because the step event reads it before writing
// it, and -1 in red_surface tells the draw event that the surface is still to be made.
void WorldCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("WorldCreate");
  const QJRValue list = Call(s_listCreate, self, {});
  for (int i = 0; i < 60; ++i) Call(s_listAdd, self, {list, QJRValue(double(i))});
  Call(s_gridCreate, self, {QJRValue(20.0), QJRValue(20.0)});
  Call(s_bufferCreate, self, {QJRValue(3000.0), QJRValue(kFixedBuffer), QJRValue(1.0)});
  QJMemberSet(AsObject(self), s_steps.Id(), QJRValue(0.0));
  QJMemberSet(AsObject(self), s_surface.Id(), QJRValue(-1.0));
}

void WorldStep(CInstance* self, CInstance*) {
  QJStackFrame frame("WorldStep");
  const double steps = QJMemberGet(AsObject(self), s_steps.Id()).asReal();
  QJMemberSet(AsObject(self), s_steps.Id(), QJRValue(steps + 1));
}

// Does its work once: the first draw finds -1 and makes the surface, later draws find a handle of
// 0 or more and return. The target is reset before the message goes out, so whoever waits for the
// message finds the surface already cleared to red.
void WorldDraw(CInstance* self, CInstance*) {
  QJStackFrame frame("WorldDraw");
  if (QJMemberGet(AsObject(self), s_surface.Id()).asReal() >= 0) return;
  const QJRValue surface =
      Call(s_surfaceCreate, self, {QJRValue(double(kSurfaceWidth)), QJRValue(double(kSurfaceHeight))});
  QJMemberSet(AsObject(self), s_surface.Id(), surface);
  Call(s_setTarget, self, {surface});
  Call(s_drawClear, self, {QJRValue(kRed)});
  Call(s_resetTarget, self, {});
  Call(s_show, self, {QJRValue("debug game ready")});
}

void Nothing(CInstance*, CInstance*) {}

}  // namespace

// The entries follow the order of CodeIndex. The assertion below compares only the number of
// entries, so a swapped pair would not be noticed there.
EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kWorldCreate], WorldCreate),
                       CompiledEvent(kCodeNames[kWorldStep], WorldStep),
                       CompiledEvent(kCodeNames[kWorldDraw], WorldDraw),
                       CompiledEvent(kCodeNames[kRoomCreate], Nothing),
                       CompiledEvent(kCodeNames[kThingCreate], Nothing));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
