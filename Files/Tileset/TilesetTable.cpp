/*
 * Holds the data file's tilesets in two parallel vectors, objects and names, where one index names
 * the same slot in both and an empty slot is null in both. Tileset_Init registers the loader,
 * which checks the listed records first and only then replaces slots, so a bad chunk changes
 * nothing. Textures are a separate step: Tileset_InitTextures builds them for the tilesets present
 * at the time of the call. Searches by name go through a shared index that must be forgotten after
 * a change to the slots.
 */
#include "Files/Tileset/TilesetTable.h"

#include <cstring>
#include <memory>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/NameKey.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Base/TextUtils.h"
#include "Files/Code/AssetLookup.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Room/LayerSeams.h"
#include "Files/Tileset/Tileset.h"

namespace {

constexpr const char* kUndefinedTilesetName = "<undefined>";

struct TilesetTableState {
  std::vector<CTileset*> items;
  std::vector<char*> names;
  // Forgotten whenever a slot gains, changes or loses its tileset or name.
  LazyNameIndex index;
};

TilesetTableState& Tilesets() {
  static TilesetTableState table;
  return table;
}

void EmptyTilesets() {
  TilesetTableState& table = Tilesets();
  for (CTileset* tileset : table.items) delete tileset;
  for (char* name : table.names) delete[] name;
  table.items.clear();
  table.names.clear();
  table.index.Forget();
}

ChunkResult LoadTilesetChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Tileset_Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Malformed;
}

// The record, its name and its tile table lie whole in the file.
bool RecordFits(uint32_t offset) {
  // Only the 24 bytes common to all formats are checked first, because the format word at byte 20
  // decides whether the longer record has to fit too.
  uint8_t* record = nullptr;
  if (!Wad_Pointer(offset, kTilesetOldRecordSize, record)) return false;
  const char* name = nullptr;
  if (!Wad_Text(ReadU32LE(record), name)) return false;
  uint8_t* entry = nullptr;
  if (!Wad_Pointer(ReadU32LE(record + 16), sizeof(QJTPageEntry), entry)) return false;
  if (int32_t(ReadU32LE(record + 20)) < kTilesetGeometryFormat) return true;
  if (!Wad_Pointer(offset, kTilesetRecordSize, record)) return false;
  const int32_t frames = int32_t(ReadU32LE(record + 44));
  const int32_t count = int32_t(ReadU32LE(record + 48));
  // A negative count would turn into a huge unsigned number in the product below. Zero is allowed
  // and leaves just the 64-byte record to check.
  if (frames < 0 || count < 0) {
    Wad_NoteProblem(offset, "tileset with %d tiles of %d frames", count, frames);
    return false;
  }
  // Widened before multiplying, since 65536 frames of 65536 tiles would wrap to 0 in 32 bits. With
  // 3 frames and 100 tiles the table takes 1200 bytes, so 1264 bytes must fit from the offset.
  const uint64_t tableBytes = uint64_t(frames) * uint64_t(count) * 4;
  return Wad_Pointer(offset, size_t(kTilesetRecordSize + tableBytes), record);
}

// The layers advance a tilemap's frame by the tileset's timing.
bool TilesetAnimation(int index, int64_t* frameTimeUs, int* frames) {
  const CTileset* tileset = Tileset_Data(index);
  if (tileset == nullptr) return false;
  *frameTimeUs = tileset->frameLengthUs;
  *frames = tileset->frameCount;
  return true;
}

}  // namespace

void Tileset_Init() {
  EmptyTilesets();
  RegisterChunkLoader(ChunkTag("BGND"), LoadTilesetChunk);
  AssetLookup_Install(ASSET_TILESET,
                      {static_cast<int (*)(const char*)>(Tileset_Find), Tileset_Name, Tileset_Exists,
                       Tileset_List, static_cast<int (*)(const NameKey&)>(Tileset_Find), NameTables_Epoch});
  // Starts from the seams already installed and changes one, so the others stay as they were.
  LayerSeams seams = Layer_Seams();
  seams.tilesetAnimation = TilesetAnimation;
  Layer_SetSeams(&seams);
}

// Works in two passes over the same offsets: the first may fail and touches nothing, the second
// replaces slots and has no failure exit.
bool Tileset_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, "BGND", count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    if (offset != 0 && !RecordFits(offset)) return false;
  }
  TilesetTableState& table = Tilesets();
  // Slots past the chunk's count keep what they hold.
  if (table.items.size() < count) {
    table.items.resize(count, nullptr);
    table.names.resize(count, nullptr);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    // The old tileset and name go before the offset is tested, so a zero offset empties a slot
    // that was filled earlier.
    delete table.items[i];
    delete[] table.names[i];
    table.items[i] = nullptr;
    table.names[i] = nullptr;
    if (offset == 0) continue;
    uint8_t* record = nullptr;
    // The result is not tested here because RecordFits has already accepted this offset; a new
    // read in this loop needs its check there.
    Wad_Pointer(offset, kTilesetOldRecordSize, record);
    auto tileset = std::make_unique<CTileset>();
    tileset->LoadFromChunk(record);
    const char* name = nullptr;
    Wad_Text(ReadU32LE(record), name);
    table.names[i] = NewTextCopy(name != nullptr ? name : "");
    table.items[i] = tileset.release();
  }
  table.index.Forget();
  return true;
}

void Tileset_InitTextures() {
  for (CTileset* tileset : Tilesets().items) {
    if (tileset == nullptr) continue;
    tileset->InitTexture();
    tileset->InitLocalTPE();
  }
}

void Tileset_FreeTextures() {
  for (CTileset* tileset : Tilesets().items)
    if (tileset != nullptr) tileset->FreeTexture();
}

void Tileset_Free() { EmptyTilesets(); }

// Textures are freed while the table can still reach the tilesets; after EmptyTilesets there are
// no slots left to walk.
void FINALIZE_Tileset() {
  Tileset_FreeTextures();
  EmptyTilesets();
}

// Counts slots, empty ones included, so an index below it may still have no tileset.
int Tileset_Number() { return int(Tilesets().items.size()); }

bool Tileset_Exists(int index) { return Tileset_Data(index) != nullptr; }

CTileset* Tileset_Data(int index) {
  if (index < 0 || index >= Tileset_Number()) return nullptr;
  return Tilesets().items[size_t(index)];
}

const char* Tileset_Name(int index) {
  if (!Tileset_Exists(index) || Tilesets().names[size_t(index)] == nullptr) return kUndefinedTilesetName;
  return Tilesets().names[size_t(index)];
}

int Tileset_Find(const char* name) { return name != nullptr ? Tileset_Find(NameKey(name)) : -1; }

// Offers occupied slots in rising index order; empty ones are skipped because their names are
// null.
int Tileset_Find(const NameKey& key) {
  return Tilesets().index.Find(key, [](auto&& offer) {
    const TilesetTableState& table = Tilesets();
    for (size_t i = 0; i < table.items.size(); ++i)
      if (table.items[i] != nullptr) offer(table.names[i], int(i));
  });
}

// Appends to the caller's vector without clearing it.
void Tileset_List(std::vector<int>& indices) {
  for (int i = 0; i < Tileset_Number(); ++i)
    if (Tilesets().items[size_t(i)] != nullptr) indices.push_back(i);
}
