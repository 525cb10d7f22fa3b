// A tilemap cell: one 32-bit word naming a tile of the tileset and how it is
// drawn. Words are used only after the global mask and the tilemap's own
// mask are applied; the cell keeps the word as written.
#pragma once

#include <cstdint>

constexpr uint32_t kTileIndexMask = 0x7FFFF;  // 0: the empty tile
constexpr uint32_t kTileMirror = 0x10000000;
constexpr uint32_t kTileFlip = 0x20000000;
constexpr uint32_t kTileRotate = 0x40000000;
constexpr uint32_t kTileDefaultMask = 0x7FFFFFFF;

// The word as drawing and the index tests see it.
inline uint32_t TileData_Masked(uint32_t word, uint32_t globalMask, uint32_t tilemapMask) {
  return word & globalMask & tilemapMask;
}
inline uint32_t TileData_Index(uint32_t maskedWord) { return maskedWord & kTileIndexMask; }
inline bool TileData_Draws(uint32_t maskedWord) { return TileData_Index(maskedWord) != 0; }
// Quarter turns clockwise, 0 to 3: bits 30 and 31 read as one number. The
// default global mask clears bit 31, so only 0 and 1 reach drawing and
// collisions unless a game widens it.
inline int TileData_Turns(uint32_t maskedWord) { return int(maskedWord >> 30); }
