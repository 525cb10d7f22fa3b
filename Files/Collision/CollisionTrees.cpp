/*
 * Files instances in one R-tree per domain and tracks on two lists which need a box refresh and
 * which the next pass tests. Marking only links an instance into the lists; UpdateTree later
 * recomputes the marked boxes, and CollisionUpdate replaces the entry under the old box by one
 * under the new. The in-tree flag says whether an instance has an entry and the filing map says in
 * which tree, so both have to change together with the trees.
 */
#include "Files/Collision/CollisionTrees.h"

#include <unordered_map>

#include "Files/Code/ContextStack.h"
#include "Files/Collision/CollisionInstanceList.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/VariableAccess.h"

uint32_t g_CollisionTestFlags = INSTANCE_EVENT_SKIP | INSTANCE_IN_COLLISION_TREE;
bool g_fast_collision_add_all_objects = false;

namespace {

InstanceRTree* g_collision_trees[kCollisionDomainCount] = {nullptr, nullptr, nullptr};
// Each list uses its own link record, so an instance can be dirty and due for testing at once.
CollisionInstanceList s_dirty_list(&CInstance::m_CollisionDirtyNode);
CollisionInstanceList s_test_list(&CInstance::m_CollisionTestNode);

// An object whose instances are looked at by the trees at all.
bool TreeWatched(const CObjectKZ* object, const CInstance* instance) {
  return (object->m_Flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION)) != 0 ||
         instance->Is(INSTANCE_SOLID);
}

// Instances filed in the UI or GUI tree, with that domain; the others are in
// the room's. A layer change switches the domain an instance's flags name
// before its entry moves, so the entry is found through this, not the flags.
std::unordered_map<const CInstance*, CollisionDomain> s_filedOutsideRoom;

CollisionDomain FilingDomain(const CInstance* instance) {
  if (s_filedOutsideRoom.empty()) return CollisionDomain::Room;  // games without UI layers
  const auto found = s_filedOutsideRoom.find(instance);
  return found != s_filedOutsideRoom.end() ? found->second : CollisionDomain::Room;
}

// Absence from the map means the room's tree, so filing there erases the note instead of storing
// one.
void NoteFiling(const CInstance* instance, CollisionDomain domain) {
  if (domain == CollisionDomain::Room) {
    if (!s_filedOutsideRoom.empty()) s_filedOutsideRoom.erase(instance);
  } else {
    s_filedOutsideRoom[instance] = domain;
  }
}

// The tree the instance is filed in.
InstanceRTree* FilingTree(const CInstance* instance) {
  return GetCollisionTreeForDomain(FilingDomain(instance));
}

// Needs a filed instance. The box may be out of date, because the retry searches the whole tree.
void RemoveEntry(CInstance* instance, const InstanceBox& box) {
  float min[2], max[2];
  Collision_NormalisedBox(box, min, max);
  FilingTree(instance)->Remove(min, max, instance, true);
  instance->i_flags &= ~INSTANCE_IN_COLLISION_TREE;
  // Comes after the tree lookup: forgetting the domain first would send the removal of a UI entry
  // to the room's tree.
  NoteFiling(instance, CollisionDomain::Room);
}

// Tree pointers taken earlier dangle after this. Instance flags are not touched, so RebuildTree
// clears them itself.
void MakeEmptyTrees() {
  s_filedOutsideRoom.clear();
  for (InstanceRTree*& tree : g_collision_trees) {
    delete tree;
    tree = new InstanceRTree();
  }
}

}  // namespace

CollisionInstanceList& Collision_DirtyList() { return s_dirty_list; }
CollisionInstanceList& Collision_TestList() { return s_test_list; }

// A box with left 40 and right 10 gives min[0] 10 and max[0] 40.
void Collision_NormalisedBox(const InstanceBox& box, float min[2], float max[2]) {
  min[0] = box.left < box.right ? box.left : box.right;
  max[0] = box.left < box.right ? box.right : box.left;
  min[1] = box.top < box.bottom ? box.top : box.bottom;
  max[1] = box.top < box.bottom ? box.bottom : box.top;
}

CollisionDomain CollisionDomainOf(const CInstance* instance) {
  // GUI wins when both flags are set.
  if (instance->Is(INSTANCE_GUI_SPACE)) return CollisionDomain::GUI;
  if (instance->Is(INSTANCE_UI_SPACE)) return CollisionDomain::UI;
  return CollisionDomain::Room;
}

InstanceRTree* GetCollisionTreeForDomain(CollisionDomain domain) {
  InstanceRTree*& tree = g_collision_trees[static_cast<int>(domain)];
  if (tree == nullptr) tree = new InstanceRTree();
  return tree;
}

CollisionDomain GetCollisionDomainForContext(QJObjectBase* object) {
  if (object == nullptr || object->m_kind != OBJECT_KIND_INSTANCE) object = GetContextStackTop();
  if (object == nullptr || object->m_kind != OBJECT_KIND_INSTANCE) return CollisionDomain::Room;
  return CollisionDomainOf(static_cast<CInstance*>(object));
}

