// Drawing tilemaps: quads reserved in batch-sized runs for the visible
// cells, empty cells counted but not drawn, culling, the corner table for
// mirror, flip and rotation, and trimmed images through the general path.
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"
#include "Files/RoomDraw/TilemapDraw.h"
#include "Files/Sprite/Sprite.h"
#include "tests/Files/Tileset/TilesetTestSupport.h"
#include "tests/common/graphics/QuadCapture.h"

namespace {

// Keeps the size of every reservation and what was given back.
class ReserveCapture : public QuadCapture {
 public:
  // Sizes in quads, one entry per AllocVerts call in call order; a quad is two triangles, so six
  // vertices.
  std::vector<int> reservedQuads;
  // Counted in vertices, not quads, and summed over every draw of a test.
  int freedVerts = 0;
  void* AllocVerts(int type, void* texture, int format, int count) override {
    reservedQuads.push_back(count / 6);
    return QuadCapture::AllocVerts(type, texture, format, count);
  }
  void FreeVerts(int count) override { freedVerts += count; }
  // The pixel data is ignored: only the size and format are passed on, which is enough for tests
  // that check vertices and never read a colour.
  Texture* CreateTextureFromData(const void*, int, int w, int h, ImageInfo* info, eTextureFormat format,
                                 int) override {
    info->width = w, info->height = h, info->format = format;
    return CreateTexture(w, h, 0, 0, format);
  }
};

// SetUp makes only the texture page. A test loads its tileset and calls MakeMap before Draw, since
// the map refers to the tileset by index.
class TilemapDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    GR_Texture_Init();
    std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
    // The page must get index 0, because the page entries in these tests name page 0 as their last
    // value.
    ASSERT_EQ(GR_Texture_Create_And_Fill(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                                         unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0),
              0);
    Tileset_Init();
    CLayerManager::Init();
  }
  void TearDown() override {
    // Pairs with the QJ_MEM_ALLOC in MakeMap; the tilemap is a plain fixture member.
    QJ_MEM_FREE(m_tilemap.m_pTiles);
    FINALIZE_Tileset();
    Wad_SetImage(nullptr, 0);
    GR_Texture_End();
    // A static flag outlives the fixture, so it is reset here, where a failed assertion in the
    // test cannot skip it.
    CSprite::ms_ignoreCull = false;
  }
  // A 32 x 32 image of 16 x 16 tiles (4 tiles, 2 columns) at (0, 0) of page 0.
  void LoadTileset(const gamedata::PageEntrySpec& entry = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0}) {
    gamedata::TilesetSpec spec = tileset_test::Grid("ts_draw", 16, 16, 2, 4);
    ASSERT_TRUE(tileset_test::LoadTilesets({spec}, {entry}, m_image));
  }
  // Call it once per test: it replaces m_pTiles, and TearDown frees only the last array.
  void MakeMap(int width, int height, uint32_t fill) {
    m_tilemap.m_backgroundIndex = 0;
    m_tilemap.m_mapWidth = width;
    m_tilemap.m_mapHeight = height;
    m_tilemap.m_pTiles = static_cast<uint32_t*>(QJ_MEM_ALLOC(size_t(width) * size_t(height) * 4));
    for (int i = 0; i < width * height; ++i) m_tilemap.m_pTiles[i] = fill;
  }
  void Draw(const float rect[4]) { DrawLayerTilemapElement(rect, nullptr, &m_tilemap, 0, 0, 0); }

  ReserveCapture m_capture;
  CLayerTilemapElement m_tilemap;
  std::vector<uint8_t> m_image;
};

// Left, top, right, bottom. The largest map here is 100 cells of 16 pixels, 1600 each way, so
// nothing is culled.
constexpr float kEverything[4] = {-1e6f, -1e6f, 1e6f, 1e6f};

TEST_F(TilemapDraw, VisibleCellsAreReservedInBatchSizedRuns) {
  LoadTileset();
  MakeMap(100, 100, 1);
  Draw(kEverything);
  // 10000 cells: three full runs of 2730 make 8190, leaving 1810. Every cell is drawn, so no
  // vertices are given back.
  EXPECT_EQ(m_capture.reservedQuads, (std::vector<int>{2730, 2730, 2730, 1810}));
  EXPECT_EQ(m_capture.freedVerts, 0);
}

TEST_F(TilemapDraw, EmptyAndUnshownCellsCountButDrawNothing) {
  LoadTileset();
  MakeMap(10, 1, 0);
  m_tilemap.m_pTiles[2] = 1;
  m_tilemap.m_pTiles[5] = 4;        // past the tile count
  m_tilemap.m_pTiles[6] = 0x7FFFF;  // far past it
  m_tilemap.m_pTiles[7] = 3;
  Draw(kEverything);
  // Reserved at the first drawn cell for the 8 cells left; 2 used.
  EXPECT_EQ(m_capture.reservedQuads, (std::vector<int>{8}));
  // Eight quads reserved less two drawn leaves six, at six vertices each: 36.
  EXPECT_EQ(m_capture.freedVerts, 6 * 6);
  ASSERT_EQ(m_capture.batches.size(), 1u);
  // Cell 2 starts at 2 * 16 = 32 and cell 7 at 112. Vertex 6 opens the second quad, so the skipped
  // cells leave no gap in the batch.
  EXPECT_EQ(m_capture.batches[0].vertices[0].x, 32);
  EXPECT_EQ(m_capture.batches[0].vertices[6].x, 112);
}

