// Single tiles drawn through the real driver (Mesa's software renderer) in
// all eight mirror, flip and rotate codes: the tile's four quadrants (red,
// green, blue, white from its top-left) land where the corner table puts
// them.
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"
#include "Files/RoomDraw/TilemapDraw.h"
#include "OpenGLFixtures.h"
#include "tests/Files/Tileset/TilesetTestSupport.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;

class TilemapPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Draw_Set_Color4(255, 255, 255, 1.0f);  // single tiles take the draw colour
    GR_Texture_Init();
    // A 16 x 8 page: image tile 0 black, image tile 1 in four 4 x 4 quadrants.
    std::vector<uint32_t> pixels(16 * 8, 0xFF000000u);
    for (int y = 0; y < 8; ++y)
      for (int x = 8; x < 16; ++x) {
        const bool right = x >= 12, bottom = y >= 4;
        pixels[size_t(y * 16 + x)] = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
      }
    m_page = GR_Texture_Create_And_Fill(16, 8, reinterpret_cast<const uint8_t*>(pixels.data()),
                                        unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
    Tileset_Init();
  }
  // The page whole, or as a trimmed entry (its last row cut), which draws
  // each tile through the general routine.
  void LoadTileset(bool trimmed) {
    gamedata::TilesetSpec spec = tileset_test::Grid("ts_quadrants", 8, 8, 2, 2);
    ASSERT_TRUE(tileset_test::LoadTilesets(
        {spec}, {{0, 0, 16, 8, 0, 0, 16, int16_t(trimmed ? 7 : 8), 16, 8, int16_t(m_page)}}, m_image));
  }
  void TearDown() override {
    Graphics::Flush();
    CLayerManager::m_TiledataMask = kTileDefaultMask;
    FINALIZE_Tileset();
    GR_Texture_End();
    DrawColour_Reset();
    Wad_SetImage(nullptr, 0);
    RealGLTest::TearDown();
  }
  // The colour 1 pixel in from each corner: top-left, top-right, bottom-left, bottom-right.
  static std::vector<uint32_t> Quadrants(int x, int y) {
    return {GLHarness_Pixel(x + 1, y + 1) | 0xFF000000u, GLHarness_Pixel(x + 6, y + 1) | 0xFF000000u,
            GLHarness_Pixel(x + 1, y + 6) | 0xFF000000u, GLHarness_Pixel(x + 6, y + 6) | 0xFF000000u};
  }
  std::vector<uint8_t> m_image;
  int m_page = -1;
};

TEST_F(TilemapPixels, EachFlipCodeTurnsTheTileAsTheCornerTableSays) {
  LoadTileset(false);
  struct Case {
    uint32_t bits;
    std::vector<uint32_t> quadrants;  // top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      {0, {kRed, kGreen, kBlue, kWhite}},
      {kTileMirror, {kGreen, kRed, kWhite, kBlue}},
      {kTileFlip, {kBlue, kWhite, kRed, kGreen}},
      {kTileMirror | kTileFlip, {kWhite, kBlue, kGreen, kRed}},
      {kTileRotate, {kBlue, kRed, kWhite, kGreen}},
      {kTileRotate | kTileMirror, {kWhite, kGreen, kBlue, kRed}},
      {kTileRotate | kTileFlip, {kRed, kBlue, kGreen, kWhite}},
      // The image's top-left texel lands at the quad's bottom-left.
      {kTileRotate | kTileMirror | kTileFlip, {kGreen, kWhite, kRed, kBlue}},
  };
  const float everything[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
  // Two rows of four tiles, 10 pixels apart.
  auto x = [](int i) { return (i % 4) * 10; };
  auto y = [](int i) { return 2 + (i / 4) * 10; };
  for (int i = 0; i < 8; ++i)
    DrawTile(everything, Tileset_Data(0), cases[i].bits | 1, 0, float(x(i)), float(y(i)), 0);
  Graphics::Flush();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Quadrants(x(i), y(i)), cases[i].quadrants);
  }
}

// Rotation codes 2 and 3 (bit 31 kept by a widened global mask) turn the
// tile as the collisions do, on both drawing paths: code 3 puts the image's
// left column (red over blue) along the bottom row.
TEST_F(TilemapPixels, RotationCodesAboveOneTurnTheTileAsTheCollisionsDo) {
  CLayerManager::m_TiledataMask = 0xFFFFFFFFu;
  constexpr uint32_t kHalf = 0x80000000u, kThreeQuarters = 0xC0000000u;
  struct Case {
    uint32_t bits;
    std::vector<uint32_t> quadrants;  // top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      {kTileRotate, {kBlue, kRed, kWhite, kGreen}},
      {kHalf, {kWhite, kBlue, kGreen, kRed}},
      {kThreeQuarters, {kGreen, kWhite, kRed, kBlue}},
      {kThreeQuarters | kTileMirror, {kRed, kBlue, kGreen, kWhite}},
      {kHalf | kTileFlip, {kGreen, kRed, kWhite, kBlue}},
  };
  const float everything[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
  for (const bool trimmed : {false, true}) {
    SCOPED_TRACE(trimmed ? "general routine" : "quads");
    if (trimmed) FINALIZE_Tileset(), Tileset_Init();
    LoadTileset(trimmed);
    GR_Draw_Clear(0xFF000000u);
    for (size_t i = 0; i < std::size(cases); ++i)
      DrawTile(everything, Tileset_Data(0), cases[i].bits | 1, 0, float(i * 10), 2, 0);
    Graphics::Flush();
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].bits);
      EXPECT_EQ(Quadrants(int(i) * 10, 2), cases[i].quadrants);
    }
  }
}

}  // namespace
