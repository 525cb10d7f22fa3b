// Arbitrary bytes as an image file a tileset is made from: told apart by
// their first bytes, decoded, and turned into the CPU copy and local entry
// (textures on the null back end). Headers claiming large images are skipped:
// they would only measure the allocator.
#include <cstddef>
#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Tileset/Tileset.h"

namespace {

bool ReasonableImage(const uint8_t* data, int size) {
  int w = 0, h = 0;
  const bool known = ReadPNGFileHeader(data, size, &w, &h, false) ||
                     ReadJPEGFileHeader(data, size, &w, &h, false) ||
                     ReadGIFFileHeader(data, size, &w, &h, false);
  return !known || (w > 0 && h > 0 && int64_t(w) * h <= (1 << 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !ReasonableImage(data, int(size))) return 0;
  g_fInhibitDefaultOutput = true;
  CTileset tileset;
  if (tileset.LoadFromFileData("fuzz", data, int(size), true, true, false, true) && tileset.bitmap != nullptr)
    (void)tileset.GenerateBitmapData();  // has a copy already: refused without touching the page
  return 0;
}
