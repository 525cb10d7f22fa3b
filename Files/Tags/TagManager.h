// Free-form text tags on assets. An asset is named by its index and kind
// (0 object, 1 sprite, 2 sound, 3 room ...); its key is (kind << 24) |
// (index & 0xFFFFFF). Tag texts are kept once each: a known tag is its
// canonical pointer, and tags compare by pointer. Texts from the game data
// point into it; texts added while the game runs are copies. Nothing is
// released before the game ends.
#pragma once

#include <cstdint>

struct STagList {
  int32_t count = 0;
  int32_t capacity = 0;
  const char** tags = nullptr;
};

class CTagManager {
 public:
  // Loads the TAGS chunk: version 1 fills both tables and answers true; any
  // other version writes "unknown TAGS_VERSION" to the release console and
  // leaves them empty. False as well, with a message, when counts or
  // offsets leave the chunk or the image.
  static bool LoadFromChunk(uint8_t* chunk, uint32_t length, uint8_t* base);
  // Turns texts[0 .. count) in place into canonical tags, dropping unknown
  // ones unless add is set (then a non-empty unknown text becomes a known
  // tag); answers how many are left at the front.
  static int GetTagPtrs2(const char** texts, int count, bool add);
  // True when at least one tag was added (a tag is kept once per asset).
  static bool AddTags(int index, int kind, const char** texts, int count);
  // True when at least one tag was removed; the order of the rest changes.
  static bool RemoveTags(int index, int kind, const char** texts, int count);
  // The list stays, empty; false for an asset without one.
  static bool RemoveAllTags(int index, int kind);
  // Null when the asset never had a list.
  static const STagList* GetTags(int index, int kind);
  // Whether the asset carries all (or any) of the tags.
  static bool AssetHasTags(int index, int kind, const char** texts, int count, bool all);
  // The indices of the assets of a kind (-1 every kind) carrying any of the
  // tags, in table order; a runner allocation the caller frees (null when
  // none of the texts is a known tag).
  static int* FindAssetsIds(const char** texts, int kind, int count, int* found);
  // The names of the assets of every kind carrying any of the tags; the
  // array is the caller's to free, the names are the resources'.
  static const char** FindAssetNames(const char** texts, int count, int* found);
  // Forgets every tag and tagged asset (a game without a TAGS chunk has none).
  static void Reset();
};

// The TAGS chunk's loader, registered by Tags_Init.
bool Tags_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
void Tags_Init();
