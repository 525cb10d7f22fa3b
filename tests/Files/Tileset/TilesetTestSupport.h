// Tilesets for tests: a BGND chunk written by the game data writer (with its
// page entries) and read by the real loader into the real table.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/Tileset/Tileset.h"
#include "Files/Tileset/TilesetTable.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tools/gamedata/TextureWriter.h"
#include "tools/gamedata/TilesetWriter.h"

namespace tileset_test {

// Writes the entries and tilesets into `image` and reads the tilesets; the
// image stays the game image.
inline bool LoadTilesets(const std::vector<gamedata::TilesetSpec>& tilesets,
                         const std::vector<gamedata::PageEntrySpec>& entries, std::vector<uint8_t>& image) {
  gamedata::GameDataWriter writer;
  std::vector<gamedata::Label> labels;
  gamedata::WritePageEntries(writer, entries, &labels);
  gamedata::WriteTilesets(writer, tilesets, labels);
  image = writer.Finish();
  Wad_SetImage(image.data(), uint32_t(image.size()));
  uint32_t length = 0;
  uint8_t* chunk = sprite_test::FindChunk(image, "BGND", &length);
  return chunk != nullptr && Tileset_Load(chunk, length, image.data());
}

// A tileset of `count` tiles of tw x th in `columns` columns, one frame each
// (tile i shows image tile i), over page entry 0 when there is one.
inline gamedata::TilesetSpec Grid(const char* name, int tw, int th, int columns, int count) {
  gamedata::TilesetSpec spec;
  spec.name = name;
  spec.entry = 0;
  spec.tileWidth = tw;
  spec.tileHeight = th;
  spec.columns = columns;
  spec.frameCount = 1;
  spec.tileCount = count;
  for (int i = 0; i < count; ++i) spec.tiles.push_back(uint32_t(i));
  return spec;
}

}  // namespace tileset_test
