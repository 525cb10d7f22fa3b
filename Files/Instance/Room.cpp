// The room's construction, reset and destruction, and the globals kept
// beside the rooms.
#include "Files/Instance/Room.h"

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/HandleValidation.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/PhysicsHooks.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"

CRoom* Run_Room = nullptr;
int32_t Current_View = 0;
// No id handed out yet: the first instance takes the first instance id.
int32_t room_maxid = kFirstInstanceId - 1;
bool g_DoneFirstRoomCreation = false;
CInstance** persinst = nullptr;
int32_t persnumb = 0;

namespace {
// Handle validation asks which instance ids were handed out.
int NextFreeInstanceId() { return room_maxid + 1; }
// The initialiser is what registers the source; the comma expression merely supplies a value for
// the constant to hold.
const bool g_maxIdInstalled = (HandleValidation_SetRoomMaxIdSource(NextFreeInstanceId), true);

constexpr int kDebugLineLimit = 1000;
constexpr uint32_t kSkipCleanUpActive =
    INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT | INSTANCE_UI_SPACE;
// INSTANCE_DEACTIVATED is left out of this mask, since testing it on the deactivated list would
// pass over the very instances the walk is for.
constexpr uint32_t kSkipCleanUpDeactive = INSTANCE_MARKED | INSTANCE_PERSISTENT | INSTANCE_UI_SPACE;

// The next link is read before the event runs, because the event may take its instance out of the
// list. The flag is also set first, so code run by the event already sees the instance as cleaned
// up.
void CleanUpEach(CInstanceRoomList& list, uint32_t skip) {
  for (CInstance* instance = list.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if ((instance->i_flags & skip) == 0) {
      instance->i_flags |= INSTANCE_CLEANED_UP;
      Room_PerformEvent(instance, EVENT_CLEANUP, 0);
    }
    instance = next;
  }
}
}  // namespace

void Room_Set_maxid(int32_t id) { room_maxid = id; }

// With no data file loaded the base is null and no pointer counts as inside.
bool MemoryInWad(const void* p) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  return g_pWADBaseAddress != nullptr && at >= g_pWADBaseAddress && at <= g_pWADEndAddress;
}

void RemoveFromActiveLists(CInstance* instance) {
  g_InstanceActivateDeactive.Remove(instance);
  g_InstanceChangeDepth.Remove(instance);
  g_InstanceChangeArray.Remove(instance);
  if (instance->m_pRoomList != nullptr) instance->m_pRoomList->Remove(instance);
}

// ---- ids ----

void RoomIdArray::Free() {
  // Leaves a valid empty array, so freeing twice is harmless and Push can start again from
  // nothing.
  QJ_MEM_FREE(items);
  items = nullptr;
  count = capacity = 0;
}

void RoomIdArray::Reserve(int32_t wanted) {
  if (wanted <= capacity) return;
  items = static_cast<int32_t*>(QJ_MEM_REALLOC(items, sizeof(int32_t) * static_cast<size_t>(wanted)));
  capacity = wanted;
}

// Capacity doubles from 1, so the fifth id grows the array from 4 entries to 8.
void RoomIdArray::Push(int32_t id) {
  if (count == capacity) Reserve(capacity == 0 ? 1 : capacity * 2);
  items[count++] = id;
}

int RoomIdArray::Find(int32_t id) const {
  for (int i = 0; i < count; ++i) {
    if (items[i] == id) return i;
  }
  return -1;
}

// Order is not kept: removing entry 0 of 5, 6, 7 leaves 7, 6. The index must be a valid one, as it
// is not checked.
void RoomIdArray::RemoveAt(int i) { items[i] = items[--count]; }

// ---- views ----

void CViewKZ::Clear() {
  // Held aside because the assignment below overwrites every field.
  const int32_t surface = surfaceId;
  *this = CViewKZ();
  surfaceId = surface;
}

// ---- construction, reset, destruction ----

CRoom::CRoom() { Clear(); }

