/*
 * Checks how layer records of a room file become layers, elements and effect settings. A test
 * fills in layer specs, has them written into a list with a single room, loads that list and reads
 * the result from the room's template through the layer manager. No instances or particle systems
 * are running at that point, so elements hold the ids and values of the file. Two further tests
 * cover tilemap sizes that make the load fail and file ids that meet ids given out at run time.
 */
#include <gtest/gtest.h>

#include "Files/Room/LayerEffectInfo.h"
#include "tests/Files/Room/RoomTestSupport.h"

namespace {

using gamedata::EffectParamSpec;
using gamedata::LayerSpec;
using gamedata::RoomListSpec;
using gamedata::RoomSpec;
using room_test::RoomTest;

class LayerBuildTest : public RoomTest {
 protected:
  // One room with these layers, loaded; its template.
  CRoom* LoadLayers(const std::vector<LayerSpec>& layers) {
    RoomSpec spec = NamedRoom("rm");
    spec.flags = 0x20000;
    spec.layers = layers;
    RoomListSpec list;
    list.rooms = {spec};
    // A failed load is recorded but does not stop the helper, because the ASSERT macros can only
    // be used in functions that return void.
    EXPECT_TRUE(Load(list));
    // The list holds just the one room, so its index is 0.
    return Room_Data(0);
  }
  static std::vector<int> Kinds(CLayer* layer) {
    std::vector<int> kinds;
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
      kinds.push_back(e->m_type);
    return kinds;
  }
};

TEST_F(LayerBuildTest, EffectParametersSkipMissingAndImageValuesAndRunByName) {
  LayerSpec layer;
  layer.name = "Fx";
  layer.id = 4;
  layer.effectOn = true;
  layer.effectType = "_filter_tintfilter";
  EffectParamSpec noValue{0, "g_Skip", "", false};
  layer.params = {
      {0, "g_Intensity", "0.5"},
      {0, "g_Intensity", "2"},
      noValue,
      {2, "g_Texture", "images/noise.png"},
      {2, "g_Texture", "photo.jpg"},
      {1, "g_Tint", "#80FF0000"},
      {1, "g_Plain", "FF0000"},
      {2, "g_Ramp", "ramp_sprite"},
      {0, "g_Intensity", "3"},  // the name again, after others: a new entry
  };
  // Nine parameters go in and five entries come out: the one without a value and the two image
  // names are dropped, and the first two intensities become one entry.
  CRoom* room = LoadLayers({layer});
  CLayer* built = CLayerManager::GetLayerFromID(room, 4);
  ASSERT_NE(built, nullptr);
  // The single effectOn of the record sets both the current and the requested state.
  EXPECT_TRUE(built->m_effectEnabled);
  EXPECT_TRUE(built->m_effectEnabledRequested);
  const CLayerEffectInfo* info = built->m_pInitialEffectInfo;
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->effectType, "_filter_tintfilter");
  EXPECT_TRUE(info->affectsSingleLayerOnly);
  ASSERT_EQ(info->params.size(), 5u);
  EXPECT_EQ(info->params[0].name, "g_Intensity");
  EXPECT_EQ(info->params[0].type, kEffectParamFloat);
  // Neighbouring parameters of the same name are gathered into one array, in file order.
  EXPECT_EQ(info->params[0].floats, (std::vector<float>{0.5f, 2.0f}));
  EXPECT_EQ(info->params[1].name, "g_Tint");
  // The bytes of the text are stored from last to first and divided by 255: 80 FF 00 00 becomes 0,
  // 0, 1 and 128 / 255.
  EXPECT_EQ(info->params[1].floats, (std::vector<float>{0.0f, 0.0f, 1.0f, 128.0f / 255.0f}));
  EXPECT_EQ(info->params[2].name, "g_Plain");
  // Without the leading # the colour is not read, yet the entry is kept with four zeros.
  EXPECT_EQ(info->params[2].floats, (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(info->params[3].type, kEffectParamString);
  // Of the type 2 values only the one without an image file ending survives, and it stays text.
  EXPECT_EQ(info->params[3].strings, (std::vector<std::string>{"ramp_sprite"}));
  // A name that returns after other names does not join its earlier entry, so two entries called
  // g_Intensity exist.
  EXPECT_EQ(info->params[4].floats, (std::vector<float>{3.0f}));

  int32_t size = 0, count = 0;
  EXPECT_EQ(ConvertFileEffectParamType(1, &size, &count), kEffectParamFloat);
  // A colour is passed on as four floats of 4 bytes each, matching the four values of g_Tint.
  EXPECT_EQ(size * count, 16);
  EXPECT_EQ(ConvertFileEffectParamType(2, &size, &count), kEffectParamString);
  EXPECT_EQ(size * count, 8);
}

TEST_F(LayerBuildTest, EffectLayersApplyBeyondThemselves) {
  LayerSpec effect;
  effect.id = 1;
  effect.kind = 6;
  effect.effectType = "_filter_blur";
  // Copied so that the two layers differ in id and kind alone; the different flag below can then
  // only come from the kind.
  LayerSpec plain = effect;
  plain.id = 2;
  plain.kind = 5;
  LayerSpec none;
  none.id = 3;
  CRoom* room = LoadLayers({effect, plain, none});
  EXPECT_FALSE(CLayerManager::GetLayerFromID(room, 1)->m_pInitialEffectInfo->affectsSingleLayerOnly);
  EXPECT_TRUE(CLayerManager::GetLayerFromID(room, 2)->m_pInitialEffectInfo->affectsSingleLayerOnly);
  // A layer without an effect type gets no effect info at all, so readers of this pointer must
  // allow for null.
  EXPECT_EQ(CLayerManager::GetLayerFromID(room, 3)->m_pInitialEffectInfo, nullptr);
}

TEST_F(LayerBuildTest, KindsBuildTheirElementsInRecordOrder) {
  LayerSpec background;
  background.name = "Sky";
  background.id = 10;
  background.kind = 1;
  background.depth = 300;
  background.xoffset = 4;
  background.vspeed = -1.5f;
  background.visible = false;
  background.background.spriteIndex = 6;
  background.background.htiled = true;
  // The top byte is the alpha and the rest the blend colour: 0x40 is 64, giving 64 / 255, and
  // 0x123456 remains.
  background.background.colour = 0x40123456;
  background.background.imageSpeed = 0.5f;
  background.background.speedType = 1;
  LayerSpec instances;
  instances.id = 11;
  instances.kind = 2;
  instances.depth = 100;
  instances.instanceIds = {100001, 100002};
  LayerSpec assets;
  assets.name = "Assets";
  assets.id = 12;
  assets.kind = 3;
  assets.depth = 200;
  gamedata::LayerTileSpec tile;
  tile.x = 16;
  tile.y = 32;
  tile.spriteIndex = 2;
  tile.left = 8;
  tile.width = 16;
  tile.height = 24;
  tile.colour = 0xFF00FF00;
  assets.tiles = {tile};
  gamedata::LayerSpriteSpec sprite;
  sprite.name = "hero_sprite";
  sprite.spriteIndex = 1;
  sprite.imageIndex = 2;
  sprite.x = -3;
  assets.sprites = {sprite};
  gamedata::LayerSequenceSpec sequence;
  sequence.name = "intro";
  sequence.sequenceIndex = 0;
  sequence.headPosition = 12;
  assets.sequences = {sequence};
  gamedata::LayerParticleSpec particle;
  particle.name = "smoke";
  particle.systemIndex = 3;
  assets.particles = {particle};
  gamedata::LayerTextSpec text;
  text.name = "caption";
  text.text = "Hello";
  text.fontIndex = 2;
  text.wrap = true;
  text.frameWidth = 100;
  assets.texts = {text};
  LayerSpec tilemap;
  tilemap.name = "Ground";
  tilemap.id = 13;
  tilemap.kind = 4;
  tilemap.tileset = 1;
  tilemap.mapWidth = 2;
  tilemap.mapHeight = 2;
  tilemap.cells = {1, 1, 1, 5};
  // Same map as the layer before, with only the tileset taken away.
  LayerSpec noTileset = tilemap;
  noTileset.id = 14;
  noTileset.tileset = -1;
  LayerSpec unknown;
  unknown.id = 40;
  // A kind the loader has no elements for. The layer itself is still expected in the list.
  unknown.kind = 9;
  CRoom* room = LoadLayers({background, instances, assets, tilemap, noTileset, unknown});

  // Sorted by depth, smallest first. Layers 13, 14 and 40 share the default depth and keep their
  // file order, followed by 100, 200 and 300.
  EXPECT_EQ(LayerIdsOf(room), (std::vector<int>{13, 14, 40, 11, 12, 10}));
  // The watermark follows the highest layer id in the file, even though that layer has an unknown
  // kind.
  EXPECT_EQ(CLayerManager::m_LayerIDWatermark, 40);
  CLayer* sky = CLayerManager::GetLayerFromID(room, 10);
  EXPECT_STREQ(sky->m_pName, "Sky");
  EXPECT_EQ(sky->m_depth, 300);
  EXPECT_EQ(sky->m_xoffset, 4.0f);
  EXPECT_EQ(sky->m_vspeed, -1.5f);
  EXPECT_FALSE(sky->m_visible);
  EXPECT_EQ(sky->m_layerType, kLayerTypeRoom);
  auto* back = static_cast<CLayerBackgroundElement*>(sky->m_elements.m_pFirst);
  // The type is checked before fields of the derived class are read, since the static_cast above
  // proves nothing about the element.
  ASSERT_EQ(back->m_type, eLayerElementType_Background);
  // Element ids count up from 0 through the whole room: the background takes 0, the two instances
  // 1 and 2, the assets 3 to 7 and the tilemap 8.
  EXPECT_EQ(back->m_id, 0);
  EXPECT_STREQ(back->m_pName, "Sky");
  ASSERT_NE(back->m_pBackground, nullptr);
  EXPECT_EQ(back->m_pBackground->index, 6);
  EXPECT_TRUE(back->m_pBackground->htiled);
  EXPECT_FALSE(back->m_pBackground->vtiled);
  EXPECT_EQ(back->m_pBackground->blend, 0x123456);
  EXPECT_FLOAT_EQ(back->m_pBackground->alpha, 64.0f / 255.0f);
  EXPECT_EQ(back->m_pBackground->imageSpeed, 0.5f);
  EXPECT_EQ(back->m_pBackground->speedType, 1);

  // Instance elements hold ids and no instances; each new one goes in front.
  CLayer* people = CLayerManager::GetLayerFromID(room, 11);
  EXPECT_EQ(ElementIds(people), (std::vector<int>{2, 1}));
  // The layer is found from the instance id alone, though no such instance has been created.
  EXPECT_EQ(CLayerManager::GetLayerIDForInstance(room, 100002), 11);

  CLayer* things = CLayerManager::GetLayerFromID(room, 12);
  // Ids in record order: tile, sprite, sequence, particle system, text.
  EXPECT_EQ(ElementIds(things), (std::vector<int>{7, 6, 5, 4, 3}));
  auto* builtTile = static_cast<CLayerTileElement*>(CLayerManager::GetElementFromID(room, 3));
  EXPECT_TRUE(builtTile->m_visible);
  EXPECT_EQ(builtTile->m_x, 16.0f);
  EXPECT_EQ(builtTile->m_xo, 8);
  EXPECT_EQ(builtTile->m_h, 24);
  // 0xFF00FF00 splits as the background colour does: alpha 255 / 255 and blend 0x00FF00.
  EXPECT_EQ(builtTile->m_blend, 0x00FF00u);
  EXPECT_EQ(builtTile->m_alpha, 1.0f);
  // Tile records carry no name, and the element then has a null pointer, not an empty string.
  EXPECT_EQ(builtTile->m_pName, nullptr);
  auto* builtSprite = static_cast<CLayerSpriteElement*>(CLayerManager::GetElementFromID(room, 4));
  EXPECT_STREQ(builtSprite->m_pName, "hero_sprite");
  EXPECT_EQ(builtSprite->m_imageIndex, 2.0f);
  // The image index of the record also becomes the starting sequence position.
  EXPECT_EQ(builtSprite->m_sequencePos, 2.0f);
  EXPECT_EQ(builtSprite->m_x, -3.0f);
  auto* builtSequence = static_cast<CLayerSequenceElement*>(CLayerManager::GetElementFromID(room, 5));
  EXPECT_EQ(builtSequence->m_headPosition, 12.0f);
  auto* builtParticle = static_cast<CLayerParticleElement*>(CLayerManager::GetElementFromID(room, 6));
  EXPECT_EQ(builtParticle->m_ps, 3);
  // The index from the file is kept in m_ps, while the id of a running system stays at -1 until
  // one is made.
  EXPECT_EQ(builtParticle->m_systemID, -1);
  auto* builtText = static_cast<CLayerTextElement*>(CLayerManager::GetElementFromID(room, 7));
  EXPECT_STREQ(builtText->m_pText, "Hello");
  EXPECT_EQ(builtText->m_fontIndex, 2);
  EXPECT_TRUE(builtText->m_wrap);
  EXPECT_EQ(builtText->m_frameW, 100.0f);
  // Loading fills in the template only; the flag stays false for the five asset elements.
  for (int id = 3; id <= 7; ++id)
    EXPECT_FALSE(CLayerManager::GetElementFromID(room, id)->m_bRuntimeDataInitialised);

  // The tilemap keeps its cells encoded in the file; no tileset, no element.
  auto* ground =
      static_cast<CLayerTilemapElement*>(CLayerManager::GetLayerFromID(room, 13)->m_elements.m_pFirst);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->m_id, 8);
  EXPECT_EQ(ground->m_backgroundIndex, 1);
  EXPECT_EQ(ground->m_mapWidth, 2);
  // The cells are not copied: the element points into the loaded file data and depends on it
  // staying in memory.
  EXPECT_TRUE(MemoryInWad(ground->m_pTiles));
  EXPECT_STREQ(ground->m_pName, "Ground");
  // A missing tileset drops the element but not the layer, which is still found by its id.
  EXPECT_EQ(CLayerManager::GetLayerFromID(room, 14)->m_elements.m_Count, 0);
  EXPECT_EQ(CLayerManager::GetLayerFromID(room, 40)->m_elements.m_Count, 0);
}

TEST_F(LayerBuildTest, TilemapSizesTheFileCannotHoldAreRefused) {
  LayerSpec tilemap;
  tilemap.kind = 4;
  tilemap.tileset = 0;
  // No cells are supplied in any case, so the outcome rests on the width and height.
  tilemap.useEncodedCells = true;
  struct Case {
    int32_t width, height;
    bool loads;
  };
  // 100000 * 100000 is 10000000000, which a 32-bit product would wrap to 1410065408, so the size
  // has to be checked without that overflow. A negative width is refused, while an empty map of 0
  // by 0 is valid.
  const Case cases[] = {{2, 2, true}, {100000, 100000, false}, {-1, 4, false}, {0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    tilemap.mapWidth = c.width;
    tilemap.mapHeight = c.height;
    RoomSpec spec = NamedRoom("rm");
    spec.flags = 0x20000;
    spec.layers = {tilemap};
    RoomListSpec list;
    list.rooms = {spec};
    // Calls Load directly, because LoadLayers reports a refused file as a failure.
    EXPECT_EQ(Load(list), c.loads);
  }
}

TEST_F(LayerBuildTest, TemplateLaterThanARuntimeLayerKeepsItsIds) {
  CLayerManager::AddLayer(Room(), 0, "made at run time");  // id 1
  LayerSpec layer;
  layer.id = 1;
  CRoom* room = LoadLayers({layer});
  // The file's id 1 is kept although a run-time layer already has it, because that layer belongs
  // to another room.
  EXPECT_EQ(LayerIdsOf(room), (std::vector<int>{1}));
  EXPECT_GE(CLayerManager::m_LayerIDWatermark, 1);
  // Run-time ids stay above every file id.
  EXPECT_GT(CLayerManager::AddLayer(Room(), 0, nullptr)->m_id, 1);
}

}  // namespace
