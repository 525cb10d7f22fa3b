// Layers in a saved game: the form value by value, what each element kind
// keeps and loses, and damaged forms that must leave the room alone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ScriptRef.h"
#include "LayerTestSupport.h"

namespace layer_test {
namespace {

using Ops = CLayerManager;

// The buffer starts at 16 bytes, less than the 50 of the shortest header used here, so saving has
// to grow it.
std::unique_ptr<IBuffer> NewSave() { return std::make_unique<IBuffer>(16, eBuffer_Format_Grow, 1); }

// Copies the bytes instead of casting the pointer, because words behind the name need not be
// aligned: with a two-byte name the next one starts at offset 6.
int32_t WordAt(const IBuffer& buffer, int offset) {
  int32_t word = 0;
  std::memcpy(&word, buffer.Data() + offset, 4);
  return word;
}

RValue& NothingToDo(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

class LayerSaving : public LayerTest {
 protected:
  // Saves `layer`, then reads it into a fresh room.
  CLayer* RoundTrip(CLayer* layer) {
    m_save = NewSave();
    layer->Serialize(m_save.get());
    // Writing leaves the position at the end of the form, so it is rewound before reading.
    m_save->Seek(eBuffer_Start, 0);
    // A separate room is needed because the source room still holds a layer with this id, and
    // loading refuses an id that is already present. The assignment also destroys the room of an
    // earlier round trip.
    m_loaded = std::make_unique<CRoom>();
    // The function returns a value, so a fatal assertion cannot be used here. After a failed load
    // the lookup below yields null, which the tests check before going on.
    EXPECT_TRUE(Ops::DeSerializeLayer(m_loaded.get(), m_save.get()));
    return Ops::GetLayerFromID(m_loaded.get(), layer->m_id);
  }
  void TearDown() override {
    // Only the room held here is cleaned; a test that moves it out must clean it itself.
    if (m_loaded != nullptr) Ops::CleanRoomLayers(m_loaded.get());
    m_loaded.reset();
    LayerTest::TearDown();
  }
  std::unique_ptr<IBuffer> m_save;
  std::unique_ptr<CRoom> m_loaded;
};

TEST_F(LayerSaving, LayerFieldsComeBackAndAMethodOrEffectObjectBecomesMinusOne) {
  CLayer* layer = Ops::AddLayer(Room(), 40, "Backdrop");
  layer->m_xoffset = 1.5f;
  layer->m_yoffset = -2;
  layer->m_hspeed = 3;
  layer->m_vspeed = 4;
  layer->m_visible = false;
  layer->m_shaderID = 7;
  // A script reference cannot be kept in the form. The begin script comes back as the real -1 and
  // the effect as the 32-bit integer -1, while the plain number 5 in the end script survives.
  QJSetScriptRef(&layer->m_beginScript, NothingToDo, nullptr);
  QJSetScriptRef(&layer->m_effect, NothingToDo, nullptr);
  RValue_SetReal(&layer->m_endScript, 5);
  CLayer* loaded = RoundTrip(layer);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->m_pName, "Backdrop");
  EXPECT_EQ(loaded->m_depth, 40);
  EXPECT_FLOAT_EQ(loaded->m_xoffset, 1.5f);
  EXPECT_FLOAT_EQ(loaded->m_yoffset, -2);
  EXPECT_FLOAT_EQ(loaded->m_hspeed, 3);
  EXPECT_FLOAT_EQ(loaded->m_vspeed, 4);
  EXPECT_FALSE(loaded->m_visible);
  EXPECT_EQ(loaded->m_shaderID, 7);
  EXPECT_EQ(loaded->m_beginScript.Kind(), VALUE_REAL);
  EXPECT_EQ(loaded->m_beginScript.val, -1.0);
  EXPECT_EQ(loaded->m_endScript.val, 5.0);
  EXPECT_EQ(loaded->m_effect.Kind(), VALUE_INT32);
  EXPECT_EQ(loaded->m_effect.v32, -1);
  EXPECT_EQ(m_loaded->m_LayerCount, 1);
}

TEST_F(LayerSaving, ALayerWithoutANameIsWrittenWithTheMissingTextMarkAndComesBackUnnamed) {
  CLayer* layer = Ops::AddDynamicLayer(Room(), 10);
  ASSERT_EQ(layer->m_pName, nullptr);
  CLayer* loaded = RoundTrip(layer);
  // The name starts behind the four bytes of the id. A missing one is written as the bytes 4 and
  // 0, a one-character text with its NUL, which keeps it apart from an empty name.
  EXPECT_EQ(m_save->Data()[4], 4);
  EXPECT_EQ(m_save->Data()[5], 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_pName, nullptr);
  EXPECT_TRUE(loaded->m_dynamic);
}

TEST_F(LayerSaving, EachElementKindKeepsItsRecordAndGetsANewId) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  auto* background = Ops::GetNewBackgroundElement();
  background->m_pBackground = new CBackKZ2();
  background->m_pBackground->index = 3;
  background->m_pBackground->htiled = true;
  background->m_pBackground->alpha = 0.5f;
  Ops::AddNewElement(Room(), layer, background, false);
  auto* map = Ops::GetNewTilemapElement();
  map->m_backgroundIndex = 2;
  map->m_mapWidth = 2;
  map->m_mapHeight = 1;
  map->m_pTiles = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(2 * sizeof(uint32_t)));
  map->m_pTiles[0] = 11;
  // The top bit is set and lies outside the mask of 0xFFFF assigned below, so the test shows that
  // cells are saved as full 32-bit words and not trimmed by the mask.
  map->m_pTiles[1] = 0x80000012u;
  map->m_tiledataMask = 0xFFFF;
  Ops::AddNewElement(Room(), layer, map, false);
  auto* sprite = Ops::GetNewSpriteElement();
  sprite->m_spriteIndex = 4;
  // This value is the one that gets lost: the form does not bring the image index back, and the
  // loaded sprite starts at 0.
  sprite->m_imageIndex = 3.5f;
  sprite->m_imageSpeed = 2;
  sprite->m_imageBlend = 0xFF00FF00u;
  sprite->m_x = 9;
  const int spriteId = Ops::AddNewElement(Room(), layer, sprite, false);
  auto* tile = Ops::GetNewTileElement();
  tile->m_visible = true;
  tile->m_index = 6;
  tile->m_w = 16;
  tile->m_yo = 32;
  Ops::AddNewElement(Room(), layer, tile, false);

