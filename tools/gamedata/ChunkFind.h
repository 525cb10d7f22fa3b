// The body of the first chunk with a tag in a written file, for programs
// that hand one chunk to its loader.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/GameReader/FileLayout.h"

namespace gamedata {

// Null when the file holds no such chunk.
inline uint8_t* FindChunk(std::vector<uint8_t>& image, const char (&tag)[5], uint32_t* length) {
  for (uint64_t at = 8; at + 8 <= image.size(); at += 8 + uint64_t(ReadU32LE(image.data() + at + 4))) {
    if (ReadU32LE(image.data() + at) != ChunkTag(tag)) continue;
    *length = ReadU32LE(image.data() + at + 4);
    return image.data() + at + 8;
  }
  return nullptr;
}

}  // namespace gamedata
