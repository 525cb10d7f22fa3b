/*
 * Converts script values into collision targets, turns hits into typed references and carries out
 * instance destruction. A reference is one 64-bit payload with the type tag in the upper half and
 * the id in the lower, and this form is shared by the tests, the hit lists and the results. List
 * queries hand over their temporary hits to be measured, sorted on request and appended to the
 * script's list. DoInstanceDestroy resolves a target and leaves the decision on each instance to
 * DoDestroy.
 */
#include "Files/Function/Game/CollisionTargets.h"

#include <algorithm>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Game/TilemapCollision.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Variable/VariableAccess.h"

namespace {

uint32_t ReferenceTag(const RValue* value) {
  return static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32);
}

int64_t InstancePayload(int id) {
  // The id goes through uint32_t first, since a plain widening of -1 would set the upper half too
  // and wipe out the tag.
  return static_cast<int64_t>(uint64_t{REFTYPE_INSTANCE} << 32 | static_cast<uint32_t>(id));
}

struct OrderedHit {
  int64_t payload;
  // Squared: the order is the same without a square root, so offsets of 3 and 4 are kept as 25.
  float distance;
};

float SquaredDistance(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// A hit of a temporary hit list as it goes into a ds_list, with its squared
// distance from the query point.
OrderedHit HitOf(const RValue* hit, float x, float y) {
  // References in a hit list are tilemap elements; anything else holds an instance pointer.
  if (hit->Kind() == VALUE_REF) {
    float tx = 0, ty = 0;
    // An element without a known position is put at the query point, so its distance is zero and
    // it sorts to the front.
    if (!Tilemap_ElementPosition(static_cast<int32_t>(hit->v64), &tx, &ty)) tx = x, ty = y;
    return {hit->v64, SquaredDistance(tx, ty, x, y)};
  }
  const CInstance* instance = static_cast<const CInstance*>(hit->ptr);
  // A null pointer still yields an entry, so the list receives as many items as there were hits.
  if (instance == nullptr) return {InstancePayload(-1), 0.0f};
  return {InstancePayload(instance->i_id), SquaredDistance(instance->i_x, instance->i_y, x, y)};
}

constexpr const char* kDestroyManagedError =
    "Unable to destroy managed object during draw or destroy event and before the rollback start event.";

}  // namespace

CollisionTarget ReadCollisionTarget(RValue* value, const char* errorFormat) {
  if (value->Kind() == VALUE_REF) {
    const uint32_t tag = ReferenceTag(value);
    // The whole payload is kept beside the id, so that a hit can be returned as the reference the
    // script passed.
    if (tag == REFTYPE_TILEMAP) return {true, static_cast<int32_t>(value->v64), value->v64};
    if (tag != REFTYPE_INSTANCE && tag != REFTYPE_OBJECT) QJError(errorFormat, static_cast<int>(tag));
  }
  // A plain number carries no tag and is read directly as the target, as are instance and object
  // references.
  return {false, QJGetInt32(value, 0), 0};
}

void SetInstanceReference(RValue& result, int id) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_INSTANCE, id);
}

void SetInstanceResult(RValue& result, CInstance* instance) {
  // A missing instance becomes noone, still typed as an instance reference.
  SetInstanceReference(result, instance != nullptr ? instance->i_id : kNoone);
}

int64_t PerformColTest(QJObjectBase* self, float x, float y, RValue* target) {
  int64_t hit = -1;
  CInstance* selfInstance =
      self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
  ForEachCollisionTarget(
      target, "Collision test being called with handle that isn't a tilemap, instance or object %d\n",
      [&](const CollisionTarget& element) {
        if (element.tilemap) {
          // The tilemap test needs an instance to place at x, y, so tilemaps can't be hit when
          // self is something else.
          if (selfInstance == nullptr ||
              !Tilemap_InstancePlace(selfInstance, x, y, element.value, nullptr, true))
            return false;
          hit = element.payload;
          return true;
        }
        CInstance* found = Command_InstancePlace(self, x, y, element.value, nullptr);
        if (found == nullptr) return false;
        hit = InstancePayload(found->i_id);
        return true;
      });
  return hit;
}

void AppendReference(CDS_List* list, int64_t payload) {
  RValue value;
  value.v64 = payload;
  value.flags = 0;
  value.kind = VALUE_REF;
  list->Add(&value);
}

void AppendCollisionResults(CDS_List* hits, CDS_List* destination, bool ordered, float x, float y) {
  if (hits->Empty()) return;
  std::vector<OrderedHit> entries;
  entries.reserve(static_cast<size_t>(hits->Size()));
  for (int i = 0; i < hits->Size(); ++i) entries.push_back(HitOf(hits->GetValue(i), x, y));
  if (ordered) {
    // Stable, so equal distances keep the order they were found in: 4, 1, 4 becomes 1, then the
    // first 4, then the second.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const OrderedHit& a, const OrderedHit& b) { return a.distance < b.distance; });
  }
  for (const OrderedHit& entry : entries) AppendReference(destination, entry.payload);
}

void DoDestroy(CInstance* instance, bool performEvent, bool force) {
  if (instance == nullptr) return;
  // Comes before any state is changed: a managed object can't be destroyed while the guard is
  // raised.
  if (instance->m_pObject != nullptr && instance->m_pObject->IsManaged() && g_nManagedObjectGuard != 0) {
    QJError("%s", kDestroyManagedError);
  }
  // A marked instance has already been through this; letting it pass would run its cleanup and
  // count it twice.
  if (instance->Is(INSTANCE_MARKED | INSTANCE_DEACTIVATED)) return;
  // Provisional death in a rollback game: the instance is flagged and its frame recorded, but no
  // event runs here. Whether one is wanted is kept as a flag, and force goes past this branch.
  if (!force && instance->Is(INSTANCE_MANAGED) && GetInRollbackMultiplayer()) {
    // A repeated call would raise the count again and overwrite the first death frame.
    if (instance->Is(INSTANCE_DESTROYED)) return;
    instance->i_flags |= INSTANCE_DESTROYED;
    if (performEvent) instance->i_flags |= INSTANCE_DESTROY_ON_CONFIRM;
    ++CInstance::ms_provisionallyDeadCount;
    instance->i_deathframe = GetCurrentRollbackFrame();
    return;
  }
  if (performEvent) {
    Command_Destroy(instance);
    return;
  }
  // Leaving out the destroy event doesn't leave out cleanup, which runs before the instance is
  // marked.
  Perform_Event(instance, instance, EVENT_CLEANUP, 0);
  instance->i_flags |= INSTANCE_MARKED;
  ++CInstance::ms_markedCount;
}

void DoInstanceDestroy(CInstance* self, CInstance* other, int target, bool performEvent, bool force) {
  if (target == kGlobalTarget) return;  // the global object is no instance
  for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
    CInstance* candidate = *it;
    // The target may resolve to objects that aren't instances, and those are passed over.
    if (candidate->m_kind == OBJECT_KIND_INSTANCE) DoDestroy(candidate, performEvent, force);
  }
}
