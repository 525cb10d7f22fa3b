/*
 * Two tables hold everything here: one maps each tag text to the single pointer that stands for
 * it, the other maps an asset key to a list of those pointers. Both are filled from the TAGS
 * chunk, and AddTags extends them while the game runs. Queries turn the caller's texts into
 * canonical pointers first and then compare pointers alone, so a list may hold only pointers that
 * came through the tag table. Lists are plain structs without a destructor: whoever drops or
 * replaces one frees its array.
 */
#include "Files/Tags/TagManager.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Base/CHashMap.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/AssetLookup.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"

namespace {

constexpr uint32_t kTagsVersion = 1;
constexpr int kFirstSearchCapacity = 256;

using TagTable = CHashMap<const char*, const char*, 3>;
using AssetTable = CHashMap<int, STagList, 3>;

TagTable& Tags() {
  static TagTable table;
  return table;
}

AssetTable& Assets() {
  static AssetTable table;
  return table;
}

// Tag texts added while the game runs, and the tag arrays; both freed by Reset.
std::vector<std::unique_ptr<char[]>>& OwnedTexts() {
  static std::vector<std::unique_ptr<char[]>> texts;
  return texts;
}

// Kind 1 with index 5 gives 0x01000005; the searches take it apart again with >> 24 and &
// 0xFFFFFF. Indices have to stay within 24 bits for keys to be distinct.
int AssetKey(int index, int kind) { return (kind << 24) | (index & 0xFFFFFF); }

const char* Canonical(const char* text) {
  const char* const* found = Tags().Find(text);
  return found != nullptr ? *found : nullptr;
}

// The table's key points into the copy, not at the caller's text. When the vector grows only the
// unique_ptr objects move, so the characters keep their address until Reset.
const char* Intern(const char* text) {
  if (const char* known = Canonical(text)) return known;
  const size_t length = std::strlen(text);
  auto copy = std::make_unique<char[]>(length + 1);
  std::memcpy(copy.get(), text, length + 1);
  const char* stored = copy.get();
  OwnedTexts().push_back(std::move(copy));
  Tags().Insert(stored, stored);
  return stored;
}

bool Holds(const STagList& list, const char* tag) {
  for (int i = 0; i < list.count; ++i) {
    if (list.tags[i] == tag) return true;
  }
  return false;
}

// Needs a capacity of at least list.count. The count is unchanged, and any pointer to the old
// array is dead afterwards.
void GrowTo(STagList& list, int capacity) {
  auto* tags = static_cast<const char**>(QJ_MEM_ALLOC(sizeof(const char*) * size_t(capacity)));
  if (list.count > 0) std::memcpy(tags, list.tags, sizeof(const char*) * size_t(list.count));
  QJ_MEM_FREE(list.tags);
  list.tags = tags;
  list.capacity = capacity;
}

// Leaves the table entries with dangling pointers, so the table has to be emptied right after.
void FreeLists() {
  for (auto& element : Assets()) QJ_MEM_FREE(element.value.tags);
}

// Texts resolved without adding, in a scratch copy (the caller's array is
// left alone).
std::vector<const char*> Resolved(const char** texts, int count) {
  std::vector<const char*> tags(texts, texts + (count > 0 ? count : 0));
  tags.resize(size_t(CTagManager::GetTagPtrs2(tags.data(), int(tags.size()), false)));
  return tags;
}

bool CarriesAny(const STagList& list, const std::vector<const char*>& tags) {
  for (const char* tag : tags) {
    if (Holds(list, tag)) return true;
  }
  return false;
}

// Reads the chunk into the tables; false (with a message) for counts or
// offsets outside the chunk or the image.
bool ReadChunk(uint8_t* chunk, uint32_t length) {
  uint32_t tagCount = 0;
  // Bytes 0 to 3 are the version; the tag count follows at byte 4 and the text offsets from byte
  // 8.
  if (!Chunk_CountedList(chunk + 4, length - 4, "TAGS tag", tagCount)) return false;
  for (uint32_t i = 0; i < tagCount; ++i) {
    const char* text = nullptr;
    if (!Wad_Text(ReadU32LE(chunk + 8 + size_t(i) * 4), text) || text == nullptr) {
      rel_csol->Output("TAGS chunk: tag %u has no text inside the file\n", i);
      return false;
    }
    // A text listed twice keeps its first pointer as the canonical one.
    if (Canonical(text) == nullptr) Tags().Insert(text, text);
  }
  // With 3 tags the offsets fill bytes 8 to 19, so the asset count sits at byte 20 and the record
  // offsets start at byte 24.
  const uint32_t assetsAt = 8 + tagCount * 4;
  uint32_t assetCount = 0;
  if (!Chunk_CountedList(chunk + assetsAt, length - assetsAt, "TAGS asset", assetCount)) return false;
  for (uint32_t i = 0; i < assetCount; ++i) {
    uint8_t* record = nullptr;
    if (!Wad_Pointer(ReadU32LE(chunk + assetsAt + 4 + size_t(i) * 4), 8, record) || record == nullptr) {
      rel_csol->Output("TAGS chunk: asset record %u lies outside the file\n", i);
      return false;
    }
    const int key = int32_t(ReadU32LE(record));
    const uint32_t count = ReadU32LE(record + 4);
    // The limit keeps count * 4 within 32 bits (0x3FFFFFFF * 4 = 0xFFFFFFFC) and the count within
    // int for GrowTo.
    if (count > 0x3FFFFFFF || !Wad_InImage(record + 8, size_t(count) * 4)) {
      rel_csol->Output("TAGS chunk: the %u tags of asset record %u run past the file\n", count, i);
      return false;
    }
    STagList list;
    // Repeated tags are skipped below, so count slots are always enough. Until the list is
    // inserted no table owns its array, which is why the error path frees it here.
    if (count > 0) GrowTo(list, int(count));
    for (uint32_t t = 0; t < count; ++t) {
      const char* text = nullptr;
      if (!Wad_Text(ReadU32LE(record + 8 + size_t(t) * 4), text) || text == nullptr) {
        rel_csol->Output("TAGS chunk: tag %u of asset record %u has no text inside the file\n", t, i);
        QJ_MEM_FREE(list.tags);
        return false;
      }
      // Through the table, so a record naming a text the tag list lacks
      // still gives the one canonical pointer.
      const char* tag = Canonical(text);
      if (tag == nullptr) {
        Tags().Insert(text, text);
        tag = text;
      }
      if (!Holds(list, tag)) list.tags[list.count++] = tag;
    }
    // A later record with the same key replaces the earlier one; the old array must go before its
    // pointer is overwritten.
    if (STagList* old = Assets().Find(key)) QJ_MEM_FREE(old->tags);
    Assets().Insert(key, list);
  }
  return true;
}

// Another version is a layout this runner does not read: the game goes on
// without tags.
ChunkResult LoadTagsChunk(uint8_t* chunk, uint32_t length, uint8_t* base) {
  if (Tags_Load(chunk, length, base)) return ChunkResult::Loaded;
  uint32_t version = 0;
  // A chunk of version 2 is refused; one too short for a version, or of version 1 with bad
  // contents, is malformed.
  const bool otherVersion = Chunk_Word(chunk, length, 0, version) && version != kTagsVersion;
  return otherVersion ? ChunkResult::Refused : ChunkResult::Malformed;
}

}  // namespace

