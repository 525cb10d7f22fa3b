/*
 * Creates instances, links them to their objects and to the id map, and takes them apart again.
 * SetObjectIndex joins an object at once, while ChangeObjectIndex queues the change and leaves the
 * object lists alone until RelinkObjectTypes runs. The constructor does not enter the id map;
 * SetID does that when asked to. LeaveEverything undoes the links, both on destruction and when
 * construction fails. The pending arrays at the end hold an instance at most once, using a
 * position stored in the instance.
 */
#include "Files/Instance/Instance.h"

#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/SlotTable.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/PhysicsHooks.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectHash.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Variable/VariableNames.h"

int64_t CInstance::ms_CurrentCreateCounter = 0;
int32_t CInstance::ms_markedCount = 0;
int32_t CInstance::ms_provisionallyDeadCount = 0;
QJObjectBase* g_pInstancePrototype = nullptr;

namespace {
// Rooms of many thousands of instances look ids up all the time: the map
// grows rather than walk ever longer chains.
Hash<CInstance>& IdMap() {
  // Made on first use and never deleted, so an instance destroyed late during exit still finds a
  // map to leave.
  static Hash<CInstance>* map = new Hash<CInstance>(512, true);
  return *map;
}
}  // namespace

CInstance::CInstance(float x, float y, int id, int objectIndex, bool addToObject)
    : QJObjectBase(g_nInstanceVariables, VALUE_UNSET),
      i_id(id),
      i_createcounter(ms_CurrentCreateCounter),
      i_objindex(objectIndex) {
  m_kind = OBJECT_KIND_INSTANCE;
  // The static makes this run once, when the first instance is constructed.
  static const bool worldInstalled = (Instance_InstallWorld(), true);
  (void)worldInstalled;
  TakeSlot();
  for (int32_t& timer : i_timer) timer = -1;
  m_CollisionTestNode.MakeFree();
  m_CollisionDirtyNode.MakeFree();
  m_HandledNode.MakeFree();
  // Set before SetObjectIndex, which already shows this instance to the collision trees, and again
  // after it, so the given position stands whatever happened in between.
  i_x = i_xstart = i_xprevious = x;
  i_y = i_ystart = i_yprevious = y;
  try {
    SetObjectIndex(objectIndex, addToObject);
    i_x = i_xstart = i_xprevious = x;
    i_y = i_ystart = i_yprevious = y;
    i_id = id;
    if (g_pInstancePrototype == nullptr) {
      g_pInstancePrototype = Code_CreateStatic();
      g_pInstancePrototype->m_class = "[[Instance]]";
    }
    m_pPrototype = g_pInstancePrototype;
  } catch (...) {
    // A constructor that throws does not get its destructor run, so the links made so far are
    // undone here; otherwise the object's list could keep a pointer to freed memory.
    LeaveEverything();
    throw;
  }
}

// An instance that outgrows the largest pool block costs a system allocation
// (and its lock) on every create and destroy.
static_assert(sizeof(CInstance) <= 512, "keep rarely used instance parts in InstanceAttachments");

void* CInstance::operator new(size_t size) { return QJ_MEM_ALLOC(size); }

void CInstance::operator delete(void* block) { QJ_MEM_FREE(block); }

CInstance* CInstance::Alloc(float x, float y, int id, int objectIndex, bool addToObject) {
  return new CInstance(x, y, id, objectIndex, addToObject);
}

void CInstance::LeaveEverything() {
  RemoveFromActiveLists(this);
  DestroyPhysicsBody(Run_Room);
  Instance_CollisionTrees()->Remove(this);
  if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
  // With an object change pending the instance still sits in the old
  // object's lists; leaving it there would leave a dangling entry.
  if (m_pOldObject != nullptr && m_pOldObject != m_pObject) m_pOldObject->RemoveInstance(this);
  DropSkeletons();
  IdMap().Remove(i_id, this);
  if (m_slot != -1) {
    g_slotObjects.releaseSlot(m_slot);
    // Marks the slot as given back, so a second call does not release it twice.
    m_slot = -1;
  }
}

