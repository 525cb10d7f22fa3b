// Helpers of the world folder (no script of the game): see WorldInstances.h.
#include "game/code/world/WorldInstances.h"

#include "Files/Instance/Instance.h"
#include "Files/Variable/VariableAccess.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

// Thin wrappers over the runtime's variable, instance and asset calls, which spare the callers its
// ids, flags and index arguments.
QJBuiltin s_worldAssetGetIndex("asset_get_index");

}  // namespace

QJRValue TargetVariable(const RValue& target, QJMemberName& name) {
  QJRValue value;
  QJKZL_Variable_GetValue(target, name.Id(), ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

void SetTargetVariable(const RValue& target, QJMemberName& name, const QJRValue& value) {
  // The setter is handed the address of a local copy, so the caller's const value is never exposed
  // to it.
  QJRValue stored(value);
  QJKZL_Variable_SetValue(target, name.Id(), ARRAY_INDEX_NO_INDEX, &stored);
}

bool InstanceGone(const RValue& id) {
  const CInstance* instance = AsInstance(Instance_FindByNumber(INT64_RValue(&id)));
  // The null test has to come first, as the flags are read through the pointer.
  return instance == nullptr || (instance->i_flags & (INSTANCE_MARKED | INSTANCE_DESTROYED)) != 0;
}

void SetAlarm(CInstance* instance, int index, double steps) {
  static QJMemberName s_worldAlarm("alarm");
  QJRValue value(steps);
  // Here the index picks the alarm's cell, where the two accessors above pass
  // ARRAY_INDEX_NO_INDEX.
  Variable_SetValue_Direct(AsObject(instance), s_worldAlarm.Id(), index, &value);
}

QJRValue WorldAssetIndex(CInstance* self, CInstance* other, const char* name) {
  QJRValue asset(name);
  return Call(s_worldAssetGetIndex, self, other, {&asset});
}

}  // namespace game_code