// Whatever was loaded before is dropped first, even when the new chunk turns out unusable.
// ReadChunk may fail with the tables half filled, hence the second Reset.
bool CTagManager::LoadFromChunk(uint8_t* chunk, uint32_t length, uint8_t*) {
  Reset();
  uint32_t version = 0;
  if (!Chunk_Word(chunk, length, 0, version)) {
    rel_csol->Output("TAGS chunk: %u bytes hold no version\n", length);
    return false;
  }
  if (version != kTagsVersion) {
    rel_csol->Output("unknown TAGS_VERSION:%d expected:%d\n", int(version), int(kTagsVersion));
    return false;
  }
  if (!ReadChunk(chunk, length)) {
    Reset();
    return false;
  }
  return true;
}

bool Tags_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return CTagManager::LoadFromChunk(chunk, length, base);
}

void Tags_Init() {
  CTagManager::Reset();
  RegisterChunkLoader(ChunkTag("TAGS"), LoadTagsChunk);
}

// The order matters: arrays are freed while the asset table can still reach them, and the tag
// table is emptied before the texts its keys point at.
void CTagManager::Reset() {
  FreeLists();
  Assets().Reset();
  Tags().Reset();
  OwnedTexts().clear();
}

// Writing in place works because out never passes i. With only "a" known and add unset, {"x",
// null, "a"} ends with the canonical "a" in front and the answer 1. Slots from the answer onwards
// hold leftovers.
int CTagManager::GetTagPtrs2(const char** texts, int count, bool add) {
  int out = 0;
  for (int i = 0; i < count; ++i) {
    const char* text = texts[i];
    if (text == nullptr) continue;
    const char* tag = Canonical(text);
    if (tag == nullptr && add && text[0] != '\0') tag = Intern(text);
    if (tag != nullptr) texts[out++] = tag;
  }
  return out;
}

