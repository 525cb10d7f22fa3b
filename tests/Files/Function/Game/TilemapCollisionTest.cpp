// Collisions against tilemaps: which cell a point falls in, solid pixels of
// mirrored and turned precise tiles, the half-pixel box rule, the instance
// put back in place, and tilemaps named by ids that are not tilemaps.
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/InstanceHandlers.h"
#include "Files/Function/Game/TilemapCollision.h"
#include "tests/Files/Function/Game/TilemapFixture.h"

namespace commands_test {
namespace {

class TilemapCollision : public TilemapGame {};

TEST_F(TilemapCollision, APointBelongsToTheCellWhoseLeftAndTopEdgesItLiesOn) {
  SetPrecise(false);
  SetCell(0, 0, 3);
  SetCell(2, 1, 3);
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {
      {100, 50, true},     {103.99f, 53.99f, true}, {104, 50, false},  // (1, 0) is empty
      {99.99f, 50, false}, {100, 49.99f, false},    {111.9f, 57.9f, true},
      {112, 57, false},    {111, 58, false},        {-1e30f, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(Tilemap_PointPlace(c.x, c.y, m_id, nullptr), c.hit);
  }
  // The layer offset moves the map.
  m_layer->m_xoffset = 100;
  EXPECT_FALSE(Tilemap_PointPlace(100, 50, m_id, nullptr));
  EXPECT_TRUE(Tilemap_PointPlace(200, 50, m_id, nullptr));
}

TEST_F(TilemapCollision, EmptyMissingAndUnanimatedTilesNeverHit) {
  SetPrecise(false);
  struct Case {
    const char* what;
    uint32_t word;
  } cases[] = {{"empty", 0}, {"past the tile count", 4}, {"far past it", 0x7FFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCell(0, 0, c.word);
    EXPECT_FALSE(Tilemap_PointPlace(101, 51, m_id, nullptr));
    EXPECT_FALSE(Tilemap_CollisionRect(90, 40, 130, 70, m_id, nullptr, true));
  }
  SetCell(0, 0, 3);
  m_tilemap->m_tiledataMask = 0x7FFFFFFC;  // the index reads as 0
  EXPECT_FALSE(Tilemap_PointPlace(101, 51, m_id, nullptr));
}

TEST_F(TilemapCollision, PreciseTilesAreSolidWhereTheTurnedMaskIs) {
  // Tile 1's solid column is its left one; mirrored the right one; turned a
  // quarter clockwise the top row.
  struct Case {
    const char* what;
    uint32_t word;
    float x, y;
    bool hit;
  } cases[] = {
      {"plain left", 1, 100.5f, 52, true},
      {"plain right", 1, 103.5f, 52, false},
      {"mirrored left", 1 | kTileMirror, 100.5f, 52, false},
      {"mirrored right", 1 | kTileMirror, 103.7f, 52, true},
      {"rotated top", 1 | kTileRotate, 101.5f, 50.2f, true},
      {"rotated bottom", 1 | kTileRotate, 101.5f, 53, false},
      {"rotated left", 1 | kTileRotate, 100.2f, 52, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCell(0, 0, c.word);
    EXPECT_EQ(Tilemap_PointPlace(c.x, c.y, m_id, nullptr), c.hit);
    EXPECT_EQ(Tilemap_CollisionRect(c.x - 0.2f, c.y - 0.2f, c.x + 0.2f, c.y + 0.2f, m_id, nullptr, true),
              c.hit);
  }
}

TEST_F(TilemapCollision, RotationCodeThreeIsThreeQuarterTurns) {
  // Only masks that keep bit 31 let the code through: the left column then
  // lies along the bottom row.
  CLayerManager::m_TiledataMask = 0xFFFFFFFF;
  m_tilemap->m_tiledataMask = 0xFFFFFFFF;
  SetCell(0, 0, 1 | 0xC0000000u);
  EXPECT_TRUE(Tilemap_PointPlace(101.5f, 53.8f, m_id, nullptr));
  EXPECT_FALSE(Tilemap_PointPlace(101.5f, 50.5f, m_id, nullptr));
  EXPECT_FALSE(Tilemap_PointPlace(100.2f, 52, m_id, nullptr));
  EXPECT_TRUE(Tilemap_CollisionRect(100, 53.2f, 104, 54, m_id, nullptr, true));
  EXPECT_FALSE(Tilemap_CollisionRect(100, 50, 104, 52.5f, m_id, nullptr, true));
}

TEST_F(TilemapCollision, ShapesMeetSolidPixelsOnlyWhenPrecise) {
  SetCell(1, 0, 1);  // cell x 104..108, solid column x 104..105
  EXPECT_TRUE(Tilemap_CollisionRect(104, 50, 105, 51, m_id, nullptr, true));
  EXPECT_FALSE(Tilemap_CollisionRect(106, 50, 107.5f, 53, m_id, nullptr, true));
  EXPECT_TRUE(Tilemap_CollisionRect(106, 50, 107.5f, 53, m_id, nullptr, false));
  EXPECT_TRUE(Tilemap_CollisionLine(110, 52, 100, 52, m_id, nullptr, true));  // right to left
  EXPECT_FALSE(Tilemap_CollisionLine(106, 50, 107, 53, m_id, nullptr, true));
  EXPECT_TRUE(Tilemap_CollisionEllipse(103, 50, 106, 53, m_id, nullptr, true));
  EXPECT_FALSE(Tilemap_CollisionEllipse(106, 50, 108, 53, m_id, nullptr, true));
  // A hit list gets the tilemap's reference.
  CDS_List hits;
  EXPECT_TRUE(Tilemap_PointPlace(104.5f, 51, m_id, &hits));
  ASSERT_EQ(hits.Size(), 1);
  EXPECT_EQ(hits.GetValue(0)->Kind(), VALUE_REF);
  EXPECT_EQ(int32_t(hits.GetValue(0)->v64), m_id);
}

TEST_F(TilemapCollision, TheLineTestReadsTheLastTexelsFromTheOnesBefore) {
  const CSprite* sprite = Sprite_Data(kTilesetSprite);
  std::vector<uint8_t> lastColumn(8, 0x10);  // only column 3
  const ColVertPos pos{0, 0, 4, 0, 4, 4, 0, 4};
  const ColVertTex tex{0, 0, 4, 0, 4, 4, 0, 4};
  EXPECT_TRUE(
      sprite->PreciseCollisionTilemapLine(lastColumn.data(), &pos, &tex, 4, 0, 4, 3));  // u = 4 reads 3
  EXPECT_FALSE(sprite->PreciseCollisionTilemapLine(lastColumn.data(), &pos, &tex, 4.5f, 0, 4.5f, 3));
  EXPECT_FALSE(sprite->PreciseCollisionTilemapRect(lastColumn.data(), &pos, &tex, 4, 0, 5, 3));
  EXPECT_TRUE(CSprite::CollisionTilemapLine(&pos, 2, 2, 2, 2));
  EXPECT_FALSE(CSprite::CollisionTilemapLine(&pos, 4, 2, 4, 2));       // the right edge is outside a point
  EXPECT_FALSE(CSprite::CollisionTilemapEllipse(&pos, 4, 4, 10, 10));  // touches at the box's corner only
}

TEST_F(TilemapCollision, AnInstanceBoxMustReachHalfAPixelIntoACellAndIsPutBack) {
  SetPrecise(false);
  SetCell(0, 0, 3);
  CInstance* instance = Add(kPlain, 0, 0);
  instance->SetSpriteIndex(kBoxSprite);
  struct Case {
    float x;
    bool hit;
  } cases[] = {{90.6f, true}, {90.4f, false}, {111.4f, false}, {103.4f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Tilemap_InstancePlace(instance, c.x, 50, m_id, nullptr, true), c.hit);
    EXPECT_EQ(instance->i_x, 0);
    EXPECT_EQ(instance->i_y, 0);
  }
  // The built-ins' placement test sees the tilemap too.
  RValue target;
  RValue_SetRef(&target, REFTYPE_TILEMAP, m_id);
  EXPECT_EQ(PerformColTest(instance, 95, 45, &target), int64_t(target.v64));
  EXPECT_EQ(PerformColTest(instance, 50, 45, &target), -1);
  EXPECT_EQ(instance->i_x, 0);
  // instance_place with an array holding the tilemap answers the tilemap.
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(1);
  array->m_Array[0] = target;
  RValue arguments[3];
  RValue_SetReal(&arguments[0], 95);
  RValue_SetReal(&arguments[1], 45);
  RValue_SetArray(&arguments[2], array);
  RValue result;
  RValue_SetUndefined(&result);
  F_InstancePlace(result, instance, nullptr, 3, arguments);
  EXPECT_EQ(result.Kind(), VALUE_REF);
  EXPECT_EQ(result.v64, target.v64);
  FREE_RValue(&result);
  FREE_RValue(&arguments[2]);
}

TEST_F(TilemapCollision, IdsThatNameNoTilemapAreFalseWithoutAnError) {
  SetPrecise(false);
  SetCell(0, 0, 3);
  CLayerSpriteElement* other = CLayerManager::GetNewSpriteElement();
  const int otherId = CLayerManager::AddNewElement(m_room.get(), m_layer, other, false);
  for (int id : {otherId, 999, -1}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(Tilemap_PointPlace(101, 51, id, nullptr)); }), "");
  }
  float x = 0, y = 0;
  EXPECT_TRUE(Tilemap_ElementPosition(m_id, &x, &y));
  EXPECT_EQ(x, 100);
  CLayerManager::RemoveLayer(m_room.get(), m_layer->m_id);
  m_tilemap = nullptr;
  EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(Tilemap_PointPlace(101, 51, m_id, nullptr)); }), "");
  EXPECT_FALSE(Tilemap_ElementPosition(m_id, &x, &y));
  // A tileset that does not exist is an error.
  m_layer = CLayerManager::AddLayer(m_room.get(), 0, "Again");
  CLayerTilemapElement* lost = CLayerManager::GetNewTilemapElement();
  lost->m_backgroundIndex = 7;
  lost->m_mapWidth = lost->m_mapHeight = 1;
  lost->m_pTiles = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(4));
  const int lostId = CLayerManager::AddNewElement(m_room.get(), m_layer, lost, false);
  EXPECT_EQ(ErrorOf([&] { Tilemap_PointPlace(0, 0, lostId, nullptr); }),
            "Tilemap_PointPlace() - could not find tileset for this map");
}

}  // namespace
}  // namespace commands_test
