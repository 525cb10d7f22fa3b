/*
 * Decides whether a handle's index is plausible for its tag by asking whichever module owns that
 * kind of thing. ValidateHandle picks a family from the tag's top byte, and the family's helper
 * picks the owner from the whole tag. Most owners are reached through function pointers that the
 * setters fill in, so this code needs no link to their modules; assets and debug references are
 * asked directly. Answers are never cached: each check calls the owner anew.
 */
#include "Files/Code/HandleValidation.h"

#include "Files/Code/AssetLookup.h"
#include "Files/Code/DebugRef.h"
#include "Files/Code/RefTypes.h"

namespace {

// Null means the owner is not installed. Each use tests for that: counts then read as 0, and the
// exists checks answer false.
HandleCountSource g_bufferCountSource = nullptr;
HandleCountSource g_surfaceCountSource = nullptr;
HandleCountSource g_vertexBufferCountSource = nullptr;
HandleCountSource g_vertexFormatCountSource = nullptr;
DataStructureExistsSource g_dataStructureSource = nullptr;
HandleExistsSource g_timeSourceSource = nullptr;
HandleCountSource g_particleSystemCountSource = nullptr;
HandleCountSource g_particleTypeCountSource = nullptr;

// A missing source counts as 0, so an index of 0 or more fails the callers' index < count test.
int CountOf(HandleCountSource source) { return source != nullptr ? source() : 0; }

int BufferSlotCapacity() { return g_bufferCountSource != nullptr ? g_bufferCountSource() : 0; }

bool DataStructureExists(int dsKind, int index) {
  return g_dataStructureSource != nullptr && g_dataStructureSource(dsKind, index);
}

// Constant-initialised, so the room module's static initialiser may set it first.
HandleCountSource g_roomMaxId = nullptr;

// Without a source the next free id equals the first one, which leaves the range of valid ids
// empty.
int NextFreeInstanceId() { return g_roomMaxId != nullptr ? g_roomMaxId() : kFirstInstanceId; }

constexpr uint32_t kFamilyMask = 0xFF000000;
constexpr uint32_t kAssetFamily = 0x01000000;
constexpr uint32_t kDataStructureFamily = 0x02000000;
constexpr uint32_t kInstanceFamily = 0x04000000;
constexpr uint32_t kResourceFamily = 0x08000000;
constexpr uint32_t kFirstUncheckedTag = 0x09000000;
constexpr int kNoone = -4;

// The kind number ds_exists takes for each data-structure tag.
int DataStructureKind(uint32_t tag) {
  switch (tag) {
    case REFTYPE_DS_MAP:
      return 1;
    case REFTYPE_DS_LIST:
      return 2;
    case REFTYPE_DS_STACK:
      return 3;
    case REFTYPE_DS_QUEUE:
      return 4;
    case REFTYPE_DS_GRID:
      return 5;
    case REFTYPE_DS_PRIORITY:
      return 6;
    // A tag in this family with no case becomes kind 0, which matches none of the six; the
    // installed source still gets to answer for it.
    default:
      return 0;
  }
}

bool ValidInstanceFamily(uint32_t tag, int index) {
  switch (tag) {
    case REFTYPE_INSTANCE:
      // kNoone passes although it lies below the id range. With a next free id of 100003, the ids
      // 100000 to 100002 pass and 100003 fails.
      return index == kNoone || (index >= kFirstInstanceId && index < NextFreeInstanceId());
    case REFTYPE_DBGREF:
      return index < HandleOwner_DebugRefCapacity();
    case REFTYPE_PARTICLE_SYSTEM_INSTANCE:
      return index < CountOf(g_particleSystemCountSource);
    case REFTYPE_PARTICLE_TYPE:
      return index < CountOf(g_particleTypeCountSource);
    // Only the tags listed above have an owner to ask; others of the family pass unchecked.
    default:
      return true;
  }
}

bool ValidResourceFamily(uint32_t tag, int index) {
  switch (tag) {
    case REFTYPE_BUFFER:
      return index < BufferSlotCapacity();
    case REFTYPE_VERTEX_BUFFER:
      return index < CountOf(g_vertexBufferCountSource);
    case REFTYPE_VERTEX_FORMAT:
      return index < CountOf(g_vertexFormatCountSource);
    case REFTYPE_SURFACE:
      return index < (g_surfaceCountSource != nullptr ? g_surfaceCountSource() : 0);
    case REFTYPE_TIME_SOURCE:
      // Ids are looked up one by one here, so a gap below the highest id is refused, unlike with
      // the counted owners.
      return g_timeSourceSource != nullptr && g_timeSourceSource(index);
    default:
      return true;
  }
}

}  // namespace

void HandleValidation_SetRoomMaxIdSource(HandleCountSource source) { g_roomMaxId = source; }

bool ValidateHandle(uint32_t tag, int index) {
  // Both ends must be tested before the switch: tags below 0x01000000 or from 0x09000000 up are
  // accepted whatever their index.
  if (tag < kAssetFamily || tag >= kFirstUncheckedTag) return true;
  switch (tag & kFamilyMask) {
    case kAssetFamily:
      // The low 24 bits are the asset kind: tag 0x01000005 asks for the name of asset index of
      // kind 5, and no name means no asset.
      return ResourceGetName(index, static_cast<int>(tag & 0xFFFFFF)) != nullptr;
    case kDataStructureFamily:
      return DataStructureExists(DataStructureKind(tag), index);
    case kInstanceFamily:
      return ValidInstanceFamily(tag, index);
    case kResourceFamily:
      return ValidResourceFamily(tag, index);
    default:
      return true;
  }
}

void HandleValidation_SetBufferCountSource(HandleCountSource source) { g_bufferCountSource = source; }

void HandleValidation_SetSurfaceCountSource(HandleCountSource source) { g_surfaceCountSource = source; }

void HandleValidation_SetVertexBufferCountSource(HandleCountSource source) {
  g_vertexBufferCountSource = source;
}

void HandleValidation_SetVertexFormatCountSource(HandleCountSource source) {
  g_vertexFormatCountSource = source;
}

void HandleValidation_SetDataStructureSource(DataStructureExistsSource source) {
  g_dataStructureSource = source;
}

void HandleValidation_SetTimeSourceSource(HandleExistsSource source) { g_timeSourceSource = source; }

void HandleValidation_SetParticleSystemCountSource(HandleCountSource source) {
  g_particleSystemCountSource = source;
}

void HandleValidation_SetParticleTypeCountSource(HandleCountSource source) {
  g_particleTypeCountSource = source;
}
