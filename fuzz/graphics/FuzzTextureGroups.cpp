// Arbitrary bytes as a texture-group chunk that is also the whole image, so
// every offset in it is checked against the input; a chunk that reads is
// walked as the page loads and lookups walk it.
#include <cstdint>
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureGroups.h"

namespace {

// The lists point into the file, possibly unaligned.
int64_t Sum(const int32_t* list, int count) {
  int64_t sum = 0;
  for (int k = 0; k < count; ++k) sum += int32_t(ReadU32LE(reinterpret_cast<const uint8_t*>(list + k)));
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (TextureGroupInfo_Load(image.data(), uint32_t(size), image.data()) == ChunkResult::Loaded) {
    const int ids[] = {7, 3, 5};
    TextureGroupInfo_RemapIndices(ids, 3);
    for (int i = 0; i < TextureGroupInfo_Count(); ++i) {
      const TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(i);
      int index;
      TextureGroupInfo_Find(group->name, &index);
      volatile int64_t sink = 0;
      sink = sink + Sum(group->sprites, group->spriteCount) + Sum(group->fonts, group->fontCount) +
             Sum(group->tilesets, group->tilesetCount);
    }
  }
  TextureGroupInfo_Reset();
  Wad_SetImage(nullptr, 0);
  return 0;
}
