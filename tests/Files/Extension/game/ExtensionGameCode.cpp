// The extension game's compiled code. The room's creation code calls the
// package's functions by name the way compiled scripts do (500000 + id
// through the call layer) and the suite's library through external_define
// and external_call, printing what each answers; the probe ends the game in
// its tenth step.
#include <cstdio>
#include <string>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/Files/Extension/game/ExtensionGame.h"

namespace {

using namespace extension_game;

// Runs inside a small game and reports through printed lines what extension calls answer. The room
// code looks up package functions by name and calls them, then defines and calls a native function
// at run time through built-ins. The probe counts its steps in the variable below and asks for the
// game's end when the count reaches kLastStep. Results are turned into text before their values
// are freed.
int s_step = 0;

QJBuiltin s_gameEnd("game_end");
QJBuiltin s_externalDefine("external_define");
QJBuiltin s_externalCall("external_call");

// The value as printed: a number with %g, a string in quotes.
std::string Shown(const RValue& value) {
  if (value.Kind() == VALUE_STRING) {
    const char* text = RValue_StringText(&value);
    return std::string("\"") + (text != nullptr ? text : "") + "\"";
  }
  // An integer or undefined result prints its kind number, so a wrong result type shows in the
  // output instead of passing as a number.
  if (value.Kind() != VALUE_REAL) return "kind " + std::to_string(value.Kind());
  char number[64];
  std::snprintf(number, sizeof number, "%g", value.val);
  return number;
}

std::string CallByName(CInstance* self, CInstance* other, const char* name,
                       std::initializer_list<RValue*> arguments = {}) {
  int id = -1;
  // An id below the extension base belongs to some other sort of function. The failure comes back
  // as text and so ends up in the printed line.
  if (!Code_Function_Find(name, &id) || id < FUNCTION_ID_EXTENSION_BASE) return std::string("no ") + name;
  RValue result;
  RValue_SetUndefined(&result);
  QJKZL_CallExtensionFunction(self, other, result, int(arguments.size()), id,
                              const_cast<RValue**>(arguments.begin()));
  // The text is copied out first, because freeing the result may release its string.
  std::string shown = Shown(result);
  FREE_RValue(&result);
  return shown;
}

void RoomCode(CInstance* self, CInstance* other) {
  QJStackFrame frame("RoomCode");
  // The temporary strings live until the whole printf statement ends, so their c_str() pointers
  // stay valid while it prints.
  std::printf("%sroom: entry calls %s table %s inits %s finals %s\n", kPrefix,
              CallByName(self, other, "native_entry_calls").c_str(),
              CallByName(self, other, "native_table_size").c_str(),
              CallByName(self, other, "native_inits").c_str(),
              CallByName(self, other, "native_finals").c_str());
  QJRValue half(2.5), ab("ab"), two(2.0), three(3.0);
  std::printf("%sjoin %s add %s\n", kPrefix, CallByName(self, other, "native_join", {&half, &ab}).c_str(),
              CallByName(self, other, "native_add", {&two, &three}).c_str());
  RValue id;
  RValue_SetUndefined(&id);
  QJRValue library(EXTENSION_GAME_LIBRARY), function("ext_join"), kind(0.0), text(1.0), count(2.0),
      number(0.0);
  // In order: library, function, call kind 0, text result, two parameters, then their types,
  // number and text. The value 1 serves both as result type and as last parameter type.
  s_externalDefine.Call(self, other, id, {&library, &function, &kind, &text, &count, &number, &text});
  RValue joined;
  RValue_SetUndefined(&joined);
  // The id from the definition comes first, followed by the function's own arguments.
  s_externalCall.Call(self, other, joined, {&id, &half, &ab});
  std::printf("%sexternal %s\n", kPrefix, Shown(joined).c_str());
  FREE_RValue(&joined);
  FREE_RValue(&id);
  std::fflush(stdout);
}

void ProbeStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeStep");
  // The counter goes on rising after the tenth step, so the block below runs only once.
  if (++s_step != kLastStep) return;
  std::printf("%sstep %d\n", kPrefix, s_step);
  std::fflush(stdout);
  RValue result;
  RValue_SetUndefined(&result);
  s_gameEnd.Call(self, other, result);
  FREE_RValue(&result);
}

}  // namespace

// Each name is paired with its function here, under the same index constants that order
// kCodeNames.
EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeStep], ProbeStep),
                       CompiledEvent(kCodeNames[kRoomCode], RoomCode));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