bool CTagManager::AddTags(int index, int kind, const char** texts, int count) {
  if (index < 0) return false;
  const int key = AssetKey(index, kind);
  // The asset gets its list even when no tag ends up in it, so GetTags is no longer null for it
  // afterwards.
  if (Assets().Find(key) == nullptr) Assets().Insert(key, STagList());
  std::vector<const char*> tags(texts, texts + (count > 0 ? count : 0));
  tags.resize(size_t(GetTagPtrs2(tags.data(), int(tags.size()), true)));
  STagList& list = *Assets().Find(key);
  // Sized as if every tag were new: 2 held and 3 given ask for 5 slots, and duplicates merely
  // leave some unused.
  if (list.count + int(tags.size()) > list.capacity) GrowTo(list, list.count + int(tags.size()));
  bool added = false;
  for (const char* tag : tags) {
    if (Holds(list, tag)) continue;
    list.tags[list.count++] = tag;
    added = true;
  }
  return added;
}

bool CTagManager::RemoveTags(int index, int kind, const char** texts, int count) {
  if (index < 0) return false;
  STagList* list = Assets().Find(AssetKey(index, kind));
  if (list == nullptr) return false;
  bool removed = false;
  for (const char* tag : Resolved(texts, count)) {
    for (int i = 0; i < list->count; ++i) {
      if (list->tags[i] != tag) continue;
      // The last tag fills the gap: removing a from {a, b, c} leaves {c, b}. One match is enough,
      // as a list holds a tag once.
      list->tags[i] = list->tags[--list->count];
      removed = true;
      break;
    }
  }
  return removed;
}

bool CTagManager::RemoveAllTags(int index, int kind) {
  if (index < 0) return false;
  STagList* list = Assets().Find(AssetKey(index, kind));
  if (list == nullptr) return false;
  // The array and its capacity stay for later AddTags calls.
  list->count = 0;
  return true;
}

const STagList* CTagManager::GetTags(int index, int kind) { return Assets().Find(AssetKey(index, kind)); }

bool CTagManager::AssetHasTags(int index, int kind, const char** texts, int count, bool all) {
  const STagList* list = GetTags(index, kind);
  if (list == nullptr) return false;
  const std::vector<const char*> tags = Resolved(texts, count);
  // A text that is not a known tag cannot be on any asset: 2 texts with 1 known leave a size of 1,
  // and the answer is false.
  if (all && int(tags.size()) < count) return false;
  // With all set this is reached only for a count of 0 or less, which holds trivially; without it,
  // no known tag means no match.
  if (tags.empty()) return all;
  if (list->count == 0) return false;
  if (!all) return CarriesAny(*list, tags);
  for (const char* tag : tags) {
    if (!Holds(*list, tag)) return false;
  }
  return true;
}

int* CTagManager::FindAssetsIds(const char** texts, int kind, int count, int* found) {
  *found = 0;
  const std::vector<const char*> tags = Resolved(texts, count);
  // Null comes back only here; a search that matches no asset still returns an array to free, with
  // *found at 0.
  if (tags.empty()) return nullptr;
  int capacity = kFirstSearchCapacity;
  auto* ids = static_cast<int*>(QJ_MEM_ALLOC(sizeof(int) * size_t(capacity)));
  for (auto& element : Assets()) {
    if (kind != -1 && (element.key >> 24) != kind) continue;
    if (!CarriesAny(element.value, tags)) continue;
    if (*found == capacity) {
      // Grows 256, 512, 1024 and so on; the block may move, so the pointer is replaced.
      capacity *= 2;
      ids = static_cast<int*>(
          MemoryManager::ReAlloc(ids, sizeof(int) * size_t(capacity), __FILE__, __LINE__, false));
    }
    ids[(*found)++] = element.key & 0xFFFFFF;
  }
  return ids;
}

const char** CTagManager::FindAssetNames(const char** texts, int count, int* found) {
  *found = 0;
  const std::vector<const char*> tags = Resolved(texts, count);
  if (tags.empty()) return nullptr;
  int capacity = kFirstSearchCapacity;
  auto* names = static_cast<const char**>(QJ_MEM_ALLOC(sizeof(const char*) * size_t(capacity)));
  for (auto& element : Assets()) {
    if (!CarriesAny(element.value, tags)) continue;
    const char* name = ResourceGetName(element.key & 0xFFFFFF, element.key >> 24);
    // Tagged assets without a name are left out, so *found can be lower than the number of
    // matches.
    if (name == nullptr) continue;
    if (*found == capacity) {
      capacity *= 2;
      names = static_cast<const char**>(
          MemoryManager::ReAlloc(names, sizeof(const char*) * size_t(capacity), __FILE__, __LINE__, false));
    }
    names[(*found)++] = name;
  }
  return names;
}