bool CollisionQualifies(const CInstance* instance) {
  const CObjectKZ* object = instance->m_pObject;
  if (object == nullptr || (object->m_Flags & OBJECT_CONSTRUCTED) == 0) return false;
  if (!g_fast_collision_add_all_objects && !TreeWatched(object, instance)) return false;
  // Managed instances stay out only while managed objects are enabled; HandleCollision then pairs
  // them by walking their objects' instances.
  return !(instance->Is(INSTANCE_MANAGED) && g_enableManagedObjects);
}

void CollisionMarkDirty(CInstance* instance) {
  const CObjectKZ* object = instance->m_pObject;
  if (object == nullptr || !TreeWatched(object, instance)) return;
  s_dirty_list.PushFront(instance);
  CollisionMarkTest(instance);
}

void CollisionMarkTest(CInstance* instance) {
  const CObjectKZ* object = instance->m_pObject;
  // An instance without collision events starts no search, but a tester with an event for it can
  // still collect the pair.
  if (object != nullptr && (object->m_Flags & OBJECT_COLLISION_EVENTS) != 0) s_test_list.PushFront(instance);
}

void CollisionInsert(CInstance* instance) {
  instance->Compute_BoundingBox(true);
  CollisionMarkTest(instance);
}

void CollisionUpdate(CInstance* instance, const InstanceBox& old) {
  if (instance->m_pObject == nullptr) return;
  // A skipped instance without an entry gets none, but one already filed goes on to the checks
  // below.
  if (!instance->Is(INSTANCE_IN_COLLISION_TREE) && instance->Is(INSTANCE_EVENT_SKIP)) return;
  const CollisionDomain domain = CollisionDomainOf(instance);
  InstanceRTree* tree = GetCollisionTreeForDomain(domain);
  const bool filed = instance->Is(INSTANCE_IN_COLLISION_TREE);
  // A refresh from inside a search callback must not change the tree being
  // walked; the entry keeps its rectangle until the next refresh.
  if (tree->m_busy || (filed && FilingTree(instance)->m_busy)) return;
  if (!CollisionQualifies(instance)) return;
  // The entry may sit under an older rectangle than `old` (a refresh skipped
  // while the tree was busy): the removal looks for it in the whole tree.
  if (filed) RemoveEntry(instance, old);
  float min[2], max[2];
  Collision_NormalisedBox(instance->i_bbox, min, max);
  tree->Insert(min, max, instance);
  // RemoveEntry has cleared the flag of a refiled instance, so it is set again here.
  instance->i_flags |= INSTANCE_IN_COLLISION_TREE;
  NoteFiling(instance, domain);
}

void CollisionRemove(CInstance* instance) {
  if (instance->Is(INSTANCE_IN_COLLISION_TREE)) RemoveEntry(instance, instance->i_bbox);
  // The lists are left even when there was no entry, so the instance is neither refreshed nor
  // tested later.
  s_dirty_list.Remove(instance);
  s_test_list.Remove(instance);
}

bool CollisionIsRemoved(CInstance*) { return false; }

void UpdateTree() {
  // Marks go to the front, so marking A, B, C refreshes C, B, A; the order of insertions shapes
  // the tree.
  for (CInstance* instance = s_dirty_list.Front(); instance != nullptr;) {
    // Read before the removal, which resets the link record.
    CInstance* next = s_dirty_list.Next(instance);
    s_dirty_list.Remove(instance);
    if (!instance->Is(INSTANCE_EVENT_SKIP)) instance->Compute_BoundingBox(true);
    instance = next;
  }
  // Drops marks that were made while the loop recomputed boxes.
  s_dirty_list.Clear();
}

void RebuildTree(bool clearQueryMarks) {
  MakeEmptyTrees();
  if (Run_Room == nullptr) return;
  if (clearQueryMarks) {
    for (int index = 0; index < g_ObjectNumber; ++index) {
      if (CObjectKZ* object = Object_Data(index)) object->m_Flags &= ~OBJECT_IN_COLLISION;
    }
  }
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    // The old trees took their entries with them; a flag left set would make CollisionUpdate try
    // to remove an entry that is gone.
    instance->i_flags &= ~INSTANCE_IN_COLLISION_TREE;
    instance->i_flags |= INSTANCE_BBOX_DIRTY;
    CollisionMarkDirty(instance);
    const CObjectKZ* object = instance->m_pObject;
    if ((instance->i_flags & g_CollisionTestFlags) == 0 && object != nullptr &&
        (object->m_Flags & OBJECT_CONSTRUCTED) != 0)
      instance->Compute_BoundingBox(true);
  }
  for (CInstance* instance = Run_Room->m_Deactive.first(); instance != nullptr;
       instance = instance->m_pRoomNext)
    instance->i_flags &= ~INSTANCE_IN_COLLISION_TREE;
}

void CleanCollisions() {
  MakeEmptyTrees();
  s_dirty_list.Clear();
  s_test_list.Clear();
}

// Unlike CleanCollisions, leaves the lists alone and the pointers null; the next lookup makes a
// new tree.
void DeleteCollisionTrees() {
  s_filedOutsideRoom.clear();
  for (InstanceRTree*& tree : g_collision_trees) {
    delete tree;
    tree = nullptr;
  }
}
