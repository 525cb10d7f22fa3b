// The room's instance lists: adding instances, taking them out, the two-phase
// removal of marked instances and the moves between the active and the
// deactivated list after activation changes.
#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Dropping and rebuilding the collision trees once is cheaper than updating
// them per instance when more than this many leave at once.
constexpr int kRebuildTreesAbove = 250;

constexpr uint32_t kCollisionMarks = OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION;

// An object without collision marks whose ancestor takes part in collisions
// takes part too.
void InheritCollisionMark(CObjectKZ* object) {
  if (object == nullptr || (object->m_Flags & kCollisionMarks) != 0) return;
  // The nearest marked ancestor settles it, and whichever mark it has, the object only gains
  // OBJECT_IN_COLLISION.
  for (CObjectKZ* parent = object->m_pParent; parent != nullptr; parent = parent->m_pParent) {
    if ((parent->m_Flags & kCollisionMarks) != 0) {
      object->m_Flags |= OBJECT_IN_COLLISION;
      return;
    }
  }
}

// Chosen by flag, not by actual membership. After the flag changes and before UpdateActive moves
// the instance, this can name a list that does not hold it.
CInstanceRoomList& ListOf(CRoom* room, const CInstance* instance) {
  return instance->Is(INSTANCE_DEACTIVATED) ? room->m_Deactive : room->m_Active;
}

}  // namespace

// The id is one above the highest so far: with room_maxid at 100 the instance gets 101. It stays
// used up even if the instance is then refused.
CInstance* CRoom::BuildInstance(float x, float y, int objectIndex) {
  return CInstance::Alloc(x, y, ++room_maxid, objectIndex, true);
}

CInstance* CRoom::AddInstance(float x, float y, int objectIndex) {
  CInstance* instance = BuildInstance(x, y, objectIndex);
  instance->CreatePhysicsBody(this);
  AddInstance(instance);
  return instance;
}

// The instance is already built: refusing it must not leak it.
bool CRoom::RefusedByManagedGuard(CInstance* instance) {
  // After a true result the instance no longer exists, so callers return null without touching it.
  if (g_nManagedObjectGuard == 0 || !instance->Is(INSTANCE_MANAGED)) return false;
  delete instance;
  QJError(
      "Unable to create managed object during draw or destroy event and before the rollback start event. %s",
      g_managedObjectGuardError);
  return true;
}

CInstance* CRoom::AddInstance(float x, float y, int depth, int objectIndex) {
  CInstance* instance = BuildInstance(x, y, objectIndex);
  instance->i_depth = static_cast<float>(depth);
  if (RefusedByManagedGuard(instance)) return nullptr;
  instance->CreatePhysicsBody(this);
  AddInstance(instance);
  return instance;
}

// Takes the steps of AddInstance(CInstance*), but places the instance on the given layer instead
// of letting its depth pick one. A null layer is turned down before an id is used.
CInstance* CRoom::AddInstance(float x, float y, CLayer* layer, int objectIndex) {
  if (layer == nullptr) return nullptr;
  CInstance* instance = BuildInstance(x, y, objectIndex);
  instance->i_depth = Room_LayerManager()->LayerDepth(layer);
  if (RefusedByManagedGuard(instance)) return nullptr;
  instance->CreatePhysicsBody(this);
  if (g_fGarbageCollection) AddGlobalObject(instance);
  m_Active.Append(instance);
  instance->SetID(instance->i_id, true);
  Room_LayerManager()->AddInstanceToLayer(this, layer, instance, 0);
  InheritCollisionMark(instance->m_pObject);
  Instance_CollisionTrees()->Insert(instance);
  return instance;
}

// Appending also takes the instance out of a list that still holds it, so it is never linked in
// two rooms at once.
void CRoom::AddInstance(CInstance* instance) {
  if (g_fGarbageCollection) AddGlobalObject(instance);
  m_Active.Append(instance);
  instance->SetID(instance->i_id, true);
  Room_LayerManager()->AddInstance(this, instance);
  InheritCollisionMark(instance->m_pObject);
  Instance_CollisionTrees()->Insert(instance);
}

