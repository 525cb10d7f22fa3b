// A template's stored instances (the placed-instance records a runtime room
// makes its instances from) and the creation order of placed instances.
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"

namespace {

constexpr int kCreationOrderGrowth = 256;
constexpr uint32_t kWhiteOpaque = 0xFFFFFFFF;
// A code entry position no entry has: an added instance runs no creation
// code (entry 0 is whatever code the game happened to create first).
constexpr int32_t kNoCodeEntry = -1;

// One block: the count, count pointers, then the records they point to.
RoomStorage* AllocateStorage(int64_t count) {
  const size_t bytes =
      sizeof(int64_t) + size_t(count) * (sizeof(RoomStoredInstance*) + sizeof(RoomStoredInstance));
  auto* storage = static_cast<RoomStorage*>(QJ_MEM_ALLOC_ZERO(bytes));
  storage->count = count;
  return storage;
}

RoomStoredInstance* RecordSlot(RoomStorage* storage, int64_t i) {
  auto* records = reinterpret_cast<RoomStoredInstance*>(&storage->records[storage->count]);
  return &records[i];
}

}  // namespace

void CRoom::AddToCreationOrderList(int id, int initialCapacity) {
  if (m_CreationOrder.capacity == 0)
    m_CreationOrder.Reserve(initialCapacity > 0 ? initialCapacity : kCreationOrderGrowth);
  else if (m_CreationOrder.count == m_CreationOrder.capacity)
    m_CreationOrder.Reserve(m_CreationOrder.capacity + kCreationOrderGrowth);
  m_CreationOrder.items[m_CreationOrder.count++] = id;
}

int CRoom::AddInstanceToStorage(float x, float y, int objectIndex) {
  const int64_t oldCount = m_pStorageInstances != nullptr ? m_pStorageInstances->count : 0;
  RoomStorage* storage = AllocateStorage(oldCount + 1);
  for (int64_t i = 0; i < oldCount; ++i) {
    const RoomStoredInstance* old = m_pStorageInstances->records[i];
    if (old == nullptr) continue;
    storage->records[i] = RecordSlot(storage, i);
    *storage->records[i] = *old;
  }
  ClearStorageInstances();
  RoomStoredInstance* record = RecordSlot(storage, oldCount);
  storage->records[oldCount] = record;
  record->x = static_cast<int32_t>(x);
  record->y = static_cast<int32_t>(y);
  record->objectIndex = objectIndex;
  record->id = ++room_maxid;
  record->creationCode = kNoCodeEntry;
  record->xscale = record->yscale = 1.0f;
  record->imageSpeed = 1.0f;
  record->imageIndex = 0;
  record->colour = kWhiteOpaque;
  record->angle = 0.0f;
  record->preCreationCode = kNoCodeEntry;
  m_pStorageInstances = storage;
  if (!g_DoneFirstRoomCreation && Room_IsFirstRoom(this))
    AddToCreationOrderList(record->id, kCreationOrderGrowth);
  return record->id;
}

void CRoom::ClearStorageInstances() {
  if (m_pStorageInstances != nullptr && !MemoryInWad(m_pStorageInstances)) QJ_MEM_FREE(m_pStorageInstances);
  m_pStorageInstances = nullptr;
}