TEST_F(TilemapDraw, CullingVisitsOnlyTheVisibleCellsUnlessSwitchedOff) {
  LoadTileset();
  MakeMap(100, 100, 1);
  // The far edges are inclusive: 320 / 16 = 20 and 240 / 16 = 15 are still visited, giving 11
  // columns by 6 rows.
  const float view[4] = {160, 160, 320, 240};  // columns 10..20, rows 10..15 (ends exclusive 21, 16)
  Draw(view);
  EXPECT_EQ(m_capture.reservedQuads, (std::vector<int>{11 * 6}));
  m_capture.reservedQuads.clear();
  CSprite::ms_ignoreCull = true;
  Draw(view);
  EXPECT_EQ(m_capture.reservedQuads, (std::vector<int>{2730, 2730, 2730, 1810}));
}

TEST_F(TilemapDraw, CornersFollowMirrorFlipAndRotation) {
  LoadTileset();
  MakeMap(1, 1, 0);
  const float uL = 0, uR = 0.25f, vT = 0, vB = 0.25f;  // tile 0 on the 64 x 64 page
  // Each corner is a place on the drawn quad and holds the texture coordinate expected there.
  // Mirror and flip come before the clockwise quarter turn: with mirror and rotate, the top left
  // shows the image's bottom right.
  struct Case {
    uint32_t bits;
    float tl[2], tr[2], bl[2], br[2];
  } cases[] = {
      {0, {uL, vT}, {uR, vT}, {uL, vB}, {uR, vB}},
      {kTileMirror, {uR, vT}, {uL, vT}, {uR, vB}, {uL, vB}},
      {kTileFlip, {uL, vB}, {uR, vB}, {uL, vT}, {uR, vT}},
      {kTileMirror | kTileFlip, {uR, vB}, {uL, vB}, {uR, vT}, {uL, vT}},
      {kTileRotate, {uL, vB}, {uL, vT}, {uR, vB}, {uR, vT}},
      {kTileRotate | kTileMirror, {uR, vB}, {uR, vT}, {uL, vB}, {uL, vT}},
      {kTileRotate | kTileFlip, {uL, vT}, {uL, vB}, {uR, vT}, {uR, vB}},
      {kTileRotate | kTileMirror | kTileFlip, {uR, vT}, {uR, vB}, {uL, vT}, {uL, vB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    m_capture.batches.clear();
    // Tile 1, because index 0 is an empty cell and would draw nothing whatever its bits.
    m_tilemap.m_pTiles[0] = c.bits | 1;
    Draw(kEverything);
    ASSERT_EQ(m_capture.batches.size(), 1u);
    const auto& v = m_capture.batches[0].vertices;
    // Tile 1 lies one tile to the right.
    const float shift = 0.25f;
    // Two triangles sharing the diagonal from top right to bottom left.
    const float* expected[6] = {c.tl, c.tr, c.bl, c.bl, c.tr, c.br};
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(v[size_t(i)].u, expected[i][0] + shift) << i;
      EXPECT_FLOAT_EQ(v[size_t(i)].v, expected[i][1]) << i;
    }
  }
}

TEST_F(TilemapDraw, ATrimmedImageTakesTheGeneralPathTileByTile) {
  // The image lost its leftmost column: 31 pixels are stored and placed 1 pixel in within the full
  // 32.
  LoadTileset({0, 0, 31, 32, 1, 0, 31, 32, 32, 32, 0});
  MakeMap(3, 1, 1);
  m_tilemap.m_pTiles[1] = 0;
  Draw(kEverything);
  EXPECT_EQ(m_capture.batches.size(), 2u);  // one quad per drawn tile
  for (const auto& batch : m_capture.batches) EXPECT_EQ(batch.vertices.size(), 6u);
}

TEST_F(TilemapDraw, ATilesetWithoutColumnsOrFramesDrawsNothing) {
  gamedata::TilesetSpec noColumns = tileset_test::Grid("ts_flat", 16, 16, 0, 4);
  gamedata::TilesetSpec noFrames = tileset_test::Grid("ts_still", 16, 16, 2, 4);
  noFrames.frameCount = 0;
  noFrames.tiles.clear();
  ASSERT_TRUE(
      tileset_test::LoadTilesets({noColumns, noFrames}, {{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0}}, m_image));
  MakeMap(4, 4, 1);
  // Indices follow the load order: 0 has no columns, 1 has no frames.
  for (int tileset : {0, 1}) {
    SCOPED_TRACE(tileset);
    m_tilemap.m_backgroundIndex = tileset;
    Draw(kEverything);
    // DrawTile is also called directly, so the tileset is tested without the map's loop in front
    // of it.
    DrawTile(kEverything, Tileset_Data(tileset), 1, 0, 0, 0, 0);
    DrawTile(kEverything, Tileset_Data(tileset), 1, -3, 0, 0, 0);
  }
  // Batches pile up across the loop, so this one check covers all six draws.
  EXPECT_TRUE(m_capture.batches.empty());
}

}  // namespace