  CLayer* loaded = RoundTrip(layer);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->m_elements.m_Count, 4);
  // The layer holds one element of each kind, so the search by type can return just the matching
  // one.
  auto* back =
      static_cast<CLayerBackgroundElement*>(Ops::GetFirstElementOfType(loaded, eLayerElementType_Background));
  EXPECT_EQ(back->m_pBackground->index, 3);
  EXPECT_TRUE(back->m_pBackground->htiled);
  EXPECT_FLOAT_EQ(back->m_pBackground->alpha, 0.5f);
  auto* loadedMap =
      static_cast<CLayerTilemapElement*>(Ops::GetFirstElementOfType(loaded, eLayerElementType_Tilemap));
  EXPECT_EQ(loadedMap->m_backgroundIndex, 2);
  ASSERT_NE(loadedMap->m_pTiles, nullptr);
  EXPECT_EQ(loadedMap->m_pTiles[0], 11u);
  EXPECT_EQ(loadedMap->m_pTiles[1], 0x80000012u);
  EXPECT_EQ(loadedMap->m_tiledataMask, 0xFFFFu);
  auto* loadedSprite =
      static_cast<CLayerSpriteElement*>(Ops::GetFirstElementOfType(loaded, eLayerElementType_Sprite));
  EXPECT_EQ(loadedSprite->m_spriteIndex, 4);
  EXPECT_EQ(loadedSprite->m_imageIndex, 0);
  EXPECT_FLOAT_EQ(loadedSprite->m_imageSpeed, 2);
  EXPECT_EQ(loadedSprite->m_imageBlend, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(loadedSprite->m_x, 9);
  EXPECT_GT(loadedSprite->m_id, spriteId);  // ids come from the running counter
  auto* loadedTile =
      static_cast<CLayerTileElement*>(Ops::GetFirstElementOfType(loaded, eLayerElementType_Tile));
  EXPECT_TRUE(loadedTile->m_visible);
  EXPECT_EQ(loadedTile->m_index, 6);
  EXPECT_EQ(loadedTile->m_w, 16);
  EXPECT_EQ(loadedTile->m_yo, 32);
  EXPECT_EQ(Ops::GetElementFromID(m_loaded.get(), loadedTile->m_id), loadedTile);
}

