// The SOND, AGRP and AUDO chunks of the game data file. They are read before
// Audio_Init: the library takes assets, groups and their data before it
// starts. Every record is checked against the image before anything is
// registered, so a damaged chunk registers nothing.
#include <bit>
#include <string>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Code/AssetLookup.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sound/AudioGroupImage.h"
#include "Files/Sound/AudioGuard.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/SoundApi.h"

namespace {
constexpr uint32_t kSoundRecordSize = 40;  // ten words
constexpr int32_t kStreamedKind = QJAL_ASSET_STREAMED;

// Reinterprets the bits and converts nothing: the word 0x3F800000 gives 1.0f.
float ReadF32LE(const uint8_t* p) { return std::bit_cast<float>(ReadU32LE(p)); }

// One sound as read from the chunk. The texts point into the file image. A record with offset 0
// keeps these defaults, with present false.
struct SoundRecord {
  bool present = false;
  const char* name = nullptr;
  int32_t kind = 0;
  const char* file = nullptr;  // read for streamed sounds only
  float gain = 1.0f;
  int32_t group = -1;
  int32_t dataIndex = -1;
  float duration = -1.0f;
};

// Fields by byte offset: name 0, kind 4, file 12, gain 20, group 28, data index 32, duration 36.
// The words at 8, 16 and 24 are not read. The last field ends at byte 40, so the one range check
// at the top covers all the reads.
bool ReadSoundRecord(uint32_t offset, SoundRecord& out) {
  uint8_t* record = nullptr;
  if (!Wad_Pointer(offset, kSoundRecordSize, record)) return false;
  out.present = true;
  if (!Wad_Text(ReadU32LE(record), out.name)) return false;
  out.kind = int32_t(ReadU32LE(record + 4));
  // For other kinds the file word is not even checked, so a bad offset there does not refuse the
  // chunk.
  if (out.kind == kStreamedKind && !Wad_Text(ReadU32LE(record + 12), out.file)) return false;
  out.gain = ReadF32LE(record + 20);
  out.group = int32_t(ReadU32LE(record + 28));
  out.dataIndex = int32_t(ReadU32LE(record + 32));
  out.duration = ReadF32LE(record + 36);
  return true;
}

void RegisterSound(const SoundRecord& record) {
  // A missing record keeps the numbering of the sounds after it.
  QJAL_Asset asset{"unused", nullptr, QJAL_ASSET_COMPRESSED, 1.0f, -1, -1, -1.0f};
  // Declared outside the branch because asset.filepath points into it until QJAL_AudioCreate has
  // returned.
  std::string path;
  if (record.present) {
    asset = {record.name, nullptr, record.kind, record.gain, record.group, record.dataIndex, record.duration};
    if (record.kind == kStreamedKind) {
      // Resolved inside the bundle; a name that leaves it resolves to "".
      path = LoadSave::GetBundleFileName(record.file != nullptr ? record.file : "");
      asset.filepath = path.c_str();
    }
  }
  int32_t id = -1;
  CheckQJAL(QJAL_AudioCreate(&asset, &id));
}

// The list is a count word followed by that many record offsets: with a count of 3 they sit at
// bytes 4, 8 and 12. The offsets themselves are not checked here, and 0 stands for a missing
// record.
bool ChunkOffsets(const uint8_t* chunk, uint32_t length, const char* what, std::vector<uint32_t>& offsets) {
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, what, count)) return false;
  offsets.resize(count);
  for (uint32_t i = 0; i < count; ++i) offsets[i] = ReadU32LE(chunk + 4 + size_t(i) * 4);
  return true;
}

// The loaders as the chunk dispatch sees them: with audio off a chunk is
// skipped, not refused.
template <bool (*Load)(const uint8_t*, uint32_t)>
ChunkResult LoadChunk(uint8_t* chunk, uint32_t length, uint8_t*) {
  // Must be asked before Load: the loaders return false with audio off, which would otherwise be
  // reported as a malformed chunk.
  if (g_fNoAudio) return ChunkResult::Loaded;
  return Load(chunk, length) ? ChunkResult::Loaded : ChunkResult::Malformed;
}

// Not made with the template because the group loader also needs the image's start and length to
// check its entries. The data in the main file belongs to group 0.
ChunkResult LoadDefaultGroupData(uint8_t* chunk, uint32_t length, uint8_t* base) {
  if (g_fNoAudio) return ChunkResult::Loaded;
  const uint32_t imageLength = uint32_t(g_pWADEndAddress - g_pWADBaseAddress);
  return Audio_WADLoadAudioDataForGroup(chunk, length, base, imageLength, 0) ? ChunkResult::Loaded
                                                                             : ChunkResult::Malformed;
}