// The caption, code text and record pointers are dropped here, not freed, so a room that owns them
// must release them before calling this, as the destructor does.
void CRoom::Clear() {
  m_pStorageInstances = nullptr;
  m_pRoomRecord = nullptr;
  m_pCaption = nullptr;
  m_pCreationCodeText = nullptr;
  m_physicsWorld = false;
  m_speed = kRoomDefaultSpeed;
  m_width = kRoomDefaultWidth;
  m_height = kRoomDefaultHeight;
  m_persistent = m_enableViews = m_clearViewportBackground = m_clearDisplayBuffer = false;
  for (CViewKZ& view : m_Views) view.Clear();
  ClearInstances();
  ClearDeactiveInstances();
  m_CreationOrder.Free();
  Room_LayerManager()->CleanRoomLayers(this);
  m_LayerLookup.Reset();
  m_ElementLookup.Reset();
  m_InstanceElementLookup.Reset();
  m_pLastElement = nullptr;
  // Resetting the count keeps the allocation for later ids, whereas m_CreationOrder above gives
  // its memory back.
  m_SequenceInstances.count = 0;
  Instance_CollisionTrees()->RoomCleared();
}

// The dying room is made current first, so that clean-up events and the removals after them see it
// as Run_Room.
CRoom::~CRoom() {
  CRoom* const previous = Run_Room;
  Run_Room = this;
  CleanUpEach(m_Active, kSkipCleanUpActive);
  CleanUpEach(m_Deactive, kSkipCleanUpDeactive);
  for (int i = 0; i < persnumb; ++i) {
    if (persinst[i] != nullptr) RemovePersistentInstance(persinst[i], true);
  }
  // A room sharing its template's record skips this block. For an owner, the stored instances must
  // go before Clear drops the pointer to them, and a record lying inside the data file is not a
  // heap block of its own, so it is not freed.
  if (m_ownsRecord) {
    ClearStorageInstances();
    if (m_pRoomRecord != nullptr && !MemoryInWad(m_pRoomRecord))
      QJ_MEM_FREE(const_cast<uint8_t*>(m_pRoomRecord));
    m_pRoomRecord = nullptr;
  }
  // These frees have to come before Clear, which nulls the caption and code text pointers and
  // would leak both.
  QJ_MEM_FREE(m_pCaption);
  QJ_MEM_FREE(m_pName);
  QJ_MEM_FREE(m_pCreationCodeText);
  Clear();
  // The world goes after Clear has emptied the instance lists, since the instances' bodies live in
  // it. Clear leaves this pointer alone, so it is still valid here.
  if (m_pPhysicsWorld != nullptr && Instance_PhysicsHooks().deleteWorld != nullptr)
    Instance_PhysicsHooks().deleteWorld(m_pPhysicsWorld);
  m_pPhysicsWorld = nullptr;
  // A room destroyed while current leaves no room current rather than a
  // pointer to freed memory.
  Run_Room = previous == this ? nullptr : previous;
}

void CRoom::Debug() {
  dbg_csol->Output("Dump active list\n");
  int lines = 0;
  for (CInstance* instance = m_Active.first(); instance != nullptr && lines < kDebugLineLimit;
       instance = instance->m_pRoomNext, ++lines) {
    const char* name = instance->m_pObject != nullptr ? instance->m_pObject->GetName() : nullptr;
    dbg_csol->Output("0x%p\t%f\t%s\n", static_cast<void*>(instance), double(instance->i_depth),
                     name != nullptr ? name : "<undefined>");
  }
}

// ---- sequences and effects ----

void CRoom::UpdateLayers() { Room_LayerManager()->UpdateLayers(this); }

// Duplicates are kept, unlike in AddEffectLayerID: an id added twice needs two removals.
void CRoom::AddSeqInstance(int id) { m_SequenceInstances.Push(id); }

void CRoom::RemoveSeqInstance(int id) {
  const int at = m_SequenceInstances.Find(id);
  if (at >= 0) m_SequenceInstances.RemoveAt(at);
}

void CRoom::AddEffectLayerID(int id) {
  if (m_EffectLayerIds.Find(id) < 0) m_EffectLayerIds.Push(id);
}

void CRoom::RemoveEffectLayerID(int id) {
  const int at = m_EffectLayerIds.Find(id);
  if (at >= 0) m_EffectLayerIds.RemoveAt(at);
}

// The memory stays for the next Push; the array's destructor frees it.
void CRoom::ClearEffectLayerIDs() { m_EffectLayerIds.count = 0; }