// The layer's elements of one kind, first to last in list order, by a field
// each test element carries uniquely.
template <typename Element, typename Field>
std::vector<int> KindOrder(CLayer* layer, eLayerElementType type, Field field) {
  std::vector<int> order;
  // The type is tested before the cast, so the member pointer is applied only to elements of the
  // class it belongs to.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
    if (e->m_type == type) order.push_back(int(static_cast<Element*>(e)->*field));
  return order;
}

TEST_F(LayerSaving, ElementsOfOneKindKeepTheirOrderThroughEveryLoad) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "o");
  // Since new elements go in front, 21, 22 and then 31, 32 give the list 32, 31, 22, 21. A loader
  // that simply added the saved elements one after another would turn each pair round.
  for (int sprite : {21, 22}) {
    auto* element = Ops::GetNewSpriteElement();
    element->m_spriteIndex = sprite;
    Ops::AddNewElement(Room(), layer, element, false);
  }
  for (int tile : {31, 32}) {
    auto* element = Ops::GetNewTileElement();
    element->m_index = tile;
    Ops::AddNewElement(Room(), layer, element, false);
  }
  const auto sprites = [](CLayer* l) {
    return KindOrder<CLayerSpriteElement>(l, eLayerElementType_Sprite, &CLayerSpriteElement::m_spriteIndex);
  };
  const auto tiles = [](CLayer* l) {
    return KindOrder<CLayerTileElement>(l, eLayerElementType_Tile, &CLayerTileElement::m_index);
  };
  const std::vector<int> spriteOrder = sprites(layer), tileOrder = tiles(layer);
  ASSERT_EQ(spriteOrder, (std::vector<int>{22, 21}));  // a new element goes in front
  CLayer* loaded = RoundTrip(layer);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(sprites(loaded), spriteOrder);
  EXPECT_EQ(tiles(loaded), tileOrder);
  // Kinds keep their places too: tiles, then sprites, as before the save.
  EXPECT_EQ(loaded->m_elements.m_pFirst->m_type, eLayerElementType_Tile);
  // A second load of what was loaded changes nothing either.
  std::unique_ptr<CRoom> first = std::move(m_loaded);
  CLayer* again = RoundTrip(loaded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(sprites(again), spriteOrder);
  EXPECT_EQ(tiles(again), tileOrder);
  Ops::CleanRoomLayers(first.get());
}

// The header up to the first count: id, name "t" and its NUL, then 11 words.
constexpr int kHeaderBytes = 4 + 2 + 11 * 4;

TEST_F(LayerSaving, AnEmptyTilemapWritesNoWordsAndKindsAreWrittenInGroups) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "t");
  // The list mixes the kinds, tile, sprite, tile, so that grouping in the form shows.
  Ops::AddNewElement(Room(), layer, Ops::GetNewTileElement(), false);
  Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  Ops::AddNewElement(Room(), layer, Ops::GetNewTileElement(), false);
  Ops::AddNewElement(Room(), layer, Ops::GetNewTilemapElement(), false);  // 0 x 0 cells
  CLayer* loaded = RoundTrip(layer);
  ASSERT_NE(loaded, nullptr);
  const IBuffer& save = *m_save;
  // The counts lie at 50 for backgrounds, 54 for tilemaps, 88 for sprites and 132 for tiles. With
  // no cells the tilemap record takes 30 bytes, and two tile records of 52 bytes end the form at
  // 240.
  int at = kHeaderBytes;
  EXPECT_EQ(WordAt(save, at), 0);      // backgrounds
  EXPECT_EQ(WordAt(save, at + 4), 1);  // tilemaps: 6 words, the missing-name mark, then the mask
  at += 8 + 4 + 2 + 5 * 4 + 4;
  EXPECT_EQ(WordAt(save, at), 1);  // the sprite before both tiles
  at += 4 + 40;
  EXPECT_EQ(WordAt(save, at), 2);
  // RoundTrip has already read the form, so this position is where the loader stopped. It must
  // have consumed exactly what was written.
  EXPECT_EQ(save.Position(), at + 4 + 2 * 52);
  auto* map =
      static_cast<CLayerTilemapElement*>(Ops::GetFirstElementOfType(loaded, eLayerElementType_Tilemap));
  // A map of 0 x 0 cells comes back with a null pointer, not an empty allocation, so code using
  // the cells has to allow for null.
  EXPECT_EQ(map->m_pTiles, nullptr);
  EXPECT_EQ(loaded->m_elements.m_Count, 4);
}

