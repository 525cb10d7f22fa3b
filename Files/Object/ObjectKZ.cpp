/*
 * Maintains an object's event map, its instance lists and its place in the parent chain. Events
 * are shared by pointer: a map holds its own events beside those of ancestors, and m_OwnerObject
 * decides which object deletes them. CopyParentEvents and ExpandCollisionEvents fill the map ahead
 * of time, so GetEventRecursive needs a single lookup. Walks along parents are bounded by the
 * object table's size, or end at objects already marked.
 */
#include "Files/Object/ObjectKZ.h"

#include <algorithm>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/QJMemory.h"
#include "Files/Object/ObjectTable.h"

bool g_AnyManagedObject = false;

CObjectKZ::CObjectKZ(int index) : m_pChildren(new ChildMap()), m_pEvents(new EventMap()), m_Index(index) {}

CObjectKZ::~CObjectKZ() {
  // Must come before the map is deleted, since it walks the map to find the events; the fresh map
  // it leaves is freed next.
  DeleteOwnEvents();
  delete m_pEvents;
  delete m_pChildren;
  QJStrFree(m_pName);
  QJ_MEM_FREE(m_pPhysicsPoints);
}

void CObjectKZ::DeleteOwnEvents() {
  // One event may sit under several keys (collision expansion): delete each once.
  std::vector<CEvent*> owned;
  // Reads the owner of each event held, inherited ones included, so those must still be alive or
  // have been removed with ForgetEventsOwnedBy.
  for (auto& element : *m_pEvents) {
    if (element.value != nullptr && element.value->m_OwnerObject == m_Index) owned.push_back(element.value);
  }
  // std::unique drops only neighbouring duplicates, so equal pointers are brought together first.
  std::sort(owned.begin(), owned.end());
  owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
  for (CEvent* event : owned) delete event;
  delete m_pEvents;
  m_pEvents = new EventMap();
}

void CObjectKZ::ResetScalars() {
  m_pParent = nullptr;
  m_UsesPhysics = false;
  m_IsSensor = false;
  m_Awake = true;
  m_Kinematic = false;
  m_Shape = OBJECT_SHAPE_CIRCLE;
  m_Group = 0;
  m_Density = m_Restitution = m_LinearDamping = m_AngularDamping = m_Friction = 0.0f;
  m_PointCount = 0;
  QJ_MEM_FREE(m_pPhysicsPoints);
  m_pPhysicsPoints = nullptr;
  // This also clears OBJECT_COLLISIONS_EXPANDED, so a reused object can be expanded again.
  m_Flags = OBJECT_DEFAULT_FLAGS;
  m_SpriteIndex = -1;
  m_Depth = 0;
  m_ParentIndex = -1;
  m_MaskIndex = -1;
}

void CObjectKZ::Clear() {
  Object_ForgetNameIndex();
  QJStrFree(m_pName);
  m_pName = nullptr;
  m_Instances.Clear();
  m_AllInstances.Clear();
  DeleteOwnEvents();
  ResetScalars();
}

void CObjectKZ::SetName(const char* name) {
  Object_ForgetNameIndex();
  QJStrFree(m_pName);
  m_pName = (name != nullptr && name[0] != '\0') ? QJStrDup(name) : nullptr;
}

void CObjectKZ::SetNameRef(char* name) {
  Object_ForgetNameIndex();
  QJStrFree(m_pName);
  m_pName = name;
}

CEvent* CObjectKZ::GetEventRecursive(int type, int subtype) const {
  CEvent* const* found = m_pEvents->Find(EventKey(type, subtype));
  return found != nullptr ? *found : nullptr;
}

// An inherited event sits in the same map, and only its owner index tells it apart; for one of
// those the answer is null.
CEvent* CObjectKZ::GetEventDirect(int type, int subtype) const {
  CEvent* event = GetEventRecursive(type, subtype);
  return event != nullptr && event->m_OwnerObject == m_Index ? event : nullptr;
}

bool CObjectKZ::HasEventRecursive(int type, int subtype) const {
  if (type < 0 || type > MAX_EVENT_TYPE) {
    QJAssertFailed("((etype < 0) || (etype > MAX_EVENT_TYPE)) == false", __FILE__, __LINE__);
    return false;
  }
  return m_pEvents->Contains(EventKey(type, subtype));
}

// Follows parent indices, not m_pParent, and starts at the parent, so an object does not descend
// from itself. With 5 under 3 under 1, object 5 descends from 3 and 1 but not from 5.
bool CObjectKZ::IsDecendentOf(int index) const {
  // Bounded by the table size so that damaged parent indices cannot loop.
  int steps = Object_TableCount() + 1;
  for (int parent = m_ParentIndex; parent >= 0 && steps-- > 0;) {
    if (parent == index) return true;
    CObjectKZ* ancestor = Object_Data(parent);
    if (ancestor == nullptr) return false;
    parent = ancestor->m_ParentIndex;
  }
  return false;
}

// With B under A, an instance of B enters B's two lists and A's m_AllInstances, but not A's
// m_Instances.
void CObjectKZ::AddInstance(CInstance* instance) {
  m_Instances.Append(instance);
  for (CObjectKZ* object = this; object != nullptr; object = object->m_pParent)
    object->m_AllInstances.Append(instance);
}

// The m_pParent chain must be the one AddInstance walked, or an ancestor keeps the instance
// listed.
void CObjectKZ::RemoveInstance(CInstance* instance) {
  m_Instances.Remove(instance);
  for (CObjectKZ* object = this; object != nullptr; object = object->m_pParent)
    object->m_AllInstances.Remove(instance);
}