// The sounds as the asset lookup sees them (asset_get_index and the other
// name look-ups): the library's assets by name.
int FindSound(const char* name) {
  int32_t id = -1;
  return QJAL_AudioGetIdFromName(name, &id) == QJAL_OK ? id : -1;
}
const char* SoundName(int index) {
  const char* name = nullptr;
  return QJAL_AudioGetName(index, &name) == QJAL_OK ? name : nullptr;
}
// A sound exists when the library can name it, so SoundName does the range check too.
bool SoundExists(int index) { return SoundName(index) != nullptr; }
uint64_t SoundNamesVersion() { return QJAL_AudioNamesVersion(); }
// Appends to the caller's list after both library calls have succeeded; on a failure the list
// stays as it was.
void ListSounds(std::vector<int>& indices) {
  int32_t count = 0;
  if (QJAL_AudioGetCount(&count) != QJAL_OK || count <= 0) return;
  std::vector<int32_t> ids(size_t(count), -1);
  if (QJAL_AudioGetIds(ids.data()) != QJAL_OK) return;
  indices.insert(indices.end(), ids.begin(), ids.end());
}
}  // namespace

void Audio_RegisterChunkLoaders() {
  AssetLookup_Install(ASSET_SOUND,
                      {FindSound, SoundName, SoundExists, ListSounds, nullptr, SoundNamesVersion});
  RegisterChunkLoader(ChunkTag("SOND"), LoadChunk<Audio_WADLoadAssets>);
  RegisterChunkLoader(ChunkTag("AGRP"), LoadChunk<Audio_WADLoadGroups>);
  RegisterChunkLoader(ChunkTag("AUDO"), LoadDefaultGroupData);
}

bool Audio_WADLoadAssets(const uint8_t* chunk, uint32_t length) {
  if (g_fNoAudio) return false;
  std::vector<uint32_t> offsets;
  if (!ChunkOffsets(chunk, length, "SOND", offsets)) return false;
  // One default record per offset, so a zero offset still has an entry and RegisterSound can fill
  // its place in the numbering.
  std::vector<SoundRecord> records(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] != 0 && !ReadSoundRecord(offsets[i], records[i])) {
      rel_csol->Output("SOND chunk: sound %zu lies outside the file\n", i);
      return false;
    }
  }
  // Reached after all records have passed, and run in chunk order, because the numbering of the
  // sounds follows the order of registration.
  for (const SoundRecord& record : records) RegisterSound(record);
  return true;
}

bool Audio_WADLoadGroups(const uint8_t* chunk, uint32_t length) {
  if (g_fNoAudio) return false;
  std::vector<uint32_t> offsets;
  if (!ChunkOffsets(chunk, length, "AGRP", offsets)) return false;
  // A missing group keeps this name and is still created, so the groups after it keep their
  // numbers.
  std::vector<const char*> names(offsets.size(), "unused");
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] == 0) continue;
    uint8_t* record = nullptr;
    // Just the first word of a group record is used, the offset of its name.
    if (!Wad_Pointer(offsets[i], 4, record) || !Wad_Text(ReadU32LE(record), names[i])) {
      rel_csol->Output("AGRP chunk: group %zu lies outside the file\n", i);
      return false;
    }
  }
  for (const char* name : names) {
    int32_t id = -1;
    CheckQJAL(QJAL_GroupCreate(name, &id));
  }
  return true;
}

// Hands the sample data of one group to the library. It serves the default group through
// LoadDefaultGroupData, and takes base and length as arguments so that another image can be given
// as well.
bool Audio_WADLoadAudioDataForGroup(const uint8_t* chunk, uint32_t length, const uint8_t* base,
                                    uint32_t baseLength, int group) {
  if (g_fNoAudio) return false;
  std::vector<const uint8_t*> entries;
  // All entries are resolved before the first is handed over, so a bad one leaves the group
  // without any data from this chunk.
  if (!AudioGroupImage_Entries(chunk, length, base, baseLength, entries)) {
    rel_csol->Output("AUDO chunk of group %d: its entries leave the file\n", group);
    return false;
  }
  // An entry is known to the library by its group and its position in the list, so the order must
  // stay as read.
  for (size_t i = 0; i < entries.size(); ++i)
    CheckQJAL(QJAL_WADLoadAssetAudioData(group, int32_t(i), const_cast<uint8_t*>(entries[i])));
  return true;
}
