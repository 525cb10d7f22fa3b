// Arbitrary bytes as an external texture-page file, handed over as the page
// loader hands a file it read: the texture record takes the block.
#include <cstdint>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 24)) return 0;
  auto* file = static_cast<unsigned char*>(QJ_MEM_ALLOC(size));
  std::memcpy(file, data, size);
  ImageInfo info;
  Texture* texture =
      Graphics::CreateTextureFromFile(file, unsigned(size), &info, eTextureFormat_RGBA8, size & 1);
  Texture_DeleteRecord(texture);
  return 0;
}
