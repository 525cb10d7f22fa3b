#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"

namespace runner_test {

// A mutable copy of writer output that also serves as the loaded image.
struct Image {
  std::vector<uint8_t> bytes;
  explicit Image(std::vector<uint8_t> b) : bytes(std::move(b)) {}
  uint8_t* data() { return bytes.data(); }
  uint32_t size() const { return uint32_t(bytes.size()); }
};

// Stands in for start-up's second pass in a loader module's tests: makes the
// file the game image and hands every chunk whose tag has a registered loader
// to that loader. Chunks without a loader (the header, say) are skipped. False
// when a loader finds its chunk malformed or a chunk leaves the file.
inline bool DriveChunks(uint8_t* image, uint32_t length) {
  Wad_SetImage(image, length);
  bool loaded = true;
  uint32_t offset = 8;
  while (offset < length) {
    if (length - offset < 8) return false;
    const uint32_t tag = ReadU32LE(image + offset);
    const uint32_t size = ReadU32LE(image + offset + 4);
    if (size > length - offset - 8) return false;
    const ChunkLoader loader = FindChunkLoader(tag);
    if (size > 0 && loader != nullptr && loader(image + offset + 8, size, image) == ChunkResult::Malformed) {
      dbg_csol->Output("Chunk %s could not be loaded\n", TagText(tag).text);
      loaded = false;
    }
    offset += 8 + size;
  }
  return loaded;
}

inline bool DriveChunks(Image& image) { return DriveChunks(image.data(), image.size()); }

}  // namespace runner_test
