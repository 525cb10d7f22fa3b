/*
 * Checks what one update of a room's layers does to backgrounds, sprites, tilemaps and scroll
 * offsets, and how tile words are masked before drawing. The fixture supplies one layer and one
 * sprite of four frames; a test adds an element, sets the global frame rate, calls UpdateLayers
 * and reads the element back. The rate must be set before the update, as speeds given per second
 * are divided by it. The tile word tests need no update and work on the masks alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Room/TileData.h"
#include "LayerTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace layer_test {
namespace {

using Ops = CLayerManager;

constexpr int kFourFrames = 7;
// No sprite is stored at this index, so there is no frame count to wrap on.
constexpr int kMissingSprite = 8;

class LayerAnimationTest : public LayerTest {
 protected:
  void SetUp() override {
    // Comes first because AddLayer below works on the room of the base fixture.
    LayerTest::SetUp();
    sprite_test::SpriteShape four;
    four.frames = 4;
    four.playbackSpeed = 1.5f;
    four.playbackSpeedType = 1;
    sprite_test::PutSprite(kFourFrames, four);
    m_layer = Ops::AddLayer(Room(), 0, "l");
  }
  // Timer, sprites, audio and draw colour are global and outlive the fixture. A frame rate left
  // behind by one test would change how far the next one advances.
  void TearDown() override {
    Audio_Reset();
    DrawColour_Reset();
    GameTimer_Reset();
    FINALIZE_Sprite_Main();
    LayerTest::TearDown();
  }
  // Adds a background to the shared layer. The returned pointer is for reading the result while
  // the element is still linked.
  CBackKZ2* Background(int sprite, float index, float speed, int speedType) {
    CLayerBackgroundElement* element = Ops::GetNewBackgroundElement();
    element->m_pBackground = new CBackKZ2();
    element->m_pBackground->index = sprite;
    element->m_pBackground->imageIndex = index;
    element->m_pBackground->imageSpeed = speed;
    element->m_pBackground->speedType = speedType;
    Ops::AddNewElement(Room(), m_layer, element, false);
    return element->m_pBackground;
  }
  CLayer* m_layer = nullptr;
};

TEST_F(LayerAnimationTest, BackgroundsAdvanceAndWrapOnce) {
  struct Case {
    int sprite;
    float index, speed;
    int speedType;
    double fps;
    float expected;
  };
  // Speed type 1 adds the speed once per update, and type 0 adds speed divided by the frame rate:
  // 30 / 60 moves 1.0 to 1.5. A wrap adds or takes off the frame count a single time, so 9 + 1 =
  // 10 becomes 6 and stays beyond the last frame. The sprite's own playback speed of 1.5 plays no
  // part here.
  const Case cases[] = {
      {kFourFrames, 4.5f, 1.0f, 1, 30, 1.5f},      // 5.5 on 4 frames
      {kFourFrames, 0.5f, -1.0f, 1, 30, 3.5f},     // -0.5
      {kFourFrames, 9.0f, 1.0f, 1, 30, 6.0f},      // wraps once only
      {kMissingSprite, 9.0f, 1.0f, 1, 30, 10.0f},  // never wraps
      {kMissingSprite, -3.0f, -1.0f, 1, 30, -4.0f}, {kFourFrames, 1.0f, 30.0f, 0, 60, 1.5f},  // per second
      {kFourFrames, 1.0f, 30.0f, 0, 0, 2.0f},  // per second, no rate set: 30 until measured
      {kFourFrames, 1.0f, 1.0f, 1, 0, 2.0f},   // per frame, no rate set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index + c.speed);
    g_GameTimer.SetFrameRate(c.fps);
    CBackKZ2* back = Background(c.sprite, c.index, c.speed, c.speedType);
    Ops::UpdateLayers(Room());
    EXPECT_FLOAT_EQ(back->imageIndex, c.expected);
    // Leaves the layer empty again, so that m_pFirst is the new background in the next case too.
    Ops::RemoveElement(Room(), m_layer, m_layer->m_elements.m_pFirst, false);
  }
}

TEST_F(LayerAnimationTest, SpritesWithoutASequenceAdvanceByTheirSpeedType) {
  CLayerSpriteElement* sprite = Ops::GetNewSpriteElement();
  sprite->m_spriteIndex = kFourFrames;
  sprite->m_imageIndex = 3.0f;
  sprite->m_imageSpeed = 2.0f;
  Ops::AddNewElement(Room(), m_layer, sprite, false);
  g_GameTimer.SetFrameRate(60);
  Ops::UpdateLayers(Room());
  EXPECT_FLOAT_EQ(sprite->m_imageIndex, 2.0f);  // 3 + 1.5 * 2 = 6, wrapped on 4 frames
  // Without a rate the timer answers 30 frames per second until it has measured one.
  const struct {
    int type;
    float expected;
  } cases[] = {{0, 2.1f}, {1, 1.1f}};  // 2 + 1.5 / 30 * 2; then 2.1 + 1.5 * 2 = 5.1 wrapped on 4
  // The cases depend on their order, because the second one carries on from the 2.1 the first one
  // left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Changes the stored sprite itself, as the element only holds its index. Type 0 divides the
    // playback speed by the frame rate, type 1 does not.
    Sprite_Data(kFourFrames)->i_playbackSpeedType = c.type;
    g_GameTimer.SetFrameRate(0);
    Ops::UpdateLayers(Room());
    EXPECT_NEAR(sprite->m_imageIndex, c.expected, 1e-5);
  }
}

TEST_F(LayerAnimationTest, DeactivatedInstancesDoNotStopTheLayer) {
  CLayer* ui = Ops::AddLayer(Room(), 0, "ui", kLayerTypeUIView);
  CInstance* asleep = Instance(0, 1);
  asleep->i_flags |= INSTANCE_DEACTIVATED;
  Ops::AddInstanceToLayer(Room(), ui, asleep, 0);
  CLayerSpriteElement* sprite = Ops::GetNewSpriteElement();
  sprite->m_spriteIndex = kFourFrames;
  Ops::AddNewElement(Room(), ui, sprite, false);
  // The sprite has to come after the sleeping instance, or an update that stopped at the instance
  // would still pass.
  ASSERT_EQ(ui->m_elements.m_pLast, sprite);
  g_GameTimer.SetFrameRate(30);
  Ops::UpdateLayers(Room());
  // One step of the sprite's playback speed, 1.5 frames per update.
  EXPECT_FLOAT_EQ(sprite->m_imageIndex, 1.5f);
}

TEST_F(LayerAnimationTest, LayersScrollBySpeed) {
  m_layer->m_hspeed = 2;
  m_layer->m_vspeed = -0.5f;
  for (int step = 1; step <= 3; ++step) {
    Ops::UpdateLayers(Room());
    // The offsets grow by the speed on each update without regard to the frame rate, reaching 6
    // and -1.5 after three steps.
    EXPECT_FLOAT_EQ(m_layer->m_xoffset, 2.0f * step);
    EXPECT_FLOAT_EQ(m_layer->m_yoffset, -0.5f * step);
  }
}

TEST_F(LayerAnimationTest, TilemapFramesAdvanceByFmod) {
  static const int64_t kFrameTime = 70000;  // microseconds
  LayerSeams seams;
  // Stands in for the tileset lookup. Only tileset 3 is known; returning false for the others
  // tells the update that there is no animation.
  seams.tilesetAnimation = [](int tileset, int64_t* frameTime, int* frames) {
    if (tileset != 3) return false;
    *frameTime = kFrameTime;
    *frames = 4;
    return true;
  };
  Layer_SetSeams(&seams);
  CLayerTilemapElement* tilemap = Ops::GetNewTilemapElement();
  tilemap->m_backgroundIndex = 3;
  tilemap->m_animationFrame = 3.5f;
  Ops::AddNewElement(Room(), m_layer, tilemap, false);
  CLayerTilemapElement* missing = Ops::GetNewTilemapElement();
  missing->m_backgroundIndex = 4;
  Ops::AddNewElement(Room(), m_layer, missing, false);
  g_GameTimer.SetFrameRate(60);
  Ops::UpdateLayers(Room());
  // 1000000 / 70000 is about 14.29 frames per second, or 0.238 per step at 60. The exact
  // comparison below needs the same order of operations and the same rounding to float.
  const float perStep = static_cast<float>((1000000.0 / static_cast<double>(kFrameTime)) / 60.0);
  EXPECT_EQ(tilemap->m_animationFrame, std::fmod(3.5f + perStep, 4.0f));
  // Tileset 4 is refused by the lookup, so its frame stays where it started.
  EXPECT_EQ(missing->m_animationFrame, 0.0f);
  // Without a rate the frame advances at the timer's 30 until measured.
  const float before = tilemap->m_animationFrame;
  g_GameTimer.SetFrameRate(0);
  Ops::UpdateLayers(Room());
  const float at30 = static_cast<float>((1000000.0 / static_cast<double>(kFrameTime)) / 30.0);
  // The step doubles to about 0.476, so 3.738 grows to 4.214 and wraps to 0.214.
  EXPECT_EQ(tilemap->m_animationFrame, std::fmod(before + at30, 4.0f));
}

TEST(TileData, MasksDecideWhatIsDrawn) {
  struct Case {
    uint32_t word, globalMask, tilemapMask;
    bool draws;
    uint32_t masked;
  };
  // The word is ANDed with both masks, so a bit cleared by either one is gone. The default mask
  // drops the top bit, which turns 0x80000005 into 5, but keeps the three bits below it.
  const Case cases[] = {
      {0, kTileDefaultMask, kTileDefaultMask, false, 0},
      {0, 0xFFFFFFFF, 0xFFFFFFFF, false, 0},
      {0x80000005, kTileDefaultMask, kTileDefaultMask, true, 5},
      {0x80000005, kTileDefaultMask, 0xFFFFFFFF, true, 5},
      {0x80000005, 0xFFFFFFFF, kTileDefaultMask, true, 5},
      {0x70000005, kTileDefaultMask, kTileDefaultMask, true, 0x70000005},
      {0x10000006, kTileDefaultMask, 0xFFFFFFF8, false, 0x10000000},       // index cleared by the mask
      {0x00080001, kTileDefaultMask, kTileDefaultMask, true, 0x00080001},  // bit 19 is kept but no index bit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const uint32_t masked = TileData_Masked(c.word, c.globalMask, c.tilemapMask);
    EXPECT_EQ(masked, c.masked);
    // Asked of the masked word and not the stored one: 0x10000006 loses its index to the mask
    // 0xFFFFFFF8, and the bits left above the index do not make it draw.
    EXPECT_EQ(TileData_Draws(masked), c.draws);
  }
  EXPECT_EQ(TileData_Index(0x00080001), 1u);
}

TEST_F(LayerAnimationTest, TileCellsKeepTheWordAsWritten) {
  CLayerTilemapElement* tilemap = Ops::GetNewTilemapElement();
  EXPECT_EQ(tilemap->m_tiledataMask, kTileDefaultMask);
  EXPECT_EQ(CLayerManager::m_TiledataMask, kTileDefaultMask);
  tilemap->m_mapWidth = 2;
  tilemap->m_mapHeight = 1;
  // The element owns its cells once they are attached, so a local array would not do.
  tilemap->m_pTiles = static_cast<uint32_t*>(qj_malloc(2 * sizeof(uint32_t)));
  tilemap->m_pTiles[0] = 0x80000003;
  tilemap->m_pTiles[1] = 0;
  Ops::AddNewElement(Room(), m_layer, tilemap, false);
  // Masking yields a new value for drawing; the stored cell keeps its top bit, as the check below
  // confirms.
  const uint32_t drawn =
      TileData_Masked(tilemap->m_pTiles[0], CLayerManager::m_TiledataMask, tilemap->m_tiledataMask);
  EXPECT_EQ(drawn, 3u);
  EXPECT_EQ(tilemap->m_pTiles[0], 0x80000003u);
  // Removing the element frees the owned cells (the sanitizer build sees a leak otherwise).
}

}  // namespace
}  // namespace layer_test
