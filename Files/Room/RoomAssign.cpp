// Copying rooms: a template copied into another template (room_duplicate,
// room_assign) or into the runtime room that plays it, which also makes the
// live instances of its stored-instance records; and the private empty record
// of a room made at run time.
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomSeams.h"

namespace {

// The private record: the room record's form, zero but for the speed and
// the two list fields, whose offsets (from the record itself) name count
// words of 0 inside it.
constexpr size_t kPrivateRecordBytes = 108;
// Assign reads this offset and the instance list's from a source's record too, so both must match
// the room record's real form and not just the private one.
constexpr size_t kPrivateSpeed = 0x10;
constexpr size_t kPrivateInstanceList = 0x30;
constexpr size_t kPrivateTileList = 0x34;
// Offset 92 in a 108-byte block; the word there is zero from the allocation, so the list reads as
// empty.
constexpr uint32_t kPrivateInstanceListAt = 0x5C;
// Offset 100, the last full word but one, and zero for the same reason.
constexpr uint32_t kPrivateTileListAt = 0x64;
constexpr int kAssignCreationOrderGrowth = 256;

// The caller owns the block; AssignReleaseOwned frees it.
uint8_t* AssignPrivateRecord(int32_t speed) {
  auto* record = static_cast<uint8_t*>(QJ_MEM_ALLOC_ZERO(kPrivateRecordBytes));
  WriteU32LE(record + kPrivateSpeed, uint32_t(speed));
  WriteU32LE(record + kPrivateInstanceList, kPrivateInstanceListAt);
  WriteU32LE(record + kPrivateTileList, kPrivateTileListAt);
  return record;
}

// One block: the count, the pointers, then copies of the records.
RoomStorage* AssignCopyStorage(const RoomStorage* source) {
  // A missing or empty source gives null, so callers need to test only the pointer.
  const int64_t count = source != nullptr ? source->count : 0;
  if (count <= 0) return nullptr;
  // For three records the block holds the 8-byte count, three pointers and three records. One free
  // releases them all, so no record may be freed alone.
  auto* copy = static_cast<RoomStorage*>(QJ_MEM_ALLOC_ZERO(
      sizeof(int64_t) + size_t(count) * (sizeof(RoomStoredInstance*) + sizeof(RoomStoredInstance))));
  copy->count = count;
  // The copies begin right behind the last pointer.
  auto* records = reinterpret_cast<RoomStoredInstance*>(&copy->records[count]);
  for (int64_t i = 0; i < count; ++i) {
    // A gap in the source stays a null pointer at the same index, thanks to the zeroed block;
    // users of the list have to skip it.
    if (source->records[i] == nullptr) continue;
    records[i] = *source->records[i];
    // Points into this block, so the copy does not depend on the source's storage.
    copy->records[i] = &records[i];
  }
  return copy;
}

// A room that does not own its record only borrows it from its source, so nothing is freed for it.
void AssignReleaseOwned(CRoom* room) {
  if (!room->m_ownsRecord) return;
  room->ClearStorageInstances();
  // A record inside the data file was never allocated on its own and must not be freed.
  if (room->m_pRoomRecord != nullptr && !MemoryInWad(room->m_pRoomRecord))
    QJ_MEM_FREE(const_cast<uint8_t*>(room->m_pRoomRecord));
  room->m_pRoomRecord = room->m_pRecordBase = nullptr;
}

char* AssignCopyText(const char* text) { return text != nullptr ? qj_strdup(text) : nullptr; }

// Tells whether a persistent instance carried between rooms already uses this id.
bool AssignIsCarried(int id) {
  for (int i = 0; i < persnumb; ++i) {
    if (persinst[i] != nullptr && persinst[i]->i_id == id) return true;
  }
  return false;
}

}  // namespace

// Any record the room already owns is released first, so calling this again does not leak one.
void CRoom::CreateWADStorage() {
  AssignReleaseOwned(this);
  uint8_t* record = AssignPrivateRecord(kRoomDefaultSpeed);
  m_pRoomRecord = m_pRecordBase = record;
  m_pStorageInstances = nullptr;
  // Freed with the room.
  m_ownsRecord = true;
}

