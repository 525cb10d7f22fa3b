// The tileset table read from BGND chunks: empty slots, names, old records,
// and records that do not fit the file.
#include <numbers>

#include "Files/Code/AssetLookup.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Room/LayerSeams.h"
#include "tests/Files/Tileset/TilesetTestSupport.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/graphics/QuadCapture.h"

namespace {

using tileset_test::Grid;
using tileset_test::LoadTilesets;

// Works on the global tileset table without a GL context. Each test starts from Tileset_Init, and
// m_image keeps the loaded bytes alive until TearDown has emptied the table and detached the game
// image.
class TilesetTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Tileset_Init(); }
  void TearDown() override {
    FINALIZE_Tileset();
    Wad_SetImage(nullptr, 0);
  }
  std::vector<uint8_t> m_image;
};

TEST_F(TilesetTableTest, EmptySlotsStayEmptyAndNamesFindTheirSlot) {
  gamedata::TilesetSpec hole;
  hole.empty = true;
  ASSERT_TRUE(LoadTilesets({Grid("ts_ground", 16, 16, 4, 8), hole, Grid("ts_water", 8, 8, 2, 4)},
                           {{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0}}, m_image));
  EXPECT_EQ(Tileset_Number(), 3);
  EXPECT_TRUE(Tileset_Exists(0));
  // Slot 1 lies inside the count but is empty, while 3 equals the count and lies outside it; both
  // must answer false, so a count check alone is not enough.
  EXPECT_FALSE(Tileset_Exists(1));
  EXPECT_FALSE(Tileset_Exists(3));
  EXPECT_STREQ(Tileset_Name(1), "<undefined>");
  EXPECT_STREQ(Tileset_Name(-1), "<undefined>");
  EXPECT_STREQ(Tileset_Name(2), "ts_water");
  EXPECT_EQ(Tileset_Find("ts_water"), 2);
  // Look-up is case-sensitive, and a miss gives -1, which no slot can have.
  EXPECT_EQ(Tileset_Find("TS_WATER"), -1);
  std::vector<int> listed;
  Tileset_List(listed);
  EXPECT_EQ(listed, (std::vector<int>{0, 2}));
  // Starting at -1 shows that the look-up really writes the kind.
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("ts_ground", &kind), 0);
  EXPECT_EQ(kind, ASSET_TILESET);

  const CTileset* ground = Tileset_Data(0);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->width, 64);  // the entry's untrimmed size
  EXPECT_EQ(ground->height, 32);
  EXPECT_EQ(ground->tileWidth, 16);
  EXPECT_EQ(ground->columns, 4);
  EXPECT_EQ(ground->tileCount, 8);
  // Grid gives tile i the image tile i, so the last of the 8 tiles must read back as 7.
  EXPECT_EQ(ground->TileAt(7, 0), 7u);
  EXPECT_EQ(ground->texture, -1);  // data-file tilesets draw from their entry
}

// Names are found through an index built on the first look-up; a second
// chunk that renames a slot and leaves a later one as it was must be seen.
TEST_F(TilesetTableTest, ASecondChunkRenamesItsSlotsAndSlotsPastItsCountKeepTheirNames) {
  ASSERT_TRUE(LoadTilesets(
      {Grid("ts_ground", 16, 16, 4, 8), Grid("ts_sand", 8, 8, 2, 4), Grid("ts_water", 8, 8, 2, 4)},
      {{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0}}, m_image));
  // This look-up has to come before the second load: it builds the name index, and without it a
  // stale index could not show up below.
  ASSERT_EQ(Tileset_Find("ts_sand"), 1);
  // A separate buffer leaves m_image as it is, which matters because slot 2 is not loaded again
  // and still comes from the first chunk.
  std::vector<uint8_t> second;
  gamedata::TilesetSpec hole;
  hole.empty = true;
  ASSERT_TRUE(
      LoadTilesets({Grid("ts_lava", 16, 16, 4, 8), hole}, {{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0}}, second));
  // Slot 0 has a new name, slot 1 became empty and so lost "ts_sand", and slot 2 lies past the
  // second chunk's count of 2 and must still be found.
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"ts_lava", 0}, {"ts_ground", -1}, {"ts_sand", -1}, {"ts_water", 2}};
  for (const Case& c : cases) EXPECT_EQ(Tileset_Find(c.name), c.index) << c.name;
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("ts_lava", &kind), 0);
  EXPECT_EQ(kind, ASSET_TILESET);
}

