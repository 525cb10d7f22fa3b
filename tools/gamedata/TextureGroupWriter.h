#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One texture group: texts (an empty directory or extension is written as
// the offset 0) and its four lists; `textures` holds page indices of the
// "TXTR" list.
struct TextureGroupSpec {
  std::string name;
  std::string directory;
  std::string extension;
  int32_t loadType = 0;  // 0 default, 1 dynamic
  std::vector<int32_t> textures, sprites, fonts, tilesets;
};

// Adds the "TGIN" chunk: version, count, an offset per 32-byte group record,
// the records, then each record's counted lists.
ChunkBuilder& WriteTextureGroups(GameDataWriter& writer, const std::vector<TextureGroupSpec>& groups,
                                 int32_t version = 1);

// One embedded image: its name and where its page entry is (a label handed
// out by WritePageEntries).
struct EmbeddedImageSpec {
  std::string name;
  Label entry;
};

// Adds the "EMBI" chunk: version 1, count, then a name offset and an entry
// offset per image.
ChunkBuilder& WriteEmbeddedImages(GameDataWriter& writer, const std::vector<EmbeddedImageSpec>& images);

// Writes a page kept outside the data file under `root`, by the name the
// runner looks for (group null: a page without a group, named by its index
// in the "TXTR" list). False when the name is too long or the file cannot be
// written.
bool WriteTexturePageFile(const std::string& root, const TextureGroupSpec* group, int groupPage,
                          int pageIndex, const std::vector<uint8_t>& image);

}  // namespace gamedata
