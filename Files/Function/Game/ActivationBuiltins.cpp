// Deactivating and activating instances: all, by target, or by a rectangle
// of the room (inside it, or wholly outside it). The flag changes at once,
// so every later event and query of the step passes a deactivated instance
// over; the move between the room's lists waits for the next list update.
#include "Files/Function/Game/ActivationBuiltins.h"

#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Game/ActiveLists.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// The region of the last region call; right and bottom are left + width
// and top + height. Touching an edge counts as inside.
struct Region {
  float left = 0, top = 0, right = 0, bottom = 0;
  // True selects what touches the rectangle, false what lies wholly outside it.
  bool inside = false;
};
// Shared state, because an InstanceVisit is a plain function pointer and can't carry the region;
// ReadRegion has to run before either region walk.
Region g_region;

// The deactivated flag isn't tested here, so a caller that has just been put to sleep can still be
// woken.
bool IsGone(const CInstance* instance) { return instance->Is(INSTANCE_MARKED | INSTANCE_DESTROYED); }

bool BoxOutside(CInstance* instance) {
  instance->Maybe_Compute_BoundingBox(true);
  const InstanceBox& box = instance->i_bbox;
  // The strict comparisons let a shared edge count as inside: with left at 100, a box whose right
  // is 100 is not outside, one whose right is 99 is.
  return box.bottom < g_region.top || box.right < g_region.left || box.left > g_region.right ||
         box.top > g_region.bottom;
}

// An instance without sprite or mask has no box worth the name: its
// position decides.
bool ActivationOutside(CInstance* instance) {
  if (Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex))
    return BoxOutside(instance);
  return instance->i_y < g_region.top || instance->i_x < g_region.left || instance->i_x > g_region.right ||
         instance->i_y > g_region.bottom;
}

void InstanceRegionDeactivate(CInstance* instance) {
  // The two flags differ exactly when the instance is on the chosen side: a box touching the
  // region gives false here, so it is deactivated when inside is true and spared when it is false.
  if (BoxOutside(instance) != g_region.inside) instance->Deactivate();
}

void InstanceRegionActivate(CInstance* instance) {
  if (Instance_IsAsleep(instance) && ActivationOutside(instance) != g_region.inside) instance->Activate();
}

void ReadRegion(RValue* a) {
  g_region.left = QJGetFloat(a, 0);
  g_region.top = QJGetFloat(a, 1);
  // Width and height become far edges: 10, 20, 30, 40 gives right 40 and bottom 60.
  g_region.right = g_region.left + QJGetFloat(a, 2);
  g_region.bottom = g_region.top + QJGetFloat(a, 3);
  g_region.inside = QJGetBool(a, 4);
}

bool InheritsFrom(const CInstance* instance, int objectIndex) {
  // Starts at the instance's own object, so a direct instance matches as well as a descendant's.
  for (const CObjectKZ* object = instance->m_pObject; object != nullptr; object = object->m_pParent) {
    if (object->m_Index == objectIndex) return true;
  }
  return false;
}

GAME_BUILTIN(F_InstanceDeactivateAll) {
  PaddedArguments<1> a(argumentCount, arguments);
  CInstance* instance = AsInstance(self);
  const bool notme = instance != nullptr && QJGetBool(a, 0);
  const std::vector<CInstance*> live = GetActiveList(nullptr);  // a copy: deactivating dirties the cache
  for (CInstance* candidate : live) {
    // The copy doesn't follow changes made during the loop, so each instance's flags are tested
    // again.
    if (Instance_IsLive(candidate)) candidate->Deactivate();
  }
  // The caller goes to sleep with the rest and is woken here, unless it is marked or destroyed.
  if (notme && !IsGone(instance)) instance->Activate();
}

GAME_BUILTIN(F_InstanceDeactivateObject) {
  PaddedArguments<1> a(argumentCount, arguments);
  const int target = QJGetInt32(a, 0);
  // The global target names no instance, so the call does nothing.
  if (target == kGlobalTarget) return;
  for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
    CInstance* candidate = *it;
    // The kind is tested first, since the walk hands back whatever the target names and only
    // instances can be deactivated.
    if (candidate->m_kind == OBJECT_KIND_INSTANCE && Instance_IsLive(candidate)) candidate->Deactivate();
  }
}

GAME_BUILTIN(F_InstanceDeactivateRegion) {
  PaddedArguments<6> a(argumentCount, arguments);
  ReadRegion(a);
  CInstance* instance = AsInstance(self);
  const bool notme = QJGetBool(a, 5);
  // Passing a visit forces a new walk even when the cache is clean; the work happens in the visit
  // and the returned array isn't needed.
  GetActiveList(InstanceRegionDeactivate);
  // Wakes the caller only if it is now asleep; one the region spared needs nothing.
  if (instance != nullptr && notme && Instance_IsAsleep(instance)) instance->Activate();
}

GAME_BUILTIN(F_InstanceActivateAll) {
  // A copy, so that a rebuild of the shared cache can't disturb the loop.
  const std::vector<CInstance*> asleep = GetDeactiveList(nullptr);
  for (CInstance* candidate : asleep) {
    if (!Instance_IsAsleep(candidate)) continue;
    // The queue entry matters as much as the flag: the instance is still in the deactivated room
    // list, and the list walks look there for live instances only while the queue holds something.
    g_InstanceActivateDeactive.AppendOnce(candidate);
    candidate->SetDeactivated(false);
  }
}

GAME_BUILTIN(F_InstanceActivateObject) {
  PaddedArguments<1> a(argumentCount, arguments);
  QJKZL_instance_activate_object(self, other, QJGetInt32(a, 0));
}

GAME_BUILTIN(F_InstanceActivateRegion) {
  PaddedArguments<5> a(argumentCount, arguments);
  ReadRegion(a);
  GetDeactiveList(InstanceRegionActivate);
}

}  // namespace

void QJKZL_instance_activate_object(CInstance* self, CInstance* other, int target) {
  if (target == -1 || target == -2) {
    CInstance* instance = AsInstance(target == -1 ? self : other);
    if (instance != nullptr && !IsGone(instance)) instance->Activate();
    return;
  }
  // Ids and object indices share one number range, split at kFirstInstanceId: values from there up
  // name a single instance, and an unknown id does nothing.
  if (target >= kFirstInstanceId) {
    CInstance* instance = CInstance::Find(target);
    if (instance != nullptr && Instance_IsAsleep(instance)) instance->Activate();
    return;
  }
  const std::vector<CInstance*> asleep = GetDeactiveList(nullptr);
  for (CInstance* candidate : asleep) {
    // The test for all comes first and spares the walk up the parents.
    if (Instance_IsAsleep(candidate) && (target == kTargetAll || InheritsFrom(candidate, target)))
      candidate->Activate();
  }
}

// Each count equals the PaddedArguments size in its handler, so the two change together; the
// region forms take four numbers and the inside flag, and deactivation adds notme as the sixth.
void InitActivationFunctions() {
  Function_Add("instance_deactivate_all", F_InstanceDeactivateAll, 1, true);
  Function_Add("instance_deactivate_object", F_InstanceDeactivateObject, 1, true);
  Function_Add("instance_deactivate_region", F_InstanceDeactivateRegion, 6, true);
  Function_Add("instance_activate_all", F_InstanceActivateAll, 0, true);
  Function_Add("instance_activate_object", F_InstanceActivateObject, 1, true);
  Function_Add("instance_activate_region", F_InstanceActivateRegion, 5, true);
}