TEST_F(TilesetTableTest, AnOldRecordHasNoTilesAnimationOrCollisionSprite) {
  gamedata::TilesetSpec old = Grid("ts_old", 16, 16, 4, 8);
  // The spec still asks for 16 x 16 tiles and 8 of them, so the zeros below show that nothing of
  // the tile layout comes through from a format 1 record.
  old.format = 1;
  old.transparent = true;
  ASSERT_TRUE(LoadTilesets({old}, {}, m_image));
  const CTileset* tileset = Tileset_Data(0);
  ASSERT_NE(tileset, nullptr);
  EXPECT_TRUE(tileset->GetTransparent());
  EXPECT_EQ(tileset->tileWidth, 0);
  EXPECT_EQ(tileset->tileHeight, 0);
  EXPECT_EQ(tileset->frameCount, 0);
  EXPECT_EQ(tileset->tileCount, 0);
  EXPECT_EQ(tileset->collisionSprite, -1);
  EXPECT_EQ(tileset->tiles, nullptr);
  // Grid names page entry 0, but no entries were written, so the tileset ends up without one.
  EXPECT_EQ(tileset->entry, nullptr);
  // With no tile table there is nothing to index, so the look-up must give 0 before it touches the
  // null pointer.
  EXPECT_EQ(tileset->TileAt(0, 0), 0u);
}

