// Arbitrary bytes as an embedded-images chunk that is also the whole image;
// every name and entry that reads is looked at as the fallback set-up does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (EmbeddedImages_Load(image.data(), uint32_t(size), image.data()) == ChunkResult::Loaded) {
    volatile size_t sink = 0;
    for (int i = 0; i < EmbeddedImage_Count(); ++i) {
      const EmbeddedImage* embedded = EmbeddedImage_Get(i);
      if (embedded->name != nullptr) sink = sink + std::strlen(embedded->name);
      if (embedded->entry != nullptr) {
        QJTPageEntry entry;
        std::memcpy(&entry, embedded->entry, sizeof entry);
        sink = sink + size_t(entry.tp);
      }
    }
    SetupFallbackTexture();
  }
  EmbeddedImages_Reset();
  g_pFallbackTexture = nullptr;
  Wad_SetImage(nullptr, 0);
  return 0;
}
