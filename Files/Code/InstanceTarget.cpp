/*
 * Resolves a target number to an object through a replaceable lookup; the default reads -1 as
 * self, -2 as other and passes other numbers to Instance_FindByNumber.
 */
#include "Files/Code/InstanceTarget.h"

#include "Files/Variable/VariableAccess.h"

namespace {

QJObjectBase* DirectTarget(CInstance* self, CInstance* other, int target) {
  if (target == -1) return reinterpret_cast<QJObjectBase*>(self);
  if (target == -2) return reinterpret_cast<QJObjectBase*>(other);
  return Instance_FindByNumber(target);
}

InstanceTargetLookup g_instanceTargetLookup = DirectTarget;

}  // namespace

void InstanceTarget_SetLookup(InstanceTargetLookup lookup) {
  // Null restores the default, so InstanceTarget_Find always has a function to call.
  g_instanceTargetLookup = lookup != nullptr ? lookup : DirectTarget;
}

QJObjectBase* InstanceTarget_Find(CInstance* self, CInstance* other, int target) {
  return g_instanceTargetLookup(self, other, target);
}