TEST_F(LayerSaving, ADamagedFormAnswersFalseAndLeavesTheRoomAsItWas) {
  CLayer* layer = Ops::AddLayer(Room(), 3, "whole");
  auto* map = Ops::GetNewTilemapElement();
  map->m_mapWidth = 3;
  map->m_mapHeight = 2;
  map->m_pTiles = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(6 * sizeof(uint32_t)));
  Ops::AddNewElement(Room(), layer, map, false);
  Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  auto good = NewSave();
  layer->Serialize(good.get());
  const int length = good->Position();
  CRoom target;
  // This layer is the witness: after each failed load the count must still be 1, so a half-built
  // layer may not stay linked.
  Ops::AddLayer(&target, 1, "kept");
  // Every truncation, then forged counts: backgrounds, tilemap cells.
  const int countAt = 4 + 6 + 11 * 4;
  for (int keep = 0; keep < length; ++keep) {
    SCOPED_TRACE(keep);
    // The fixed buffer holds exactly the kept bytes, so a read past the cut has nothing to find.
    // At zero there is nothing to copy and the copy is skipped.
    auto damaged = std::make_unique<IBuffer>(keep, eBuffer_Format_Fixed, 1);
    if (keep > 0) std::memcpy(damaged->Data(), good->Data(), static_cast<size_t>(keep));
    EXPECT_FALSE(Ops::DeSerializeLayer(&target, damaged.get()));
    EXPECT_EQ(target.m_LayerCount, 1);
    EXPECT_EQ(Ops::GetLayerFromID(&target, layer->m_id), nullptr);
  }
  for (int forged = 1; forged <= 2; ++forged) {
    SCOPED_TRACE(forged);
    auto damaged = std::make_unique<IBuffer>(length, eBuffer_Format_Fixed, 1);
    std::memcpy(damaged->Data(), good->Data(), static_cast<size_t>(length));
    // The bytes spell 2147483647 with the lowest byte first. A loader must reject such a count
    // against the bytes left instead of looping or allocating by it.
    if (forged == 1) std::memcpy(damaged->Data() + countAt, "\xff\xff\xff\x7f", 4);
    // The tilemap's height (after the counts, tileset, missing name mark, x,
    // y and width): 3 x 65536 cells cannot fit the bytes left.
    if (forged == 2) std::memcpy(damaged->Data() + countAt + 4 + 4 + 4 + 2 + 8 + 4, "\x00\x00\x01\x00", 4);
    EXPECT_FALSE(Ops::DeSerializeLayer(&target, damaged.get()));
    EXPECT_EQ(target.m_LayerCount, 1);
  }
  // The undamaged form now loads into the same room, which shows that the failed attempts did not
  // leave the id taken.
  good->Seek(eBuffer_Start, 0);
  EXPECT_TRUE(Ops::DeSerializeLayer(&target, good.get()));
  EXPECT_EQ(target.m_LayerCount, 2);
  // The same id again would shadow the layer just loaded.
  good->Seek(eBuffer_Start, 0);
  EXPECT_FALSE(Ops::DeSerializeLayer(&target, good.get()));
  // The fixture does not know this local room, so its layers are cleaned before it goes out of
  // scope.
  Ops::CleanRoomLayers(&target);
}

}  // namespace
}  // namespace layer_test