TEST_F(TilesetTableTest, ARecordWhoseTileTableLeavesTheFileRefusesTheChunkAndKeepsTheTable) {
  ASSERT_TRUE(LoadTilesets({Grid("ts_kept", 16, 16, 4, 2)}, {}, m_image));
  std::vector<uint8_t> keptImage = m_image;
  Wad_SetImage(keptImage.data(), uint32_t(keptImage.size()));
  // The table needs count * frames * 4 bytes. 100000 tiles of one frame take 400000 bytes, far
  // past this small file; 0x7FFFFFFF tiles take 0x1FFFFFFFC, which would wrap in 32 bits, so a
  // check on the wrapped size could be fooled.
  struct Case {
    const char* what;
    int32_t countWord;
  } cases[] = {{"past the file", 100000}, {"negative", -1}, {"overflowing", 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gamedata::TilesetSpec broken = Grid("ts_broken", 16, 16, 4, 2);
    // The writer still stores two real tiles; the count word alone is false, so the loader has to
    // compare it with the file's size.
    broken.overrideTileCount = true;
    broken.tileCountWord = c.countWord;
    std::vector<uint8_t> image;
    EXPECT_FALSE(LoadTilesets({broken}, {}, image));
    // A refused chunk must not touch the table: neither its count nor the name in slot 0 may
    // change.
    EXPECT_EQ(Tileset_Number(), 1);
    EXPECT_STREQ(Tileset_Name(0), "ts_kept");
  }
}

TEST_F(TilesetTableTest, TilesOutsideTheTableOrItsFramesAreNothing) {
  gamedata::TilesetSpec animated = Grid("ts_anim", 16, 16, 4, 3);
  animated.frameCount = 2;
  animated.frameLengthUs = 250000;
  // Each tile's frames lie side by side, so tile t at frame f is element t * 2 + f: tile 1 frame 1
  // is element 3, the value 2, and tile 2 frame 0 is element 4, the value 3.
  animated.tiles = {0, 0, 1, 2, 3, 0};
  gamedata::TilesetSpec noFrames = Grid("ts_still", 16, 16, 4, 3);
  noFrames.frameCount = 0;
  noFrames.tiles.clear();
  ASSERT_TRUE(LoadTilesets({animated, noFrames}, {}, m_image));
  const CTileset* tileset = Tileset_Data(0);
  EXPECT_EQ(tileset->TileAt(1, 1), 2u);
  EXPECT_EQ(tileset->TileAt(2, 0), 3u);
  EXPECT_EQ(tileset->TileAt(3, 0), 0u);  // index equal to the tile count
  // Without a frame check this would read element 1 * 2 + 2 = 4 and return 3, the first frame of
  // the next tile.
  EXPECT_EQ(tileset->TileAt(1, 2), 0u);  // frame past the row
  EXPECT_EQ(tileset->TileAt(1, -1), 0u);
  // Tile 1 is inside the count of 3, but with zero frames there is no element to read.
  EXPECT_EQ(Tileset_Data(1)->TileAt(1, 0), 0u);
  // The layers animate tilemaps by the tileset's timing.
  int64_t frameTime = 0;
  int frames = 0;
  ASSERT_NE(Layer_Seams().tilesetAnimation, nullptr);
  EXPECT_TRUE(Layer_Seams().tilesetAnimation(0, &frameTime, &frames));
  EXPECT_EQ(frameTime, 250000);
  EXPECT_EQ(frames, 2);
  // Index 2 equals the number of tilesets, so there is no timing to hand out and the answer is
  // false.
  EXPECT_FALSE(Layer_Seams().tilesetAnimation(2, &frameTime, &frames));
}

// Textures made from pixels, on a device whose largest texture is 16384.
class TilesetCapture : public QuadCapture {
 public:
  int GetMaxTextureSize() override { return 16384; }
  Texture* CreateTextureFromData(const void*, int, int w, int h, ImageInfo* info, eTextureFormat format,
                                 int) override {
    // The pixel pointer is ignored and just the size and format are kept, so these tests read
    // colours from the tileset's CPU bitmap and not from the texture.
    info->width = w;
    info->height = h;
    info->format = format;
    return CreateTexture(w, h, 0, 0, format);
  }
};

TEST_F(TilesetTableTest, AnImageWiderThanTheLargestTextureBecomesOneFlatColour) {
  // Declared before the tileset so that it is destroyed after it, and the device is still there
  // when the tileset goes.
  TilesetCapture capture;
  runner_test::ConsoleCapture console;
  std::vector<uint32_t> pixels(20000, 0xFF00FF00u);
  CTileset tileset;
  ASSERT_TRUE(tileset.LoadFromData(pixels.data(), 20000, 1, false, false, false));
  EXPECT_TRUE(console.Has(
      "Error creating background: image width or height exceeds maximum texture size of 16384\n"));
  EXPECT_EQ(tileset.GetWidth(), 16384);
  ASSERT_NE(tileset.bitmap, nullptr);
  EXPECT_EQ(tileset.bitmap->GetWidth(), 16384);
  const uint32_t first = tileset.bitmap->Pixel(0, 0);
  // The source is opaque green throughout, so a bitmap that had merely been cut to 16384 pixels
  // would still be green. A different colour proves the image was replaced.
  EXPECT_NE(first, 0xFF00FF00u);
  // A step of 1021 samples 17 pixels, from 0 to 16336, which spans the row without comparing each
  // pixel.
  for (int x = 0; x < 16384; x += 1021) EXPECT_EQ(tileset.bitmap->Pixel(x, 0), first);
  EXPECT_GE(tileset.texture, 0);
  ASSERT_TRUE(tileset.localEntry);
  EXPECT_EQ(tileset.entry->CropWidth, 16384);
  EXPECT_EQ(tileset.entry->tp, tileset.texture);
}

TEST_F(TilesetTableTest, DrawGeneralTurnsDegreesIntoRadians) {
  TilesetCapture capture;
  std::vector<uint32_t> pixels(10 * 20, 0xFFFFFFFFu);
  CTileset tileset;
  ASSERT_TRUE(tileset.LoadFromData(pixels.data(), 10, 20, false, false, false));
  // Drops whatever was recorded while the tileset was made, so the extents below come from the one
  // draw.
  capture.batches.clear();
  ASSERT_TRUE(tileset.DrawGeneral(0, 0, 10, 20, 100, 100, 1, 1, 90, ~0u, ~0u, ~0u, ~0u, 1));
  // The box around the vertices depends on neither the centre nor the direction of the turn. Taken
  // as radians, 90 would give a box of about 22.4 x 17.9. If nothing were drawn, the start values
  // would stay and the checks fail.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const auto& batch : capture.batches)
    for (const auto& v : batch.vertices) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
  // A quarter turn: the 10 x 20 part lies 20 wide and 10 high.
  EXPECT_NEAR(maxX - minX, 20.0f, 1e-3f);
  EXPECT_NEAR(maxY - minY, 10.0f, 1e-3f);
}

}  // namespace
