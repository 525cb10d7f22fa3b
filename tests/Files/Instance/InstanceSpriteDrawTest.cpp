// An instance's sprite drawn from the instance: position, scales and the
// image index, whose frame Draw floors and DrawSimple truncates.
#include <algorithm>
#include <cmath>

#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Graphics/ViewFrustum.h"
#include "Files/Sprite/Sprite.h"
#include "InstanceTestSupport.h"
#include "tests/Files/Graphics/TextureBackEnd.h"

namespace instance_test {
namespace {

// Draws through a back end that keeps the submitted requests, so a test can read the vertices a
// sprite produced. The frames lie in a row on one 64 x 64 page, which lets the horizontal texture
// coordinate tell which of them was drawn.
class InstanceSpriteDrawTest : public InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    const int page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
    GR_D3D_Set_View_Area(0, 0, 640, 480, 0);
    // Three 8 x 8 frames side by side; the second sprite has nine-slice settings.
    std::vector<gamedata::PageEntrySpec> entries;
    for (int16_t i = 0; i < 3; ++i)
      entries.push_back({int16_t(8 * i), 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)});
    gamedata::SpriteSpec plain = sprite_test::Named("spr_plain", 3);
    plain.frames = {0, 1, 2};
    plain.width = plain.height = 8;
    gamedata::SpriteSpec sliced = plain;
    sliced.name = "spr_sliced";
    sliced.version = 3;
    sliced.nineSlice = gamedata::NineSliceSpec{2, 2, 2, 2, true, {}};
    // Started again after the base fixture has loaded its own sprites, so in these tests index 0
    // is the plain sprite and index 1 the sliced one.
    Sprite_Init();
    ASSERT_TRUE(sprite_test::LoadSprites({plain, sliced}, entries, m_drawImage, true));
  }
  void TearDown() override {
    GR_Texture_End();
    ViewFrustum_Reset();
    Graphics_SetBackEnd(nullptr);
    InstanceTest::TearDown();
  }
  // Recovers the frame from the leftmost texture coordinate: frame 2 starts at texel 16 of 64, so
  // u is 0.25 and 0.25 * 64 / 8 gives 2. The requests are cleared so that the next call sees only
  // its own draw; -1 means nothing was submitted.
  int DrawnFrame() {
    if (backEnd.requests.empty()) return -1;
    const std::vector<BatchVertex> v = backEnd.Vertices();
    backEnd.requests.clear();
    const float u = std::min_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.u < b.u; })->u;
    return int(std::lround(u * 64 / 8));
  }

  TextureBackEnd backEnd;
  std::vector<uint8_t> m_drawImage;
};

// The rounded index wraps over the three frames: -0.5 floors to -1, which is frame 2, but
// truncates to frame 0, and 4.2 becomes 4, which is frame 1. The sliced sprite follows the floor
// in both calls.
TEST_F(InstanceSpriteDrawTest, DrawFloorsTheImageIndexAndDrawSimpleTruncatesIt) {
  CInstance* instance = Make(kOther, 100, 100);
  CSprite* plain = Sprite_Data(0);
  CSprite* sliced = Sprite_Data(1);
  const struct {
    float index;
    int draw, simple, slicedSimple;
  } cases[] = {{-0.5f, 2, 0, 2}, {1.5f, 1, 1, 1}, {4.2f, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    instance->i_imageindex = c.index;
    plain->Draw(instance);
    EXPECT_EQ(DrawnFrame(), c.draw);
    sliced->Draw(instance);
    EXPECT_EQ(DrawnFrame(), c.draw);
    plain->DrawSimple(instance);
    EXPECT_EQ(DrawnFrame(), c.simple);
    sliced->DrawSimple(instance);
    EXPECT_EQ(DrawnFrame(), c.slicedSimple);
  }
}

// At x -30 a radius of 12 reaches only -18, so nothing is submitted. With a horizontal scale of 4
// the quad's right edge comes to -30 + 8 * 4 = 2, inside the view.
TEST_F(InstanceSpriteDrawTest, InstanceScalesReachTheViewAndTheQuad) {
  CInstance* instance = Make(kOther, -30, 100);
  CSprite* plain = Sprite_Data(0);  // radius 12 about its corner origin
  plain->Draw(instance);
  EXPECT_TRUE(backEnd.requests.empty());
  instance->i_imagescalex = 4;
  instance->i_imageblend = 0x0000FF;
  instance->i_imagealpha = 0.5f;
  plain->Draw(instance);
  ASSERT_EQ(backEnd.requests.size(), 1u);
  const BatchVertex& corner = backEnd.requests[0].vertices[0];
  EXPECT_FLOAT_EQ(corner.x, -30);
  EXPECT_FLOAT_EQ(backEnd.requests[0].vertices[2].x, 2);
  EXPECT_EQ(corner.colour & 0xFFFFFFu, 0x0000FFu);
}

}  // namespace
}  // namespace instance_test