// Fields and views are copied first, then the layers, then the record and its storage, and last
// the live instances, which need both the layers and the storage to be in place.
void CRoom::Assign(CRoom* source, bool clearFirst, bool makeInstances) {
  if (clearFirst) {
    AssignReleaseOwned(this);
    Clear();
  }
  // With clearFirst set and no source, the room simply ends up empty.
  if (source == nullptr) return;
  QJ_MEM_FREE(m_pCaption);
  m_pCaption = AssignCopyText(source->m_pCaption);
  m_width = source->m_width;
  m_height = source->m_height;
  m_speed = source->m_speed;
  m_persistent = source->m_persistent;
  QJ_MEM_FREE(m_pCreationCodeText);
  m_pCreationCodeText = AssignCopyText(source->m_pCreationCodeText);
  // The compiled code is shared with the source, while the text above is duplicated because each
  // room frees its own.
  m_pCreationCode = source->m_pCreationCode;
  m_physicsWorld = source->m_physicsWorld;
  m_physicsGravityX = source->m_physicsGravityX;
  m_physicsGravityY = source->m_physicsGravityY;
  m_physicsPixToMeters = source->m_physicsPixToMeters;
  m_enableViews = source->m_enableViews;
  m_clearViewportBackground = source->m_clearViewportBackground;
  m_clearDisplayBuffer = source->m_clearDisplayBuffer;
  for (int i = 0; i < kRoomViewCount; ++i) {
    const CViewKZ& from = source->m_Views[i];
    CViewKZ& to = m_Views[i];
    // The surface belongs to this room's view, so its id is saved across the struct copy.
    const int32_t surface = to.surfaceId;
    to = from;
    to.surfaceId = surface;
    // Each view gets a camera of its own, so moving it in one room leaves the other alone. Without
    // a source camera, or when cloning fails, the id becomes -1.
    CCamera* clone = from.cameraID != -1 ? g_CM.CloneCamera(from.cameraID) : nullptr;
    to.cameraID = clone != nullptr ? clone->GetID() : -1;
  }
  if (source->m_pPhysicsWorld != nullptr && Room_Seams().copyPhysicsWorld != nullptr)
    m_pPhysicsWorld = Room_Seams().copyPhysicsWorld(source->m_pPhysicsWorld);
  CLayerManager::DuplicateRoomLayers(this, source);

  // A borrowing room points straight at the source's record and storage, so the source must
  // outlive it. An owning room gets a private record and a copy of the storage.
  if (!m_ownsRecord) {
    m_pRoomRecord = source->m_pRoomRecord;
    m_pRecordBase = source->m_pRecordBase;
    m_pStorageInstances = source->m_pStorageInstances;
  } else {
    AssignReleaseOwned(this);
    // An offset of zero means no instance list. A private record passes this test although its
    // list is empty; AssignCopyStorage then returns null for missing or empty storage.
    const bool hasInstances =
        source->m_pRoomRecord != nullptr && ReadU32LE(source->m_pRoomRecord + kPrivateInstanceList) != 0;
    const int32_t speed = source->m_pRoomRecord != nullptr
                              ? int32_t(ReadU32LE(source->m_pRoomRecord + kPrivateSpeed))
                              : kRoomDefaultSpeed;
    uint8_t* record = AssignPrivateRecord(speed);
    m_pRoomRecord = m_pRecordBase = record;
    m_pStorageInstances = hasInstances ? AssignCopyStorage(source->m_pStorageInstances) : nullptr;
  }

  // Until the first room has been made, the order is taken over whole from the source. Afterwards
  // each new instance adds itself in the loop below, so no id is entered by both ways.
  if (!g_DoneFirstRoomCreation) {
    for (int i = 0; i < source->m_CreationOrder.count; ++i)
      AddToCreationOrderList(source->m_CreationOrder.items[i], source->m_CreationOrder.count);
  }

  const RoomStorage* storage = m_pStorageInstances;
  if (makeInstances && m_pRoomRecord != nullptr && storage != nullptr && storage->count >= 1) {
    for (int64_t i = 0; i < storage->count; ++i) {
      const RoomStoredInstance* stored = storage->records[i];
      // A carried instance is already live under this id; making it again would put two instances
      // under one id.
      if (stored == nullptr || stored->objectIndex < 0 || AssignIsCarried(stored->id)) continue;
      CInstance* instance =
          CInstance::Alloc(float(stored->x), float(stored->y), stored->id, stored->objectIndex, true);
      instance->m_pCode1 = Code_GetEntry(stored->creationCode);
      instance->m_pCode2 = Code_GetEntry(stored->preCreationCode);
      instance->SetImageScaleX(stored->xscale);
      instance->SetImageScaleY(stored->yscale);
      instance->i_imagespeed = stored->imageSpeed;
      instance->i_imageindex = float(stored->imageIndex);
      // The low 24 bits are the blend colour and the top 8 the alpha: 0x80FFFFFF gives blend
      // 0xFFFFFF and alpha 128 / 255, about 0.502.
      instance->i_imageblend = stored->colour & 0xFFFFFF;
      instance->i_imagealpha = float(stored->colour >> 24) / 255.0f;
      const bool plain = stored->xscale == 1.0f && stored->yscale == 1.0f &&
                         instance->i_imageblend == 0xFFFFFF && instance->i_imageangle == 0.0f &&
                         instance->i_imagealpha == 1.0f;
      if (plain)
        instance->i_flags |= INSTANCE_DEFAULT_TRANSFORM;
      else
        instance->i_flags &= ~INSTANCE_DEFAULT_TRANSFORM;
      instance->SetImageAngle(stored->angle);
      Current_Object = stored->objectIndex;
      instance->CreatePhysicsBody(this);
      // The layer is found through the instance elements copied by DuplicateRoomLayers, which is
      // why that call has to come earlier.
      CLayer* layer =
          CLayerManager::GetLayerFromID(this, CLayerManager::GetLayerIDForInstance(this, instance->i_id));
      // Done before AddInstance, so an instance with a recorded layer is already on it and is not
      // placed by depth.
      if (layer != nullptr) CLayerManager::AddInstanceToLayer(this, layer, instance, 0);
      // Collector root, active list, id map, collision tree (and a layer by
      // depth for an instance no layer recorded).
      AddInstance(instance);
      if (g_DoneFirstRoomCreation)
        AddToCreationOrderList(instance->i_id,
                               storage->count > 0 ? int(storage->count) : kAssignCreationOrderGrowth);
    }
  }
  g_DoneFirstRoomCreation = true;
}