void CRoom::DeleteInstance(CInstance* instance, bool releaseFromCollector, bool removeFromLayer,
                           bool onlyIfListed) {
  TakeOut(instance, releaseFromCollector, removeFromLayer, onlyIfListed, true);
}

// Shared path for deleting an instance and for carrying a persistent one out of the room. The
// layer and the id map are left first, then the object lists, and the room list last.
void CRoom::TakeOut(CInstance* instance, bool releaseFromCollector, bool removeFromLayer, bool onlyIfListed,
                    bool free) {
  // Releasing from the collector implies leaving the layer, even when removeFromLayer is false.
  if (releaseFromCollector || removeFromLayer) Room_LayerManager()->RemoveInstance(this, instance);
  instance->LeaveIdMap();
  CInstanceRoomList& list = ListOf(this, instance);
  // Checked before the object lists are left: leaving them also takes the
  // instance out of its room list.
  const bool listed = list.Contains(instance);
  if (g_fGarbageCollection) {
    instance->DisconnectFromLists();
    if (releaseFromCollector) RemoveGlobalObject(instance);
  }
  // For an unlisted instance this skips only the unlinking and the delete; the layer and id map
  // steps above may already have run.
  if (onlyIfListed && !listed) return;
  list.Remove(instance);
  // With collection on nothing is deleted here, so the instance outlives the call.
  if (free && !g_fGarbageCollection) delete instance;
}

void CRoom::RemovePersistentInstance(CInstance* instance, bool removeFromLayer) {
  if (instance == nullptr) return;
  // Held across TakeOut and put back afterwards, so the instance keeps its object whatever leaving
  // the lists does to the pointer.
  CObjectKZ* const object = instance->m_pObject;
  // Never freed, collector or not: the instance enters the next room.
  TakeOut(instance, false, removeFromLayer, true, false);
  instance->m_pObject = object;
}

void CRoom::RemoveDeadInstance(CInstance* instance) {
  // An instance in neither list is left alone, collector registration included. Below, both lists
  // can be asked to remove it because the one that does not hold it ignores the call.
  if (!m_Deactive.Contains(instance) && !m_Active.Contains(instance)) return;
  if (g_fGarbageCollection) RemoveGlobalObject(instance);
  m_Deactive.Remove(instance);
  m_Active.Remove(instance);
}

// Unlinking from the list is what lets the clearing loops end, since they keep taking the head
// until none is left.
void CRoom::ReleaseFromRoom(CInstance* instance, CInstanceRoomList& list, bool fromPendingLists) {
  Room_LayerManager()->RemoveInstance(this, instance);
  instance->LeaveIdMap();
  if (g_fGarbageCollection) {
    instance->DisconnectFromLists();
    RemoveGlobalObject(instance);
    list.Remove(instance);
  } else {
    list.Remove(instance);
    delete instance;
    return;  // the destructor left the pending lists
  }
  // Reached only with collection on, where no destructor has run: the instance still exists, so
  // its entries in the pending lists have to be dropped by hand.
  if (fromPendingLists) {
    g_InstanceChangeDepth.Remove(instance);
    g_InstanceChangeArray.Remove(instance);
    g_InstanceActivateDeactive.Remove(instance);
  }
}

void CRoom::ClearInstances() {
  while (m_Active.first() != nullptr) ReleaseFromRoom(m_Active.first(), m_Active, true);
}

void CRoom::ClearDeactiveInstances() {
  while (m_Deactive.first() != nullptr) ReleaseFromRoom(m_Deactive.first(), m_Deactive, false);
}

void CRoom::ClearManagedInstances() {
  for (CInstance* instance = m_Active.first(); instance != nullptr;) {
    // Read before the release, which clears the instance's links or frees it altogether.
    CInstance* next = instance->m_pRoomNext;
    if (instance->Is(INSTANCE_MANAGED)) {
      instance->i_flags &= ~INSTANCE_PERSISTENT;
      ReleaseFromRoom(instance, m_Active, true);
    }
    instance = next;
  }
}

