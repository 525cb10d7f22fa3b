/*
 * Turns a chunk of file-offset records into a table of name and texture-page-entry pairs, which
 * lookups scan in file order. A load empties the table first and fills it only once all records
 * have resolved, so a failed load leaves it empty. Pointers handed out by the lookups point into
 * the table's own storage, so the next load or reset invalidates them.
 */
#include "Files/Graphics/EmbeddedImages.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureTable.h"

namespace {

std::vector<EmbeddedImage> g_embeddedImages;

}  // namespace

ChunkResult EmbeddedImages_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  EmbeddedImages_Reset();
  uint32_t version, count;
  if (!Chunk_Word(chunk, length, 0, version) || !Chunk_Word(chunk, length, 1, count)) {
    Wad_NoteProblem(0, "the embedded-images chunk is shorter than its version and count");
    return ChunkResult::Malformed;
  }
  if (version != 1) return ChunkResult::Refused;
  // Two header words plus two words per record, four bytes each: a count of 3 needs (3 * 2 + 2) *
  // 4 = 32 bytes. The 64-bit sum cannot wrap for a huge count, and passing it bounds the
  // allocation below by the chunk's length.
  if ((uint64_t(count) * 2 + 2) * 4 > length) {
    Wad_NoteProblem(0, "%u embedded-image records run past the chunk", count);
    return ChunkResult::Malformed;
  }
  std::vector<EmbeddedImage> images(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = chunk + 8 + size_t(i) * 8;
    uint8_t* entry;
    if (!Wad_Text(ReadU32LE(record), images[i].name) ||
        !Wad_Pointer(ReadU32LE(record + 4), sizeof(QJTPageEntry), entry))
      return ChunkResult::Malformed;
    images[i].entry = reinterpret_cast<const QJTPageEntry*>(entry);
  }
  g_embeddedImages = std::move(images);
  return ChunkResult::Loaded;
}

int EmbeddedImage_Count() { return int(g_embeddedImages.size()); }

EmbeddedImage* EmbeddedImage_Get(int index) {
  if (index < 0 || size_t(index) >= g_embeddedImages.size()) return nullptr;
  return &g_embeddedImages[size_t(index)];
}

EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring) {
  if (name == nullptr) return nullptr;
  for (EmbeddedImage& image : g_embeddedImages) {
    // strstr and strcmp need a real string, so nameless records never match.
    if (image.name == nullptr) continue;
    if (substring ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0)
      return &image;
  }
  return nullptr;
}

// Loading and resetting leave g_pFallbackTexture as it was, so this has to run again after either.
void SetupFallbackTexture() {
  const EmbeddedImage* image = EmbeddedImage_Find("fallbacktexture", true);
  g_pFallbackTexture = image != nullptr ? image->entry : nullptr;
}

void EmbeddedImages_Reset() { g_embeddedImages.clear(); }
