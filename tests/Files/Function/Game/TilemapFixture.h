// A current room with one layer holding a 3 x 2 tilemap at (100, 50) over a
// tileset of 4 x 4 tiles cut from an 8 x 8 image (2 columns, 4 tiles, tile
// i showing image tile i), whose collision sprite 1 has a mask in which only
// image column 4 (the left column of tile 1) is set.
#pragma once

#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"
#include "tests/Files/Tileset/TilesetTestSupport.h"

namespace commands_test {

class TilemapGame : public CommandsGame {
 protected:
  static constexpr int kTilesetSprite = 1;

  void SetUp() override {
    CommandsGame::SetUp();
    CLayerManager::m_CurrentElementID = 0;
    CLayerManager::Init();
    Tileset_Init();
    gamedata::TilesetSpec spec = tileset_test::Grid("ts_test", 4, 4, 2, 4);
    spec.collisionSprite = kTilesetSprite;
    ASSERT_TRUE(tileset_test::LoadTilesets({spec}, {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}}, m_tilesetImage));
    sprite_test::SpriteShape shape;
    shape.bbox = {0, 0, 7, 7};
    shape.collisionKind = COLLISION_KIND_PRECISE;
    CSprite* sprite = sprite_test::PutSprite(kTilesetSprite, shape);
    sprite->i_width = sprite->i_height = 8;
    m_mask.assign(8, 0x08);  // bit of column 4 in every row
    sprite->i_maskData = m_mask.data();
    sprite->i_numMasks = 1;
    sprite->i_maskPerFrame = false;
    m_layer = CLayerManager::AddLayer(m_room.get(), 0, "Tiles");
    m_tilemap = CLayerManager::GetNewTilemapElement();
    m_tilemap->m_backgroundIndex = 0;
    m_tilemap->m_x = 100;
    m_tilemap->m_y = 50;
    m_tilemap->m_mapWidth = 3;
    m_tilemap->m_mapHeight = 2;
    m_tilemap->m_pTiles = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(6 * sizeof(uint32_t)));
    m_id = CLayerManager::AddNewElement(m_room.get(), m_layer, m_tilemap, false);
  }
  void TearDown() override {
    CSprite* sprite = Sprite_Data(kTilesetSprite);
    if (sprite != nullptr) sprite->i_maskData = nullptr;
    CLayerManager::CleanRoomLayers(m_room.get());
    CLayerManager::m_TiledataMask = kTileDefaultMask;
    FINALIZE_Tileset();
    CommandsGame::TearDown();
  }
  void SetCell(int column, int row, uint32_t word) {
    m_tilemap->m_pTiles[size_t(row) * size_t(m_tilemap->m_mapWidth) + size_t(column)] = word;
  }
  void SetPrecise(bool precise) {
    Sprite_Data(kTilesetSprite)->i_collisionKind = precise ? COLLISION_KIND_PRECISE : 0;
  }

  std::vector<uint8_t> m_tilesetImage;
  std::vector<uint8_t> m_mask;
  CLayer* m_layer = nullptr;
  CLayerTilemapElement* m_tilemap = nullptr;
  int m_id = -1;
};

}  // namespace commands_test