CInstance::~CInstance() {
  LeaveEverything();
  delete m_pPathInfo;
  m_pPathInfo = nullptr;
  DropSkeletons();
  delete m_pAttachments;
  m_pAttachments = nullptr;
  // Forgotten, not deleted: Mark4GC hands the sequence to the collector as a reference.
  m_pSequenceInstance = nullptr;
}

bool CInstance::Mark4GC(uint32_t* bitmap, int slotCount) {
  const bool marked = QJObjectBase::Mark4GC(bitmap, slotCount);
  // The sequence that drives this instance lives as long as the instance.
  if (marked && m_pSequenceInstance != nullptr) AddGCRefObj(m_pSequenceInstance, false, this);
  return marked;
}

// Leaves the lists and trees ahead of destruction. The id map entry and the slot are not given up
// here; the destructor does that through LeaveEverything.
void CInstance::PreFree() {
  RemoveFromActiveLists(this);
  DestroyPhysicsBody(Run_Room);
  Instance_CollisionTrees()->Remove(this);
  if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
  DropSkeletons();
  QJObjectBase::PreFree();
}

void CInstance::Free(bool keepMap) {
  // The variables go first, while the object still exists. After the delete the caller must not
  // touch the instance.
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void CInstance::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

InstanceAttachments& CInstance::Attach() {
  // Made on first request, so an instance without such parts carries just the pointer.
  if (m_pAttachments == nullptr) m_pAttachments = new InstanceAttachments;
  return *m_pAttachments;
}

void CInstance::DropSkeletons() {
  if (m_pAttachments == nullptr) return;
  delete m_pAttachments->skeletonAnimation;
  // Nulled because teardown comes through here more than once, and a second delete must find
  // nothing.
  m_pAttachments->skeletonAnimation = nullptr;
  delete m_pAttachments->maskSkeleton;
  m_pAttachments->maskSkeleton = nullptr;
}

void CInstance::MarkBoxDirty() {
  // The flag is set before the trees are told, so they already see the box as out of date.
  i_flags |= INSTANCE_BBOX_DIRTY;
  Instance_CollisionTrees()->MarkDirty(this);
}

// ---- object membership ----

void CInstance::ApplyObjectFlags(CObjectKZ* object) {
  if (object->IsSolid()) {
    i_flags |= INSTANCE_SOLID;
    MarkBoxDirty();
  } else {
    i_flags &= ~INSTANCE_SOLID;
    Instance_CollisionTrees()->StoppedBeingSolid(this);
  }
  if (object->IsVisible())
    i_flags |= INSTANCE_VISIBLE;
  else
    i_flags &= ~INSTANCE_VISIBLE;
  if (object->IsPersistent())
    i_flags |= INSTANCE_PERSISTENT;
  else
    i_flags &= ~INSTANCE_PERSISTENT;
  SetSpriteIndex(object->m_SpriteIndex);
}

void CInstance::SetObjectIndex(int index, bool addToObject) {
  i_objindex = index;
  if (m_pObject != nullptr) {
    m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
  }
  // Only the stored index becomes 0; the lookup below still gets -1.
  if (index == -1) i_objindex = 0;
  CObjectKZ* object = Object_Data(index);
  if (object == nullptr) return;
  m_pObject = object;
  // Without addToObject the instance knows its object but is not in the object's list;
  // RelinkObjectTypes can add it later.
  if (addToObject) object->AddInstance(this);
  i_maskindex = object->m_MaskIndex;
  i_depth = static_cast<float>(object->m_Depth);
  ApplyObjectFlags(object);
  if (object->IsManaged())
    i_flags |= INSTANCE_MANAGED;
  else
    i_flags &= ~INSTANCE_MANAGED;
  MarkBoxDirty();
}

void CInstance::ChangeObjectIndex(int index) {
  g_InstanceChangeArray.AppendOnce(this);
  i_objindex = index;
  i_flags |= INSTANCE_OBJECT_CHANGED;
  // Keeps the object whose lists still hold the instance. After changes from A to B to C before a
  // relink, this is still A, so RelinkObjectTypes removes it from A and adds it to C.
  if (m_pOldObject == nullptr) m_pOldObject = m_pObject;
  CObjectKZ* object = Object_Data(index);
  m_pObject = object;
  // With an unknown index the change stays queued and m_pObject is null; the relink then just
  // takes the instance out of its old object.
  if (object == nullptr) return;
  i_maskindex = object->m_MaskIndex;
  ApplyObjectFlags(object);
  // The old body goes before a new one is made, and an object without physics leaves the instance
  // with none.
  DestroyPhysicsBody(Run_Room);
  if (object->m_UsesPhysics) CreatePhysicsBody(Run_Room);
  MarkBoxDirty();
}

void CInstance::RelinkObjectTypes() {
  // Removal comes before adding, so a change back to the same object ends with the instance in its
  // list.
  if (m_pOldObject != nullptr) {
    m_pOldObject->RemoveInstance(this);
    m_pOldObject = nullptr;
  }
  if (m_pObject != nullptr) m_pObject->AddInstance(this);
}

// m_pObject and the id map are left alone, so the instance can still be found by its id.
void CInstance::DisconnectFromLists() {
  RemoveFromActiveLists(this);
  Instance_CollisionTrees()->Remove(this);
  if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
}

// ---- id map ----

void CInstance::SetID(int id, bool updateMap) {
  // Changes just the field; an entry under the old id stays in the map.
  if (!updateMap) {
    i_id = id;
    return;
  }
  // Must come before i_id changes, since the entry is filed under the old id.
  IdMap().Remove(i_id, this);
  i_id = id;
  IdMap().Insert(id, this);
}

void CInstance::LeaveIdMap() { IdMap().Remove(i_id, this); }

CInstance* CInstance::Find(int id) { return id < 0 ? nullptr : IdMap().Find(id); }

int Instance_MapCount() { return IdMap().count(); }

void FINALIZE_Instance_Class() {
  std::vector<CInstance*> all;
  // Collected first because each destructor removes its instance from the map, which would change
  // the map while it is being walked.
  IdMap().ForEach([&](int, CInstance* instance) { all.push_back(instance); });
  IdMap().Clear();
  for (CInstance* instance : all) instance->Free(false);
}

// ---- pending arrays ----

InstancePendingArray g_InstanceChangeArray(kPendingChangeSlot);
// Each array has its own place in m_pendingIndex, so an instance can wait in all three at once.
InstancePendingArray g_InstanceActivateDeactive(kPendingActivationSlot);
InstancePendingArray g_InstanceChangeDepth(kPendingDepthSlot);
bool g_ActiveListDirty = false;
bool g_DeactiveListDirty = false;

bool InstancePendingArray::Contains(const CInstance* instance) const {
  const int at = instance->m_pendingIndex[slot];
  // The stored position may be stale, as Clear does not reset it, so the entry there must also be
  // this instance. This takes one comparison instead of a search.
  return at >= 0 && at < count && items[at] == instance;
}

void InstancePendingArray::AppendOnce(CInstance* instance) {
  if (Contains(instance)) return;
  if (count == capacity) {
    // The capacity goes 32, 64, 128 and so on.
    const int grown = capacity == 0 ? 32 : capacity * 2;
    items = static_cast<CInstance**>(QJ_MEM_REALLOC(items, sizeof(CInstance*) * static_cast<size_t>(grown)));
    capacity = grown;
  }
  instance->m_pendingIndex[slot] = count;
  items[count++] = instance;
}

// Keeps the order of the rest: with-iteration walks the array in order.
void InstancePendingArray::Remove(CInstance* instance) {
  if (!Contains(instance)) return;
  // Later entries move down by one and learn their new position: removing B from A, B, C, D puts C
  // at 1 and D at 2. Without the update Contains would miss them.
  for (int j = instance->m_pendingIndex[slot] + 1; j < count; ++j) {
    items[j - 1] = items[j];
    items[j - 1]->m_pendingIndex[slot] = j - 1;
  }
  --count;
  instance->m_pendingIndex[slot] = -1;
}

// Keeps the memory for the next use; the positions left in the instances are caught by Contains.
void InstancePendingArray::Clear() { count = 0; }