// Only this object's lists are emptied; the ancestors' m_AllInstances keep their entries.
void CObjectKZ::ClearInstanceInfo() {
  m_Instances.Clear();
  m_AllInstances.Clear();
}

void CObjectKZ::InsertOwnEvent(uint64_t key, CEvent* event) {
  CEvent* const* old = m_pEvents->Find(key);
  // The pointer is copied out before the insert, which may overwrite or move the slot that old
  // points to.
  CEvent* replaced = old != nullptr ? *old : nullptr;
  m_pEvents->Insert(key, event);
  if (replaced == nullptr || replaced == event || replaced->m_OwnerObject != m_Index) return;
  // Collision expansion can put one event under several keys, so it is deleted only when its last
  // key is gone.
  for (auto& element : *m_pEvents) {
    if (element.value == replaced) return;
  }
  delete replaced;
}

void CObjectKZ::ForgetEventsOwnedBy(int owner) {
  std::vector<uint64_t> keys;
  // Keys are gathered first, since deleting during the walk would change the map being iterated.
  for (auto& element : *m_pEvents) {
    if (element.value != nullptr && element.value->m_OwnerObject == owner) keys.push_back(element.key);
  }
  for (uint64_t key : keys) m_pEvents->Delete(key);
}

void CObjectKZ::ClearParentEvents() {
  std::vector<uint64_t> keys;
  for (auto& element : *m_pEvents) {
    // Entries with a null event go as well; own events stay, including those widened to further
    // keys.
    if (element.value == nullptr || element.value->m_OwnerObject != m_Index) keys.push_back(element.key);
  }
  for (uint64_t key : keys) m_pEvents->Delete(key);
}

void CObjectKZ::CopyParentEvents() {
  int steps = Object_TableCount() + 1;
  for (CObjectKZ* ancestor = m_pParent; ancestor != nullptr && ancestor != this && steps-- > 0;
       ancestor = ancestor->m_pParent) {
    for (auto& element : *ancestor->m_pEvents) {
      // The nearest ancestor comes first and a filled key is kept, so a parent's event wins over a
      // grandparent's. Only the pointer is shared; the ancestor remains the owner.
      if (!m_pEvents->Contains(element.key)) m_pEvents->Insert(element.key, element.value);
    }
  }
}

void CObjectKZ::AddEventForChildrenRecursively(CEvent* event, CObjectKZ* other, int type) {
  // An explicit stack: a long chain of descendants must not exhaust the call stack.
  std::vector<CObjectKZ*> pending{other};
  while (!pending.empty()) {
    CObjectKZ* object = pending.back();
    pending.pop_back();
    // Children in bucket order; pushed in reverse so they are visited in order.
    std::vector<CObjectKZ*> children;
    for (auto& element : *object->m_pChildren) children.push_back(element.value);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      const uint64_t key = EventKey(type, (*child)->m_Index);
      // A filled key also ends the descent. Take 7 under 5 under 2, with events against 2 and 5:
      // widening the one for 2 stops at 5, and 7 gets the event for 5, the nearer one.
      if (m_pEvents->Contains(key)) continue;
      m_pEvents->Insert(key, event);
      pending.push_back(*child);
    }
  }
}

void CObjectKZ::ExpandCollisionEvents() {
  // Ancestors first, root down, without recursion.
  std::vector<CObjectKZ*> chain;
  int steps = Object_TableCount() + 1;
  for (CObjectKZ* object = this;
       object != nullptr && (object->m_Flags & OBJECT_COLLISIONS_EXPANDED) == 0 && steps-- > 0;
       object = object->m_pParent) {
    chain.push_back(object);
  }
  // A parent is finished before its child, because the child copies from the parent's already
  // widened map.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    CObjectKZ* object = *it;
    if ((object->m_Flags & OBJECT_COLLISIONS_EXPANDED) != 0) continue;
    struct Pair {
      CEvent* event;
      CObjectKZ* other;
    };
    // Collected first because the widening inserts into the very map being walked.
    std::vector<Pair> pairs;
    for (auto& element : *object->m_pEvents) {
      if (EventKeyType(element.key) != EVENT_COLLISION) continue;
      CObjectKZ* other = Object_Data(EventKeySubtype(element.key));
      if (other != nullptr && other->m_pChildren->GetCount() > 0) pairs.push_back({element.value, other});
    }
    // Runs before the parent's entries are copied, so a key filled here is kept over the parent's
    // event for it.
    for (const Pair& pair : pairs)
      object->AddEventForChildrenRecursively(pair.event, pair.other, EVENT_COLLISION);
    if (object->m_pParent != nullptr) {
      std::vector<std::pair<uint64_t, CEvent*>> inherited;
      for (auto& element : *object->m_pParent->m_pEvents) {
        if (EventKeyType(element.key) != EVENT_COLLISION) continue;
        if (!Object_Exists(EventKeySubtype(element.key))) continue;
        if (!object->m_pEvents->Contains(element.key)) inherited.emplace_back(element.key, element.value);
      }
      for (const auto& entry : inherited) object->m_pEvents->Insert(entry.first, entry.second);
    }
    object->m_Flags |= OBJECT_COLLISIONS_EXPANDED;
  }
}

void CObjectKZ::SetInCollisionRecursive() {
  std::vector<CObjectKZ*> pending{this};
  while (!pending.empty()) {
    CObjectKZ* object = pending.back();
    pending.pop_back();
    // Either bit already makes TakesPartInCollisions true, so the walk stops at such an object and
    // does not go on to its children from there. The mark also keeps a loop of children from
    // running forever.
    if ((object->m_Flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION)) != 0) continue;
    object->m_Flags |= OBJECT_IN_COLLISION;
    for (auto& element : *object->m_pChildren) pending.push_back(element.value);
  }
}
