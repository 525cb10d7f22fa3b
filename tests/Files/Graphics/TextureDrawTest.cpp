/*
 * Draws through the GR_Texture calls and reads back the vertices asked of a recording back end, so
 * that placement, sampling, colour, clipping and tiling can be checked as numbers. The fixture
 * installs the back end, makes one 64 x 32 page and describes a trimmed entry on it; a test then
 * draws and looks at the newest request or at the whole list. Requests pile up within a test, so
 * counts are only right after the list is cleared or when nothing was drawn before. Some draws
 * also depend on globals for corner marks, the fallback entry, the camera test and the room
 * extents, which tests set for themselves. The last test needs no back end and compares two quad
 * writers byte by byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/TexturedQuad.h"
#include "Files/Graphics/ViewArea.h"
#include "TextureBackEnd.h"

namespace {

class TextureDrawTest : public ::testing::Test {
 protected:
  // The back end goes in first because it makes the page's texture. It rounds sides up to powers
  // of two; 64 and 32 already are, so the expected u and v can divide by exactly those numbers.
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    page = GR_Texture_Create_Empty(64, 32, false, false, eTextureFormat_RGBA8);
    texture = GR_Texture_Get_Surface(page);
    // A 10 x 8 image trimmed to 6 x 4 at (2, 3), stored at (16, 8) on the page.
    entry = QJTPageEntry{16, 8, 6, 4, 2, 3, 6, 4, 10, 8, int16_t(page)};
  }
  // Ends the table while the back end is still installed, so that a texture let go here can reach
  // the back end that made it. The globals are put back so that no later test draws with marks, a
  // fallback or a camera test left over from this one.
  void TearDown() override {
    GR_Texture_End();
    TextureDraw_SetCameraTest(nullptr);
    TextureTable_SetLoader(nullptr);
    g_pFallbackTexture = nullptr;
    g_MarkVerts = false;
    Graphics_SetBackEnd(nullptr);
  }
  // The quad's corners top-left, top-right, bottom-right, bottom-left from
  // the six vertices of the last request.
  std::vector<BatchVertex> LastCorners() const {
    // The six vertices are two triangles, and 3 and 5 repeat the bottom-right and top-left
    // corners, which is why bottom-left is number 4. The last request must hold at least five
    // vertices, so this does not suit the four-vertex fans of tiling by id.
    const std::vector<BatchVertex>& v = backEnd.requests.back().vertices;
    return {v[0], v[1], v[2], v[4]};
  }

  TextureBackEnd backEnd;
  int page = -1;
  Texture* texture = nullptr;
  QJTPageEntry entry{};
};

TEST_F(TextureDrawTest, TrimmedEntryDrawsItsCropWithItsSourceRectangle) {
  // The left edge is 100 + (2 - 1) x 2 = 102: the trim offset less the origin, scaled. The top is
  // 50 + (3 - 1) x 1 = 52. The 6 x 4 crop then becomes 12 x 4, ending at 114 and 56, while u still
  // spans the unscaled 16 to 22 of 64.
  ASSERT_TRUE(GR_Texture_Draw(&entry, 1, 1, 100, 50, 2, 1, 0, 0xFFFFFF, 1));
  ASSERT_EQ(backEnd.requests.size(), 1u);
  EXPECT_EQ(backEnd.requests[0].type, 4);
  EXPECT_EQ(backEnd.requests[0].texture, texture);
  EXPECT_EQ(backEnd.requests[0].format, 24);
  const std::vector<BatchVertex>& v = backEnd.requests[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  const float expected[6][4] = {// x, y, u, v: top-left, top-right, bottom-right twice, bottom-left, top-left
                                {102, 52, 16 / 64.f, 8 / 32.f},  {114, 52, 22 / 64.f, 8 / 32.f},
                                {114, 56, 22 / 64.f, 12 / 32.f}, {114, 56, 22 / 64.f, 12 / 32.f},
                                {102, 56, 16 / 64.f, 12 / 32.f}, {102, 52, 16 / 64.f, 8 / 32.f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[size_t(i)].x, expected[i][0]);
    EXPECT_FLOAT_EQ(v[size_t(i)].y, expected[i][1]);
    EXPECT_FLOAT_EQ(v[size_t(i)].u, expected[i][2]);
    EXPECT_FLOAT_EQ(v[size_t(i)].v, expected[i][3]);
    EXPECT_EQ(v[size_t(i)].colour, 0xFFFFFFFFu);
  }
}

TEST_F(TextureDrawTest, EveryMemberPlacesItsCornersSamplesAndColours) {
  // Corners top-left, top-right, bottom-right, bottom-left: x, y, u, v.
  using Quad = std::array<std::array<float, 4>, 4>;
  // The lambdas capture nothing, so they convert to plain function pointers; the entry and the
  // page id reach them as arguments instead.
  struct Case {
    const char* what;
    bool (*draw)(QJTPageEntry* entry, int page);
    Quad corners;
    std::array<uint32_t, 4> colours;
  };
  const float u0 = 16 / 64.f, u1 = 22 / 64.f, v0 = 8 / 32.f, v1 = 12 / 32.f;  // the entry's source
  const uint32_t white = 0xFFFFFFFF, half = 0x7F123456;                       // 0.5 x 255 truncated
  // Forms that take an id use the whole 64 x 32 page and have no trim offset. For the transformed
  // one, the left edge is 100 - 2 x 2 = 96 and the top 50 - 1 x 3 = 47; scaled by 2 and 3 the page
  // measures 128 x 96, which ends at 224 and 143.
  const Case cases[] = {
      {"whole texture by id",
       [](QJTPageEntry*, int id) { return GR_Texture_Draw_Simple(id, 5, 7); },
       Quad{{{5, 7, 0, 0}, {69, 7, 1, 0}, {69, 39, 1, 1}, {5, 39, 0, 1}}},
       {white, white, white, white}},
      {"entry at its crop",
       [](QJTPageEntry* e, int) { return GR_Texture_Draw_Simple(e, 5, 7); },
       Quad{{{7, 10, u0, v0}, {13, 10, u1, v0}, {13, 14, u1, v1}, {7, 14, u0, v1}}},
       {white, white, white, white}},
      {"entry on free corners",
       [](QJTPageEntry* e, int) {
         // The corners are taken as given: neither the trim offset nor the crop size moves them,
         // and the entry supplies only the source rectangle.
         return GR_Texture_Draw_Pos(e, 1, 2, 11, 3, 12, 13, 0, 14, 0x123456, 0.5f);
       },
       Quad{{{1, 2, u0, v0}, {11, 3, u1, v0}, {12, 13, u1, v1}, {0, 14, u0, v1}}},
       {half, half, half, half}},
      {"stretched by id",
       [](QJTPageEntry*, int id) { return GR_Texture_Draw_Stretched(id, 5, 7, 20, 10, 0x123456, 0.5f); },
       Quad{{{5, 7, 0, 0}, {25, 7, 1, 0}, {25, 17, 1, 1}, {5, 17, 0, 1}}},
       {half, half, half, half}},
      {"transformed by id",
       [](QJTPageEntry*, int id) { return GR_Texture_Draw(id, 2, 1, 100, 50, 2, 3, 0, 0x123456, 0.5f); },
       Quad{{{96, 47, 0, 0}, {224, 47, 1, 0}, {224, 143, 1, 1}, {96, 143, 0, 1}}},
       {half, half, half, half}},
      {"turned a quarter by id",
       [](QJTPageEntry*, int id) {
         // With y growing downwards, a positive angle turns the quad counter-clockwise on screen.
         // The 64-pixel top edge runs up from 50 to -14, and the 32-pixel side runs right from 100
         // to 132.
         return GR_Texture_Draw(id, 0, 0, 100, 50, 1, 1, float(M_PI / 2), 0xFFFFFF, 1);
       },
       Quad{{{100, 50, 0, 0}, {100, -14, 1, 0}, {132, -14, 1, 1}, {132, 50, 0, 1}}},
       {white, white, white, white}},
      {"part by id",
       [](QJTPageEntry*, int id) {
         // The 16 x 8 part is scaled to 32 x 8, so it ends at 42 and 28, while u runs from 8 to 8
         // + 16 = 24 of the page's 64 columns.
         return GR_Texture_Draw_Part(id, 8, 4, 16, 8, 10, 20, 2, 1, 0, 0x123456, 0.5f);
       },
       Quad{{{10, 20, 8 / 64.f, 4 / 32.f},
             {42, 20, 24 / 64.f, 4 / 32.f},
             {42, 28, 24 / 64.f, 12 / 32.f},
             {10, 28, 8 / 64.f, 12 / 32.f}}},
       {half, half, half, half}},
      {"coloured part by id",
       [](QJTPageEntry*, int id) {
         // The four colours go to the corners in the order top-left, top-right, bottom-right,
         // bottom-left, and the one alpha is put into each of them.
         return GR_Texture_Draw_Part_Color(id, 8, 4, 16, 8, 10, 20, 2, 1, 0, 0x11, 0x22, 0x33, 0x44, 0.5f);
       },
       Quad{{{10, 20, 8 / 64.f, 4 / 32.f},
             {42, 20, 24 / 64.f, 4 / 32.f},
             {42, 28, 24 / 64.f, 12 / 32.f},
             {10, 28, 8 / 64.f, 12 / 32.f}}},
       {0x7F000011, 0x7F000022, 0x7F000033, 0x7F000044}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backEnd.requests.clear();
    ASSERT_TRUE(c.draw(&entry, page));
    ASSERT_EQ(backEnd.requests.size(), 1u);
    EXPECT_EQ(backEnd.requests[0].texture, texture);
    ASSERT_EQ(backEnd.requests[0].vertices.size(), 6u);
    const std::vector<BatchVertex> got = LastCorners();
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // Positions get a tolerance because the float nearest to a quarter turn has a cosine that is
      // not exactly zero. Texture coordinates and colours take no part in the turn and are held
      // more tightly.
      EXPECT_NEAR(got[i].x, c.corners[i][0], 1e-3);
      EXPECT_NEAR(got[i].y, c.corners[i][1], 1e-3);
      EXPECT_FLOAT_EQ(got[i].u, c.corners[i][2]);
      EXPECT_FLOAT_EQ(got[i].v, c.corners[i][3]);
      EXPECT_EQ(got[i].colour, c.colours[i]);
    }
  }

  // Ids that name no texture draw nothing; a texture without a size is drawn 8 x 8.
  backEnd.requests.clear();
  EXPECT_FALSE(GR_Texture_Draw_Simple(99, 0, 0));
  EXPECT_FALSE(GR_Texture_Draw_Stretched(-1, 0, 0, 4, 4, 0, 1));
  EXPECT_TRUE(backEnd.requests.empty());
  const int sizeless = GR_Texture_Create_Empty(0, 0, false, false, eTextureFormat_RGBA8);
  ASSERT_TRUE(GR_Texture_Draw(sizeless, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_FLOAT_EQ(LastCorners()[2].x, 8);
  // The 8 is also stored in the table's record, so drawing a texture without a size changes what
  // later lookups report.
  EXPECT_EQ(GR_Texture_Get_NoLoad(sizeless)->width, 8);
}

TEST_F(TextureDrawTest, ZeroCropWidthDrawsOnePixelWideAndIsRepaired) {
  entry.CropWidth = 0;
  ASSERT_TRUE(GR_Texture_Draw(&entry, 0, 0, 10, 20, 1, 1, 0, 0xFFFFFF, 1));
  const std::vector<BatchVertex> c = LastCorners();
  EXPECT_FLOAT_EQ(c[1].x - c[0].x, 1.0f);
  // The draw writes through the pointer it is given, so the caller's own entry is changed, not a
  // copy.
  EXPECT_EQ(entry.CropWidth, 1);
}

// Parts are given in coordinates of the untrimmed 10 x 8 image, where the crop covers columns 2 to
// 7 and rows 3 to 6. A true result means that the entry was found, not that anything was drawn.
TEST_F(TextureDrawTest, PartsAreClippedAgainstTheTrimmedImage) {
  // Wholly inside the left margin (columns 0-1): found, nothing drawn.
  EXPECT_TRUE(GR_Texture_Draw_Part(&entry, 0, 3, 2, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_TRUE(backEnd.requests.empty());

  // Starting one column inside the margin: moved right by 1 x xscale and
  // sampled from the crop's left edge.
  ASSERT_TRUE(GR_Texture_Draw_Part(&entry, 1, 3, 4, 4, 50, 60, 2, 1, 0, 0xFFFFFF, 1));
  std::vector<BatchVertex> c = LastCorners();
  EXPECT_FLOAT_EQ(c[0].x, 52);
  EXPECT_FLOAT_EQ(c[1].x, 52 + 3 * 2);
  EXPECT_FLOAT_EQ(c[0].u, 16 / 64.f);
  EXPECT_FLOAT_EQ(c[1].u, 19 / 64.f);

  // Running past the crop's right edge: cut at the crop.
  ASSERT_TRUE(GR_Texture_Draw_Part_Color(&entry, 4, 3, 10, 4, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
  c = LastCorners();
  EXPECT_FLOAT_EQ(c[1].x - c[0].x, 4);
  EXPECT_FLOAT_EQ(c[1].u, 22 / 64.f);
}

TEST_F(TextureDrawTest, SmallRotationsAreIgnoredOnlyAboveTheMembersThreshold) {
  struct Case {
    const char* what;
    bool (*draw)(QJTPageEntry*);
    bool rotated;
  };
  const Case cases[] = {
      {"whole entry",
       [](QJTPageEntry* e) { return GR_Texture_Draw(e, 0, 0, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1); }, false},
      {"coloured part",
       [](QJTPageEntry* e) {
         return GR_Texture_Draw_Part_Color(e, 2, 3, 6, 4, 0, 0, 1, 1, 0.0005f, 0, 0, 0, 0, 1);
       },
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(k.draw(&entry));
    const std::vector<BatchVertex> c = LastCorners();
    // Unturned, both top corners have the same y. A turn of 0.0005 lifts the right end of the
    // 6-pixel edge by about 0.003, which is small but enough for an exact comparison to see.
    EXPECT_EQ(c[0].y != c[1].y, k.rotated);
  }
}

TEST_F(TextureDrawTest, CornerMarksSetOnlyBitsZeroAndSixteen) {
  g_MarkVerts = true;
  ASSERT_TRUE(GR_Texture_Draw_Part_Color(&entry, 2, 3, 6, 4, 0, 0, 1, 1, 0, 0x123456, 0x123456, 0x123456,
                                         0x123456, 0.5f));
  const std::vector<BatchVertex> c = LastCorners();
  const uint32_t base = 0x80123456u;  // 0.5 x 255 rounded
  // The mask clears bits 0 and 16, and the marks then number the corner: bit 0 is set for corners
  // 1 and 3, bit 16 for corners 2 and 3. Here 0x80123456 stays as it is at top-left and becomes
  // 0x80133457 at bottom-left.
  const uint32_t marks[4] = {0, 0x1, 0x10000, 0x10001};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c[size_t(i)].colour, (base & 0xFFFEFFFEu) | marks[i]);
  }
  // White through the shared colour words follows the same pattern.
  ASSERT_TRUE(GR_Texture_Draw(&entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  const std::vector<BatchVertex> w = LastCorners();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w[size_t(i)].colour, 0xFFFEFFFEu | marks[i]) << i;
}

TEST_F(TextureDrawTest, TilingByIdNeedsTilesOfAPixelAndDrawsOneFanPerTile) {
  // A scale of 0.01 makes the 64-pixel page 0.64 pixels wide, which is under one pixel and so
  // refused.
  EXPECT_FALSE(GR_Texture_Draw_Tiled(page, 0, 0, 0, 0, 0.01f, 1, true, true, 0, 0, 200, 100, 0xFFFFFF, 1));
  EXPECT_TRUE(backEnd.requests.empty());

  // Tiling starts one tile before x and y, at 10 - 64 = -54 and 5 - 32 = -27. The next column
  // would be at 138, past 128, and the next row at 69, past 64, so there are 3 x 3 tiles.
  ASSERT_TRUE(GR_Texture_Draw_Tiled(page, 0, 0, 10, 5, 1, 1, true, true, 0, 0, 128, 64, 0xFFFFFF, 1));
  // Columns start at -54, 10, 74; rows at -27, 5, 37.
  ASSERT_EQ(backEnd.requests.size(), 9u);
  EXPECT_EQ(backEnd.requests[0].type, 6);
  EXPECT_EQ(backEnd.requests[0].vertices.size(), 4u);
  EXPECT_FLOAT_EQ(backEnd.requests[0].vertices[0].x, -54);
  EXPECT_FLOAT_EQ(backEnd.requests[0].vertices[0].y, -27);
  EXPECT_FLOAT_EQ(backEnd.requests[8].vertices[0].x, 74);
  EXPECT_FLOAT_EQ(backEnd.requests[8].vertices[0].y, 37);
}

// Guards the loop's end against number ranges. A width of 64e9 does not fit an int, and near 1e8
// neighbouring floats are 8 apart, so adding a one-pixel step to a position there would leave it
// where it was. The second case must still give 129 tiles: 128 across the area and one before it.
TEST_F(TextureDrawTest, TilingByIdEndsForTilesWiderThanAnyIntAndAreasFarFromTheOrigin) {
  // Columns only; the page is 64 wide.
  struct Case {
    const char* what;
    float x, xscale, left, width;
    size_t tiles;
    float firstX;
  };
  const Case cases[] = {
      // 64e9 wide: one tile ending at x, the next starting there.
      {"a tile of 64e9 pixels", 10, 1e9f, 0, 128, 2, 10 - 64e9f},
      // One-pixel tiles where a float no longer counts single pixels.
      {"one-pixel tiles 1e8 from the origin", 0, 1 / 64.f, 1e8f, 128, 129, 1e8f - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backEnd.requests.clear();
    ASSERT_TRUE(GR_Texture_Draw_Tiled(page, 0, 0, c.x, 0, c.xscale, 1, true, false, c.left, 0, c.width, 32,
                                      0xFFFFFF, 1));
    ASSERT_EQ(backEnd.requests.size(), c.tiles);
    EXPECT_FLOAT_EQ(backEnd.requests[0].vertices[0].x, c.firstX);
  }
}

TEST_F(TextureDrawTest, TilingAnEntryFillsTheRoomAreaInRunsUnlessA3DCameraLooks) {
  // TearDown does not restore the extents, so a test that tiles an entry has to set all four
  // itself. The area arguments in the call below are zeros; the room's 25 x 8 is what gets filled.
  g_roomExtents[0] = 0;
  g_roomExtents[1] = 0;
  g_roomExtents[2] = 25;
  g_roomExtents[3] = 8;
  backEnd.maxVertices = 16;  // runs of two quads
  ASSERT_TRUE(GR_Texture_Draw_Tiled(&entry, 0, 0, 3, 0, 1, 1, true, false, 0, 0, 0, 0, 0xFFFFFF, 1));
  // Columns: ((10 - 1 + 25) / 10 + 2) x 10 wide, so 5 of them, from x = 3 - 10.
  size_t total = 0;
  for (const VertexRequest& r : backEnd.requests) {
    // A quad may not be split between requests: 16 vertices have room for two quads of 6, and the
    // 4 left over stay unused.
    EXPECT_EQ(r.vertices.size() % 6, 0u);
    EXPECT_LE(r.vertices.size(), 16u);
    total += r.vertices.size();
  }
  EXPECT_EQ(total, 5u * 6u);
  const BatchVertex first = backEnd.requests[0].vertices[0];
  // The columns start at -7, and the trim offset of 2 moves the drawn crop right to -5.
  EXPECT_FLOAT_EQ(first.x, -7 + 2);
  EXPECT_FLOAT_EQ(first.y, 3);

  backEnd.requests.clear();
  // With a 3D camera reported, both tiling flags are passed over and the entry is drawn once, at
  // its own position: 3 + 2 - 1 = 4.
  TextureDraw_SetCameraTest([] { return true; });
  ASSERT_TRUE(GR_Texture_Draw_Tiled(&entry, 1, 1, 3, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
  ASSERT_EQ(backEnd.requests.size(), 1u);
  EXPECT_FLOAT_EQ(backEnd.requests[0].vertices[0].x, 3 + 2 - 1);
}

TEST_F(TextureDrawTest, WhiteTakesAnyAlphaClampedToAByte) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float alpha;
    uint32_t word;
  };
  // The limits matter because converting a float outside the integer's range is undefined in C++,
  // so clamping has to come before the conversion. In range the product is cut off: 0.5 x 255 =
  // 127.5 gives 0x7F.
  const Case cases[] = {{0.5f, 0x7FFFFFFF}, {1.0f, 0xFFFFFFFF},    {2.0f, 0xFFFFFFFF},   {1e10f, 0xFFFFFFFF},
                        {inf, 0xFFFFFFFF},  {-0.001f, 0x00FFFFFF}, {-1e10f, 0x00FFFFFF}, {-inf, 0x00FFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    const uint32_t* words = Graphics::GetColourArray(0xFFFFFFFF, c.alpha);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(words[i], c.word) << i;
  }
  // Asks for opaque white once more, so that the shared words are not left at the last case's
  // alpha of 0.
  Graphics::GetColourArray(0xFFFFFFFF, 1.0f);
}

TEST_F(TextureDrawTest, TilingAnEntryWithStepsOrAreasPastCountingDrawsNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float xscale, right;
    int16_t ow = 10, oh = 8;  // the untrimmed size: the step between tiles
  };
  // The step is the untrimmed size times the scale: 10 x 3e38 overflows to infinity, and a size of
  // 0 gives a step that cannot be divided by. With a width of -100 the column count would be (-100
  // - 1 + 25) / -100 + 2, which is 2 and looks harmless, so the sign has to be tested rather than
  // the count.
  const Case cases[] = {
      {"an infinite scale", inf, 25},
      {"a negative infinite scale", -inf, 25},
      {"a scale whose step passes the float range", 3e38f, 25},
      {"a scale that is not a number", std::numeric_limits<float>::quiet_NaN(), 25},
      {"an area of more tiles than any frame draws", 1, 3e38f},
      {"an infinite area", 1, inf},
      {"an entry without an untrimmed width", 1, 25, 0, 8},
      {"an entry without an untrimmed height", 1, 25, 10, 0},
      // A negative step would count backwards into a few columns or rows.
      {"an entry with a negative untrimmed width", 1, 25, -100, 8},
      {"an entry with a negative untrimmed height", 1, 25, 10, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_roomExtents[0] = 0;
    g_roomExtents[1] = 0;
    g_roomExtents[2] = c.right;
    g_roomExtents[3] = 8;
    backEnd.requests.clear();
    // Works on a copy, so the fixture's entry keeps its sizes for the next case.
    QJTPageEntry sized = entry;
    sized.ow = c.ow;
    sized.oh = c.oh;
    // The result is still true, because the entry and its page are there; only the tiles are left
    // out.
    EXPECT_TRUE(GR_Texture_Draw_Tiled(&sized, 0, 0, 3, 0, c.xscale, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(backEnd.requests.empty());
  }
}

TEST_F(TextureDrawTest, UnloadedPagesDrawWithTheFallbackButIdFormsDoNot) {
  const int unloaded = GR_Texture_Create(nullptr, 0, false, false);
  // Gives the page a record with sizes but no surface, so it is the missing texture and not a
  // missing page that the draws below meet.
  GR_Texture_SetPageRecord(unloaded, 0, 0, 0, 64, 32);
  QJTPageEntry onUnloaded = entry;
  onUnloaded.tp = int16_t(unloaded);
  EXPECT_FALSE(GR_Texture_Draw(&onUnloaded, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));

  QJTPageEntry fallback = entry;  // on the loaded page
  // Points at a local, which is gone after this body; TearDown clears the global before another
  // test can draw.
  g_pFallbackTexture = &fallback;
  ASSERT_TRUE(GR_Texture_Draw(&onUnloaded, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(backEnd.requests.back().texture, texture);
  EXPECT_FALSE(GR_Texture_Draw(unloaded, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  // The one request is the fallback's; the refused call by id added none.
  EXPECT_EQ(backEnd.requests.size(), 1u);
}

}  // namespace

// The unturned quad written four lanes at a time holds, bit for bit, what
// the plain corner-by-corner writer puts there: signs of zero, mirrored and
// fractional scales, trimmed and far-off entries, and numbers that are not
// finite included.
TEST(TexturedQuadTest, TheUnturnedQuadOnAPageIsThePlainWritersQuad) {
  using TexturedQuad::Vertex;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    QJTPageEntry entry;
    std::array<float, 8> at;  // xorig, yorig, x, y, xscale, yscale, angle, z
    std::array<uint32_t, 4> colours;
  };
  const Case cases[] = {
      {"untrimmed",
       {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0},
       {0, 0, 100, 200, 1, 1, 0, 0},
       {~0u, ~0u, ~0u, ~0u}},
      {"trimmed, origin inside",
       {16, 8, 6, 4, 2, 3, 6, 4, 10, 8, 0},
       {5, 7, 10.5f, 20.25f, 1, 1, 0, 0},
       {1, 2, 3, 4}},
      {"mirrored and scaled",
       {16, 8, 6, 4, 2, 3, 6, 4, 10, 8, 0},
       {5, 7, 300, 100, -2.5f, 0.75f, 0, -120},
       {0x80FFFFFFu, 0x80FFFFFEu, 0x80FEFFFFu, 0x80FEFFFEu}},
      {"zeros of both signs",
       {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0},
       {0, 0, -0.0f, -0.0f, -1, -1, 0, -0.0f},
       {0, 0, 0, 0}},
      {"offset equal to the origin, mirrored",
       {0, 0, 8, 8, 4, 4, 8, 8, 8, 8, 0},
       {4, 4, -0.0f, 0, -1, 1, 0, 0},
       {5, 6, 7, 8}},
      {"negative and far entry numbers",
       {-32768, 32767, 32767, -1, -300, 200, 32767, 1, 0, 0, 0},
       {-1.5f, 2.5f, -1e6f, 3e7f, 1e-3f, 1e3f, 0, 1},
       {9, 10, 11, 12}},
      {"turned below the threshold",
       {16, 8, 6, 4, 2, 3, 6, 4, 10, 8, 0},
       {5, 7, 40, 50, 1, 1, -0.0009f, 0},
       {13, 14, 15, 16}},
      {"not finite",
       {16, 8, 6, 4, 2, 3, 6, 4, 10, 8, 0},
       {5, 7, kInfinity, kNaN, kInfinity, 0, 0, kNaN},
       {17, 18, 19, 20}},
  };
  // The last pair makes the source rectangle itself not finite: an entry at 0 times an infinite
  // inverse is not a number.
  const float inverses[][2] = {{1.0f / 64, 1.0f / 32}, {1.0f / 3, 1.0f / 7}, {0, kInfinity}};
  for (const Case& c : cases) {
    const auto& a = c.at;
    for (const auto& inverse : inverses) {
      SCOPED_TRACE(testing::Message() << c.name << ", inverse sides " << inverse[0] << ", " << inverse[1]);
      Vertex lanes[6], plain[6];
      // The two buffers start with different bytes, so a byte that neither writer sets shows up as
      // a difference instead of matching by chance.
      std::memset(lanes, 0xCD, sizeof lanes);
      std::memset(plain, 0xAB, sizeof plain);
      TexturedQuad::WriteEntryOnPage(lanes, &c.entry, a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                                     TexturedQuad::kRotationThreshold, inverse[0], inverse[1], a[7],
                                     c.colours.data());
      TexturedQuad::WriteEntry(
          plain, &c.entry, a[0], a[1], a[2], a[3], a[4], a[5], a[6], TexturedQuad::kRotationThreshold,
          TexturedQuad::PageRect(&c.entry, inverse[0], inverse[1]), a[7], c.colours.data());
      // Compares bytes, because == would call -0.0 and 0.0 equal and would find a NaN unequal to
      // itself.
      EXPECT_EQ(std::memcmp(lanes, plain, sizeof lanes), 0);
    }
  }
}
