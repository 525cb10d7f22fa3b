#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One tileset record. Format 2 and later carry the tile geometry, the
// animation table (tile i's frames at i x frameCount) and the collision
// sprite; older records end after the format word.
struct TilesetSpec {
  bool empty = false;  // the slot's offset is 0
  std::string name;
  bool transparent = false, smooth = false, preload = false;
  int entry = -1;  // page entry index into the labels (-1: offset 0)
  int32_t format = 2;
  int32_t tileWidth = 0, tileHeight = 0;
  int32_t separatorX = 0, separatorY = 0;
  int32_t columns = 0;
  int32_t frameCount = 1;
  int32_t tileCount = 0;
  int32_t collisionSprite = -1;
  int64_t frameLengthUs = 0;
  std::vector<uint32_t> tiles;  // written as given
  // Test seam for broken files: the tile count word written instead of tileCount.
  bool overrideTileCount = false;
  int32_t tileCountWord = 0;
};

// Adds the "BGND" chunk: the count, an offset per tileset (0 for an empty
// slot), then each record with its tile table.
ChunkBuilder& WriteTilesets(GameDataWriter& writer, const std::vector<TilesetSpec>& tilesets,
                            const std::vector<Label>& entries);

}  // namespace gamedata
