#pragma once

#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"

// Walks the chunks of a container from offset 8: a tag word, a length word and
// that many bytes, each chunk on a multiple of 4. visit(tag, data, length)
// returns false to stop. False, after a message on the debug console, when a
// chunk is misaligned or its header or data leave the image.
template <class Visit>
bool WalkChunks(uint8_t* image, uint32_t length, Visit&& visit) {
  uint32_t offset = 8;
  while (offset < length) {
    if ((offset & 0x3) != 0) {
      QJAssertFailed("(offset&0x3) == 0", __FILE__, __LINE__);
      return false;
    }
    if (length - offset < 8) {
      dbg_csol->Output("Chunk header at offset %u runs past the end of the file (%u bytes)\n", offset,
                       length);
      return false;
    }
    const uint32_t tag = ReadU32LE(image + offset);
    const uint32_t size = ReadU32LE(image + offset + 4);
    if (size > length - offset - 8) {
      dbg_csol->Output("Chunk %s at offset %u: length %u runs past the end of the file (%u bytes)\n",
                       TagText(tag).text, offset, size, length);
      return false;
    }
    if (!visit(tag, image + offset + 8, size)) return false;
    offset += 8 + size;
  }
  return true;
}
