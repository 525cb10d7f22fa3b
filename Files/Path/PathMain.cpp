/*
 * Keeps one table of path slots in function-local statics and answers lookups by index or by name
 * from it. Loading builds a complete new table on the side and swaps it in only when every record
 * has parsed, while script calls add, copy or delete paths in place. Names are found through an
 * index derived from the slots, so code that changes which slots hold a path or what they are
 * called must forget that index afterwards. Path_Init ties the table to the chunk reader and the
 * shared asset lookup.
 */
#include "Files/Path/PathMain.h"

#include <memory>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Path/Path.h"

namespace {
constexpr uint32_t kPathRecordHeader = 20;  // name, kind, closed, precision, point count
constexpr uint32_t kPathPointSize = 12;

struct PathSlot {
  std::unique_ptr<CPath> path;
  std::string name;
};

std::vector<PathSlot>& PathSlots() {
  static std::vector<PathSlot> slots;
  return slots;
}

// Forgotten whenever a slot gains, changes or loses its path or name.
LazyNameIndex& PathNames() {
  static LazyNameIndex names;
  return names;
}

bool ValidPathSlot(int index) { return index >= 0 && index < int(PathSlots().size()); }

std::string NewPathName(int index) { return "__newpath" + std::to_string(index); }

// Fills the slot only after the header, name and point list have been checked, so a failed record
// leaves it untouched.
bool LoadPathRecord(uint32_t offset, PathSlot& slot) {
  uint8_t* record = nullptr;
  const char* name = nullptr;
  if (!Wad_Pointer(offset, kPathRecordHeader, record) || !Wad_Text(ReadU32LE(record), name)) return false;
  const int32_t count = int32_t(ReadU32LE(record + 16));
  // The sign is tested before the cast, since a negative count would turn into a huge size. A
  // count of 3 needs 36 bytes after the 20-byte header.
  if (count < 0 || !Wad_InImage(record + kPathRecordHeader, size_t(count) * kPathPointSize)) return false;
  slot.path = std::make_unique<CPath>();
  slot.path->Load(int32_t(ReadU32LE(record + 4)), ReadU32LE(record + 8) != 0, int32_t(ReadU32LE(record + 12)),
                  record + kPathRecordHeader, count);
  // The guard matters because a std::string must not be built from a null pointer.
  slot.name = name != nullptr ? name : "";
  return true;
}

ChunkResult LoadPathChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Path_Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Malformed;
}
}  // namespace

void Path_Quit() {
  PathSlots().clear();
  PathNames().Forget();
}

void Path_Init() {
  Path_Quit();
  RegisterChunkLoader(ChunkTag("PATH"), LoadPathChunk);
  AssetLookup_Install(ASSET_PATH,
                      {Path_Find, Path_Name, Path_Exists, Path_List, Path_Find, NameTables_Epoch});
}

// Empties the table first, so each failing return leaves it empty rather than holding the previous
// paths.
bool Path_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  Path_Quit();
  uint32_t count = 0;
  if (!Chunk_CountedList(chunk, length, "PATH", count)) return false;
  std::vector<PathSlot> slots(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    // A zero offset leaves an empty slot instead of being skipped over, which keeps later paths at
    // the index the file gave them.
    if (offset == 0) continue;
    if (!LoadPathRecord(offset, slots[i])) {
      rel_csol->Output("PATH chunk: path %u lies outside the file\n", i);
      return false;
    }
  }
  PathSlots() = std::move(slots);
  PathNames().Forget();
  return true;
}

int Path_Number() { return int(PathSlots().size()); }

bool Path_Exists(int index) { return Path_Data(index) != nullptr; }

// The pointer refers to the slot's own string, so adding, deleting or reloading paths may
// invalidate it; copy the name to keep it.
const char* Path_Name(int index) {
  return Path_Exists(index) ? PathSlots()[size_t(index)].name.c_str() : "<undefined>";
}

int Path_Find(const char* name) { return name != nullptr ? Path_Find(NameKey(name)) : -1; }

int Path_Find(const NameKey& key) {
  // Slots are offered in ascending order and empty ones are left out, so a deleted path cannot be
  // found by name.
  return PathNames().Find(key, [](auto&& offer) {
    const std::vector<PathSlot>& slots = PathSlots();
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].path != nullptr) offer(slots[i].name.c_str(), int(i));
  });
}

void Path_List(std::vector<int>& indices) {
  const std::vector<PathSlot>& slots = PathSlots();
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].path != nullptr) indices.push_back(int(i));
}

CPath* Path_Data(int index) { return ValidPathSlot(index) ? PathSlots()[size_t(index)].path.get() : nullptr; }

int Path_Add() {
  std::vector<PathSlot>& slots = PathSlots();
  // The index is taken before the push, so it is both the new slot's position and the number in
  // its name: a table of 5 slots gains slot 5, "__newpath5".
  const int index = int(slots.size());
  slots.push_back({std::make_unique<CPath>(), NewPathName(index)});
  PathNames().Forget();
  return index;
}

int Path_Duplicate(int index) {
  const CPath* source = Path_Data(index);
  if (source == nullptr) return -1;
  // Adding may reallocate the slots, but source stays valid because each CPath lives in its own
  // heap allocation.
  const int copy = Path_Add();
  PathSlots()[size_t(copy)].path->Assign(*source);
  return copy;
}

// An existing destination keeps its name and its CPath object, so pointers to it stay valid; only
// the contents are replaced.
bool Path_Assign(int destination, int source) {
  const CPath* from = Path_Data(source);
  if (from == nullptr || !ValidPathSlot(destination)) return false;
  if (destination == source) {
    QJError("ERROR: Can not assign a path to itself!");
    return false;
  }
  PathSlot& slot = PathSlots()[size_t(destination)];
  if (slot.path == nullptr) {
    slot.path = std::make_unique<CPath>();
    PathNames().Forget();
  }
  slot.path->Assign(*from);
  return true;
}

bool Path_Delete(int index) {
  if (!Path_Exists(index)) return false;
  // The slot itself remains, so other indices hold and Path_Number does not fall.
  PathSlot& slot = PathSlots()[size_t(index)];
  slot.path.reset();
  slot.name.clear();
  PathNames().Forget();
  return true;
}

int CountPaths() {
  int count = 0;
  for (const PathSlot& slot : PathSlots()) count += slot.path != nullptr ? 1 : 0;
  return count;
}
