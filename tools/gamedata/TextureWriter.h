#pragma once

#include <cstdint>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One texture page: its encoded image (empty: kept in an external file, data
// offset 0) and the page record's fields.
struct TexturePageSpec {
  bool allowScale = false;
  int32_t mipLevels = 0;
  int32_t width = 0;  // the page image's size as the record states it
  int32_t height = 0;
  int32_t groupPage = 0;
  std::vector<uint8_t> image;
};

// One texture-page entry: eleven 16-bit fields; `page` is the index of its
// page in the "TXTR" list.
struct PageEntrySpec {
  int16_t x = 0, y = 0, width = 0, height = 0;
  int16_t xOffset = 0, yOffset = 0, cropWidth = 0, cropHeight = 0;
  int16_t originalWidth = 0, originalHeight = 0;
  int16_t page = 0;
};

// Adds the "TPAG" chunk: the entry count, an offset per entry, then the
// 22-byte entries. Entry i's position is `labels[i]` (for records that point
// at it) when labels is given.
ChunkBuilder& WritePageEntries(GameDataWriter& writer, const std::vector<PageEntrySpec>& entries,
                               std::vector<Label>* labels = nullptr);

// Adds the "TXTR" chunk: the page count, an offset per page record, the
// 28-byte records (flags, mip levels, data size, width, height, group page,
// data offset), then each page's image on a 4-byte boundary.
ChunkBuilder& WriteTexturePages(GameDataWriter& writer, const std::vector<TexturePageSpec>& pages);

}  // namespace gamedata
