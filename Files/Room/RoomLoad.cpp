// A room template from its record in the game data file: the record's own
// fields, its views (each with a camera), its stored instances (whose code
// indices become code-table entries, written back into the records), its
// creation order and its layers. Every list and text is checked against the
// file first.
#include <cstdint>
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomSeams.h"
#include "Files/Script/CodeBinding.h"

namespace {

// Byte offsets of the room record's fields.
enum : size_t {
  kRecName = 0x00,
  kRecCaption = 0x04,
  kRecWidth = 0x08,
  kRecHeight = 0x0C,
  kRecSpeed = 0x10,
  kRecPersistent = 0x14,
  kRecCreationCode = 0x20,
  kRecFlags = 0x24,
  kRecBackgrounds = 0x28,
  kRecViews = 0x2C,
  kRecInstances = 0x30,
  kRecTiles = 0x34,
  kRecCreationOrder = 0x38,
  kRecPhysics = 0x3C,
  kRecGravityX = 0x50,
  kRecGravityY = 0x54,
  kRecPixToMeters = 0x58,
  kRecLayers = 0x5C,
  kRecSequences = 0x60,
};
constexpr uint32_t kFlagViewsEnabled = 0x1;
constexpr uint32_t kFlagClearViewports = 0x2;
constexpr uint32_t kFlagKeepDisplay = 0x4;
constexpr uint32_t kLevelLayers = 0x20000;
constexpr uint32_t kLevelSequences = 0x30000;
constexpr uint32_t kLevelCreationOrder = 0x40000;
constexpr int kPhysicsVersion = 6;
constexpr size_t kStoredInstanceBytes = sizeof(RoomStoredInstance);
constexpr size_t kViewBytes = sizeof(QJRoomView);

uint32_t LoadWord(const uint8_t* record, size_t at) { return ReadU32LE(record + at); }
float LoadFloat(const uint8_t* record, size_t at) {
  float value;
  std::memcpy(&value, record + at, sizeof value);
  return value;
}

// Gravity is kept as whole numbers: truncated towards zero, with values
// beyond the integer range held at its ends and NaN read as 0.
int32_t LoadTruncated(float value) {
  if (value != value) return 0;
  if (value <= float(INT32_MIN)) return INT32_MIN;
  if (value >= float(INT32_MAX)) return INT32_MAX;
  return int32_t(value);
}

// The record's bytes this file version and flags word make the loader read.
size_t LoadRecordSize(uint32_t flags) {
  size_t size = kRecCreationOrder;
  if (flags >= kLevelCreationOrder) size = kRecPhysics;
  if (g_wadVersion >= kPhysicsVersion) size = kRecLayers;
  if (flags >= kLevelLayers) size = kRecSequences;
  if (flags >= kLevelSequences) size = kRecSequences + 4;
  return size;
}

// A list of a count word and count words; items points at the first.
bool LoadList(uint32_t offset, uint32_t& count, uint8_t*& items) {
  count = 0;
  items = nullptr;
  uint8_t* p = nullptr;
  if (offset == 0) return true;
  if (!Wad_Pointer(offset, 4, p)) return false;
  count = ReadU32LE(p);
  if (!Wad_Pointer(offset, 4 + 4 * size_t(count), p)) return false;
  items = p + 4;
  return true;
}

bool LoadCopiedText(uint32_t offset, char*& out) {
  const char* text = nullptr;
  if (!Wad_Text(offset, text)) return false;
  QJ_MEM_FREE(out);
  out = text != nullptr ? qj_strdup(text) : nullptr;
  return true;
}

void LoadView(CViewKZ& view, const uint8_t* bytes) {
  QJRoomView record;
  std::memcpy(&record, bytes, kViewBytes);
  view.visible = record.visible != 0;
  view.xview = float(record.xview);
  view.yview = float(record.yview);
  view.wview = float(record.wview);
  view.hview = float(record.hview);
  view.xport = record.xport;
  view.yport = record.yport;
  view.wport = record.wport;
  view.hport = record.hport;
  view.hborder = record.hborder;
  view.vborder = record.vborder;
  view.hspeed = record.hspeed;
  view.vspeed = record.vspeed;
  view.object = record.object;
  view.angle = 0.0f;
  CCamera* camera = g_CM.CreateCameraFromView(&record);
  view.cameraID = camera != nullptr ? camera->GetID() : -1;
}

// The records are used in place (their code fields are rewritten), so they
// must lie whole in the file and on word boundaries.
// A code index of the file: -1 (none) or one a compiled function answers.
bool LoadCodeBound(int32_t index, const CRoom* room) {
  return index == -1 ||
         Code_RequireCompiled(uint32_t(index), room->m_pName != nullptr ? room->m_pName : "a room");
}

bool LoadStoredInstances(CRoom* room, uint8_t* record) {
  uint32_t count = 0;
  uint8_t* items = nullptr;
  if (!LoadList(LoadWord(record, kRecInstances), count, items)) return false;
  if (count == 0) {
    WriteU32LE(record + kRecInstances, 0);
    room->m_pStorageInstances = nullptr;
    return true;
  }
  auto* storage = static_cast<RoomStorage*>(
      QJ_MEM_ALLOC_ZERO(sizeof(int64_t) + size_t(count) * sizeof(RoomStoredInstance*)));
  storage->count = count;
  room->m_pStorageInstances = storage;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(items + 4 * size_t(i));
    uint8_t* bytes = nullptr;
    if (offset == 0) continue;
    if (offset % alignof(RoomStoredInstance) != 0 || !Wad_Pointer(offset, kStoredInstanceBytes, bytes))
      return false;
    auto* stored = reinterpret_cast<RoomStoredInstance*>(bytes);
    if (!LoadCodeBound(stored->creationCode, room) || !LoadCodeBound(stored->preCreationCode, room))
      return false;
    stored->creationCode = Code_CreateEntry(stored->creationCode, false);
    stored->preCreationCode = Code_CreateEntry(stored->preCreationCode, false);
    storage->records[i] = stored;
  }
  return true;
}

