/*
 * Drives game code from scenery tests and stands in for some of its built-ins. Instances are
 * handled by id: a helper reads or writes a variable through the id, or looks the instance up by
 * number to run a method with it as both self and other. The doubles for patches and random
 * numbers share two function-local statics, which outlive a single test. A test therefore calls
 * RecordPatches or FixRolls before the game code under test runs, and collects the patches
 * afterwards with TakePatches.
 */
#include "tests/game/code/world/SceneryWorld.h"

#include <gtest/gtest.h>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/VariableAccess.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/GameWorld.h"

namespace scenery_world {

namespace {

std::vector<Patch>& Patches() {
  static std::vector<Patch> patches;
  return patches;
}
double& Roll() {
  static double roll = 0;
  return roll;
}

// Returns the list's size after the call as the patch's id, so the first patch after a clear gets
// 1 and the second 2. A call without exactly four arguments stores nothing and returns the current
// size.
void RecordPatch(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  if (argc == 4) {
    const char* layer = RValue_StringText(&args[0]);
    Patches().push_back({layer != nullptr ? layer : "", REAL_RValue_Ex(&args[1]), REAL_RValue_Ex(&args[2]),
                         int(REAL_RValue_Ex(&args[3]))});
  }
  RValue_SetReal(&result, double(Patches().size()));
}
// Ignores its argument, so the roll is not scaled: with a roll of 0.5, random(10) also gives 0.5.
void FixedRandom(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, Roll()); }
// The middle need not be whole: random_range(1, 4) gives 2.5.
void MiddleOfRange(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  RValue_SetReal(&result, (REAL_RValue_Ex(&args[0]) + REAL_RValue_Ex(&args[1])) / 2);
}
void LowEnd(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  RValue_SetReal(&result, REAL_RValue_Ex(&args[0]));
}

}  // namespace

QJRValue CreateOn(const char* layer, double x, double y, int object) {
  return game_world::Builtin("instance_create_layer", {x, y, layer, object});
}

QJRValue Value(const QJRValue& id, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(id, member);
}
double Var(const QJRValue& id, const char* name) { return Value(id, name).asReal(); }
void SetVar(const QJRValue& id, const char* name, double value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(id, member, QJRValue(value));
}

// A script exception becomes a test failure naming the method, and the caller gets back whatever
// result held by then. Only a thrown object is searched for a message; other thrown values report
// "(no message)".
QJRValue CallOwnMethod(const QJRValue& id, const char* method) {
  QJRValue function = Value(id, method);
  CInstance* self = AsInstance(Instance_FindByNumber(id.asInt64()));
  QJRValue result;
  try {
    QJKZL_CallMethod(self, self, result, 0, &function, nullptr);
  } catch (const QJKZLException& error) {
    // The script error's own words, rather than an unknown exception.
    const RValue* message =
        error.value().Kind() == VALUE_OBJECT ? error.value().pObj->FindValue("message") : nullptr;
    ADD_FAILURE() << method << ": " << (message != nullptr ? RValue_StringText(message) : "(no message)");
  }
  return result;
}

// Unlike CallOwnMethod, this catches nothing, so a script exception reaches the caller.
QJRValue CallGlobalAs(const QJRValue& id, const char* function) {
  QJRValue method = game_world::Global(function);
  CInstance* self = AsInstance(Instance_FindByNumber(id.asInt64()));
  QJRValue result;
  QJKZL_CallMethod(self, self, result, 0, &method, nullptr);
  return result;
}

QJRValue CellAt(int column, int row) {
  const QJRValue map = game_world::Global("celulas_mapa");
  const QJRValue cells(map[column]);
  return QJRValue(cells[row]);
}

// An id that finds no instance counts as inactive. A deactivated instance may still be found,
// hence the separate flag test.
bool Active(const QJRValue& id) {
  const CInstance* instance = AsInstance(Instance_FindByNumber(id.asInt64()));
  return instance != nullptr && !instance->Is(INSTANCE_DEACTIVATED);
}

void SafetyArea(double left, double top, double right, double bottom) {
  game_world::SetGlobal("borda_seguranca_camera_left", left);
  game_world::SetGlobal("borda_seguranca_camera_top", top);
  game_world::SetGlobal("borda_seguranca_camera_right", right);
  game_world::SetGlobal("borda_seguranca_camera_bottom", bottom);
}

void RecordPatches() {
  game_world::RecordBuiltins({"layer_sprite_create"});
  Function_Replace("layer_sprite_create", RecordPatch);
  // Drops patches left untaken by an earlier test, which would also shift the returned ids.
  Patches().clear();
}

// Swapping with an empty list hands over the patches and resets the recorder, so a second call
// straight after returns none.
std::vector<Patch> TakePatches() {
  std::vector<Patch> patches;
  patches.swap(Patches());
  return patches;
}

void FixRolls(double r) {
  game_world::RecordBuiltins({"random", "random_range", "irandom_range"});
  // The doubles read the roll when called, so a later FixRolls changes what random returns from
  // then on.
  Roll() = r;
  Function_Replace("random", FixedRandom);
  Function_Replace("random_range", MiddleOfRange);
  Function_Replace("irandom_range", LowEnd);
}

}  // namespace scenery_world
