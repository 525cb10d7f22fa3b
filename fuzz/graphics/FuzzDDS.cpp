/*
 * Feeds arbitrary bytes to the DDS header reader, then to the full decoder whatever the header
 * reader answered.
 */
#include <cstddef>
#include <cstdint>

#include "Files/Graphics/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w, h, mips, extra1, extra2;
  eTextureFormat format = eTextureFormat_None;
  ReadDDSFileHeader(data, int(size), &w, &h, &mips, &format, false, &extra1, &extra2);
  FreeDDSFile(ReadDDSFile(data, int(size), &w, &h, &mips, &format, false, &extra1, &extra2));
  return 0;
}