// The old background and tile lists must be empty.
bool LoadEmptyOldList(uint32_t offset, const char* message) {
  uint32_t count = 0;
  uint8_t* items = nullptr;
  if (!LoadList(offset, count, items)) return false;
  if (count == 0) return true;
  QJError("%s", message);
  return false;
}

}  // namespace

bool CRoom::LoadFromChunk(uint8_t* record, uint8_t* base) {
  Clear();
  m_pRoomRecord = record;
  m_pRecordBase = base;
  // Its stored-instance list is its own; the records stay in the file.
  m_ownsRecord = true;
  if (!Wad_InImage(record, kRecCreationOrder)) return false;
  const uint32_t flags = LoadWord(record, kRecFlags);
  if (!Wad_InImage(record, LoadRecordSize(flags))) return false;
  if (!LoadCopiedText(LoadWord(record, kRecName), m_pName) ||
      !LoadCopiedText(LoadWord(record, kRecCaption), m_pCaption))
    return false;
  m_width = int32_t(LoadWord(record, kRecWidth));
  m_height = int32_t(LoadWord(record, kRecHeight));
  m_speed = int32_t(LoadWord(record, kRecSpeed));
  m_persistent = LoadWord(record, kRecPersistent) != 0;
  if (g_fQJC) {
    QJ_MEM_FREE(m_pCreationCodeText);
    m_pCreationCodeText = qj_strdup("");
    const int32_t code = int32_t(LoadWord(record, kRecCreationCode));
    if (!LoadCodeBound(code, this)) return false;
    // An entry of the code table, which owns it; copies of the room share it.
    m_pCreationCode = code == -1 ? nullptr : Code_GetEntry(Code_CreateEntry(code, false));
  }
  m_enableViews = (flags & kFlagViewsEnabled) != 0;
  m_clearViewportBackground = (flags & kFlagClearViewports) != 0;
  m_clearDisplayBuffer = (flags & kFlagKeepDisplay) == 0;

  m_physicsWorld = false;
  if (g_wadVersion >= kPhysicsVersion) {
    m_physicsWorld = LoadWord(record, kRecPhysics) != 0;
    m_physicsGravityX = LoadTruncated(LoadFloat(record, kRecGravityX));
    m_physicsGravityY = LoadTruncated(LoadFloat(record, kRecGravityY));
    m_physicsPixToMeters = LoadFloat(record, kRecPixToMeters);
    if (m_physicsWorld && Room_Seams().createPhysicsWorld != nullptr)
      m_pPhysicsWorld = Room_Seams().createPhysicsWorld(this);
  }

  if (!LoadEmptyOldList(LoadWord(record, kRecBackgrounds), "Background found")) return false;
  uint32_t count = 0;
  uint8_t* items = nullptr;
  if (!LoadList(LoadWord(record, kRecViews), count, items)) return false;
  for (uint32_t i = 0; i < count && i < uint32_t(kRoomViewCount); ++i) {
    uint8_t* view = nullptr;
    if (!Wad_Pointer(ReadU32LE(items + 4 * size_t(i)), kViewBytes, view)) return false;
    if (view != nullptr) LoadView(m_Views[i], view);
  }
  if (!LoadStoredInstances(this, record)) return false;
  if (!LoadEmptyOldList(LoadWord(record, kRecTiles), "Room tiles found\n")) return false;

  if (flags >= kLevelCreationOrder) {
    if (!LoadList(LoadWord(record, kRecCreationOrder), count, items)) return false;
    for (uint32_t i = 0; i < count; ++i)
      AddToCreationOrderList(int32_t(ReadU32LE(items + 4 * size_t(i))), int(count));
  }
  if (flags >= kLevelLayers) {
    uint8_t* layers = nullptr;
    if (!Wad_Pointer(LoadWord(record, kRecLayers), 4, layers)) return false;
    if (!CLayerManager::BuildRoomLayers(this, layers)) return false;
  }
  if (flags >= kLevelSequences) {
    uint8_t* sequences = nullptr;
    if (!Wad_Pointer(LoadWord(record, kRecSequences), 4, sequences)) return false;
    if (sequences != nullptr && Room_Seams().buildRoomSequences != nullptr)
      Room_Seams().buildRoomSequences(this, sequences);
  }
  return true;
}
