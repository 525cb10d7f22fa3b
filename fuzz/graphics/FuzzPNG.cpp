/*
 * Decodes arbitrary bytes as PNG once the header passes.
 */
#include <cstddef>
#include <cstdint>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/PNGFile.h"
#include "FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  if (!ReadPNGFileHeader(data, int(size), &w, &h, false) || !ReasonableSize(w, h)) return 0;
  // The input length picks the scale, 0 to 4: 13 bytes give 3.
  g_TextureScale = int(size % 5);
  if (ReadPNGFile(data, int(size), &w, &h, size & 1)) FreePNGFile();
  g_TextureScale = 1;
  return 0;
}
