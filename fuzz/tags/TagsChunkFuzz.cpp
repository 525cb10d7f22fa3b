// Arbitrary bytes as a TAGS chunk whose image is the chunk itself, so every
// tag and record offset is checked against it; then the tag operations on
// whatever loaded.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Tags/TagManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  CTagManager::Reset();
  if (CTagManager::LoadFromChunk(image.data(), uint32_t(size), image.data())) {
    const char* texts[] = {"a", "", "enemy"};
    int found = 0;
    QJ_MEM_FREE(CTagManager::FindAssetsIds(texts, -1, 3, &found));
    CTagManager::AddTags(1, 1, texts, 3);
    CTagManager::AssetHasTags(1, 1, texts, 3, true);
    CTagManager::RemoveTags(1, 1, texts, 3);
    CTagManager::RemoveAllTags(1, 1);
  }
  CTagManager::Reset();
  Wad_SetImage(nullptr, 0);
  return 0;
}
