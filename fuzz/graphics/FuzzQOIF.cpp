/*
 * Decodes arbitrary bytes as QOIF, but only after the header reads and claims at most 65536
 * pixels.
 */
#include <cstddef>
#include <cstdint>

#include "Files/Graphics/ImageDecode.h"
#include "FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  if (!ReadQOIFFileHeader(data, int(size), &w, &h, false) || !ReasonableSize(w, h)) return 0;
  FreeQOIFFile(ReadQOIFFile(data, int(size), &w, &h, false));
  return 0;
}