// Only runs the clean-up event on persistent active instances; they stay listed and unmarked.
void CRoom::CleanPersistent() {
  for (CInstance* instance = m_Active.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if (instance->Is(INSTANCE_PERSISTENT)) Room_PerformEvent(instance, EVENT_CLEANUP, 0);
    instance = next;
  }
}

void CRoom::ResolveProvisionalDeaths(bool fromCurrentFrame) {
  // The comparison below is strict. With the current frame at 120 the threshold is 121, so deaths
  // up to and including frame 120 are resolved; with the confirmed frame at 115, a death at 114 is
  // resolved and one at 115 waits.
  const int64_t threshold = fromCurrentFrame ? GetCurrentRollbackFrame() + 1 : GetConfirmedRollbackFrame();
  for (CInstance* instance = m_Active.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if (instance->Is(INSTANCE_DESTROYED) && instance->i_deathframe < threshold) {
      // Instances with this flag go through the destroy command; the others get just the clean-up
      // event and a mark, which the sweep in RemoveMarked then picks up.
      if (instance->Is(INSTANCE_DESTROY_ON_CONFIRM)) {
        Room_DestroyInstance(instance);
      } else {
        Room_PerformEvent(instance, EVENT_CLEANUP, 0);
        instance->i_flags |= INSTANCE_MARKED;
        ++CInstance::ms_markedCount;
      }
      --CInstance::ms_provisionallyDeadCount;
    }
    instance = next;
  }
}

void CRoom::RemoveMarkedFrom(CInstanceRoomList& list) {
  for (CInstance* instance = list.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if (instance->Is(INSTANCE_MARKED)) {
      // Has to come before DeleteInstance, which may free the instance.
      g_InstanceChangeDepth.Remove(instance);
      DeleteInstance(instance, true, true, false);
      --CInstance::ms_markedCount;
    }
    instance = next;
  }
}

void CRoom::RemoveMarked(bool fromCurrentFrame) {
  if (CInstance::ms_provisionallyDeadCount > 0) ResolveProvisionalDeaths(fromCurrentFrame);
  // Read after provisional deaths are resolved, since those add marks, and kept because the sweep
  // lowers the counter. Dropping and rebuilding the trees thus depend on the same number: 251
  // marks trigger both, 250 neither.
  const int32_t marked = CInstance::ms_markedCount;
  if (marked > kRebuildTreesAbove) Instance_CollisionTrees()->DeleteTrees();
  if (CInstance::ms_markedCount > 0) {
    RemoveMarkedFrom(m_Active);
    // The deactivated list is walked only if the active one did not account for all marks.
    if (CInstance::ms_markedCount != 0) RemoveMarkedFrom(m_Deactive);
  }
  if (marked > kRebuildTreesAbove) Instance_CollisionTrees()->Rebuild(false);
  // Also forgets marks whose instances were found in neither list, so they cause no sweep on the
  // next call.
  CInstance::ms_markedCount = 0;
}

// Moves each instance to the list its INSTANCE_DEACTIVATED flag asks for, in two passes. Append
// unlinks it from the old list and rewrites m_pRoomNext, so the next instance is read beforehand.
// A reactivated instance goes to the tail of the active list, not back to its former place.
void CRoom::UpdateActive() {
  for (CInstance* instance = m_Deactive.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if (!instance->Is(INSTANCE_DEACTIVATED)) {
      m_Active.Append(instance);
      instance->i_flags &= ~INSTANCE_IN_DEACTIVE_LIST;
      // The object's own instance list follows the move: joined again here, left in the second
      // pass.
      if (instance->m_pObject != nullptr) instance->m_pObject->AddInstance(instance);
      Room_LayerManager()->UpdateInstanceActivation(Run_Room, instance);
    }
    instance = next;
  }
  for (CInstance* instance = m_Active.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if (instance->Is(INSTANCE_DEACTIVATED)) {
      m_Deactive.Append(instance);
      if (instance->m_pObject != nullptr) instance->m_pObject->RemoveInstance(instance);
      instance->i_flags |= INSTANCE_IN_DEACTIVE_LIST;
      Room_LayerManager()->UpdateInstanceActivation(Run_Room, instance);
    }
    instance = next;
  }
}
