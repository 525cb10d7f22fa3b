// The instance entries compiled game code calls directly: integer targets,
// plain results, no registry.

#include "Files/Code/ArgReaders.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Option/Option.h"

namespace {

// Serves compiled code with plain numbers and flags in place of script values. Small predicates
// settle whether something is an instance, is live and belongs to an object or its ancestors'
// line; the entries use them or pass the work to the Command functions. The point test has the
// longest path: it turns self and other into ids, picks a search for the target, then either
// delegates or updates the collision tree and searches it through a visitor, which reports back in
// a struct on the stack.
bool IsInstanceObject(const CInstance* object) {
  return object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE;
}

bool IsLiveInstance(const CInstance* instance) {
  return instance != nullptr && instance->m_kind == OBJECT_KIND_INSTANCE && Instance_IsLive(instance);
}

bool BelongsToObject(const CInstance* instance, int object) {
  return instance->i_objindex == object ||
         (instance->m_pObject != nullptr && instance->m_pObject->IsDecendentOf(object));
}

struct PointSearch {
  int target;
  float x, y;
  bool met;
};

// Returning true moves the search on to the next candidate; false ends it at the first match.
bool VisitPointCandidate(CInstance* candidate, void* context) {
  PointSearch& search = *static_cast<PointSearch*>(context);
  if (!IsLiveInstance(candidate)) return true;
  // Numbers from kFirstInstanceId upwards name one instance; lower ones name an object, which its
  // descendants match too.
  const bool ofTarget = search.target == kTargetAll ||
                        (search.target >= kFirstInstanceId ? candidate->i_id == search.target
                                                           : BelongsToObject(candidate, search.target));
  if (!ofTarget || !candidate->Collision_Point(search.x, search.y, true)) return true;
  search.met = true;
  return false;
}

}  // namespace

bool QJKZL_instance_exists(CInstance* self, CInstance* other, int target) {
  if (target == kGlobalTarget) return false;
  for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
    if (IsLiveInstance(*it)) return true;
  }
  return false;
}

int QJKZL_instance_number(CInstance* self, CInstance* other, int target) {
  if (target == -1 || target == -2) return IsLiveInstance(target == -1 ? self : other) ? 1 : 0;
  return Command_InstanceNumber(target);
}

int QJKZL_instance_create(float x, float y, int object) {
  CInstance* made = Command_Create(object, x, y);
  return made != nullptr ? made->i_id : -1;
}

void QJKZL_instance_destroy(CInstance* self, CInstance* other, int argumentCount, RValue** arguments) {
  // Each entry of arguments points to a single value, hence index 0 in both reads. With no
  // arguments the caller itself is destroyed, with its Destroy event.
  const int target = argumentCount >= 1 ? QJGetInt32(arguments[0], 0) : -1;
  const bool performEvent = argumentCount >= 2 ? QJGetBool(arguments[1], 0) : true;
  DoInstanceDestroy(self, other, target, performEvent, false);
}

bool QJKZL_position_meeting(CInstance* self, CInstance* other, int target, float x, float y) {
  // The searches below receive only a number, so -1 and -2 must become ids while self and other
  // are at hand.
  if (target == -1 && IsInstanceObject(self)) target = self->i_id;
  if (target == -2 && IsInstanceObject(other)) target = other->i_id;
  CObjectKZ* object = nullptr;
  const int how = ShouldUseFastCollision(target, &object);
  if (how == kFastCollisionNone) return false;
  const CollisionDomain domain = GetCollisionDomainForContext(self);
  if (how != kFastCollisionTree) return Command_ObjectAt(x, y, domain, target);
  // Has to run before Search, so that the search sees the tree in its current state.
  UpdateTree();
  float corner[2] = {x, y};
  // In compatibility mode the tree is searched at whole coordinates, 7.8 becoming 7, while the
  // visitor still tests candidates at the exact x and y.
  if (g_Collision_Compatibility_Mode) corner[0] = float(int(x)), corner[1] = float(int(y));
  PointSearch search{target, x, y, false};
  GetCollisionTreeForDomain(domain)->Search(corner, corner, VisitPointCandidate, &search);
  return search.met;
}

bool QJKZL_instance_waiting_for_activation(int object) {
  for (int i = 0; i < g_InstanceActivateDeactive.count; ++i) {
    CInstance* instance = g_InstanceActivateDeactive.items[i];
    // The list can hold entries that are no longer live, so membership alone is not enough.
    if (IsLiveInstance(instance) && BelongsToObject(instance, object)) return true;
  }
  return false;
}
