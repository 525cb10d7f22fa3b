/*
 * Finds tilemap elements, turns their cells into writable arrays, and works out which part of a
 * tileset image a cell shows. Resizing decodes first, because it copies cells as plain words. For
 * drawing, Tilemap_ImageTile turns a masked cell word into an image tile, and a nonzero result
 * goes on to Tilemap_ImageCorners together with the word's orientation bits.
 */
#include "Files/Tileset/Tilemap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"
#include "Files/Room/TileMapDecode.h"
#include "Files/Tileset/Tileset.h"

CLayerTilemapElement* Tilemap_Find(CRoom* room, int id, CLayer** layer) {
  if (room == nullptr) return nullptr;
  CLayer* owner = nullptr;
  CLayerElementBase* element = CLayerManager::GetElementFromID(room, id, &owner);
  if (element == nullptr || element->m_type != eLayerElementType_Tilemap) return nullptr;
  if (layer != nullptr) *layer = owner;
  return static_cast<CLayerTilemapElement*>(element);
}

void Tilemap_DecodeCells(CLayerTilemapElement* tilemap) {
  // Lying inside the data file is what marks cells as still encoded. Once the pointer is replaced
  // below, further calls return here.
  if (tilemap->m_pTiles == nullptr || !MemoryInWad(tilemap->m_pTiles)) return;
  const int64_t count = int64_t(std::max(tilemap->m_mapWidth, 0)) * std::max(tilemap->m_mapHeight, 0);
  // At least one word is allocated, so a map without cells also ends up with a block outside the
  // data file.
  auto* words = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(size_t(std::max<int64_t>(count, 1)) * 4));
  const auto* encoded = reinterpret_cast<const uint8_t*>(tilemap->m_pTiles);
  // The encoded length is not stored here, so the decoder gets the distance to the end of the data
  // file as its bound.
  DecodeTileMap(encoded, size_t(g_pWADEndAddress - encoded), words, count);
  tilemap->m_pTiles = words;
}

void Tilemap_Resize(CLayerTilemapElement* tilemap, int width, int height) {
  if (width == tilemap->m_mapWidth && height == tilemap->m_mapHeight) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
  Tilemap_DecodeCells(tilemap);
  auto* words = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(size_t(width) * size_t(height) * 4));
  uint32_t* old = tilemap->m_pTiles;
  if (old != nullptr) {
    const int rows = std::min(height, tilemap->m_mapHeight), columns = std::min(width, tilemap->m_mapWidth);
    // Rows are copied one by one because their start moves with the width: going from 4 x 3 to 6 x
    // 2, row 1 moves from word 4 to word 6, and two rows of four cells are kept.
    for (int row = 0; row < rows; ++row)
      std::memcpy(words + size_t(row) * size_t(width), old + size_t(row) * size_t(tilemap->m_mapWidth),
                  size_t(std::max(columns, 0)) * 4);
    if (!MemoryInWad(old)) QJ_MEM_FREE(old);
  }
  tilemap->m_pTiles = words;
  tilemap->m_mapWidth = width;
  tilemap->m_mapHeight = height;
}

uint32_t Tilemap_ImageTile(const CTileset& tileset, uint32_t maskedWord, int frame) {
  const uint32_t index = TileData_Index(maskedWord);
  if (index == 0 || tileset.tileWidth <= 0 || tileset.tileHeight <= 0) return 0;
  // A tile wider than the image gives zero columns, which Tilemap_ImageCorners would divide by.
  if (tileset.GetWidth() / tileset.tileWidth <= 0) return 0;
  return tileset.TileAt(index, frame);
}

void Tilemap_ImageCorners(const CTileset& tileset, uint32_t tile, uint32_t word, ColVertTex* corners) {
  // Needs a tileset that passed the checks in Tilemap_ImageTile. With a 64 pixel wide image and 16
  // x 16 tiles there are 4 columns, so tile 6 is column 2, row 1 and spans 32,16 to 48,32.
  const int columns = tileset.GetWidth() / tileset.tileWidth;
  const float left = float(int(tile % uint32_t(columns)) * tileset.tileWidth);
  const float top = float(int(tile / uint32_t(columns)) * tileset.tileHeight);
  const float right = left + float(tileset.tileWidth), bottom = top + float(tileset.tileHeight);
  // Corners 0 to 3: top-left, top-right, bottom-right, bottom-left.
  float u[4] = {left, right, right, left}, v[4] = {top, top, bottom, bottom};
  // Corner 0 takes what corner a held, corner 1 what b held, and so on. Reading from copies keeps
  // corners already written from being read again.
  auto order = [&](int a, int b, int c, int d) {
    const float ou[4] = {u[0], u[1], u[2], u[3]}, ov[4] = {v[0], v[1], v[2], v[3]};
    const int from[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) u[i] = ou[from[i]], v[i] = ov[from[i]];
  };
  // Mirror and flip come before the turn; turning first would give another picture for odd turns
  // when just one of the two is set.
  if ((word & kTileMirror) != 0) order(1, 0, 3, 2);
  if ((word & kTileFlip) != 0) order(3, 2, 1, 0);
  switch (TileData_Turns(word)) {
    case 1:
      // One clockwise quarter turn: the top-left corner now shows the image's bottom-left, the
      // top-right its top-left.
      order(3, 0, 1, 2);
      break;
    case 2:
      order(2, 3, 0, 1);
      break;
    case 3:
      order(1, 2, 3, 0);
      break;
    default:
      break;
  }
  *corners = {u[0], v[0], u[1], v[1], u[2], v[2], u[3], v[3]};
}
