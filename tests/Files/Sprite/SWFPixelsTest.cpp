// SWF frames drawn through the real driver (Mesa's software renderer) with
// its stencil buffer: frame choice, what a clip lets through, the stencil
// left as it was, and fills of each kind at known points.
#include <vector>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/VectorAntiAlias.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Sprite/Sprite.h"
#include "ImageEncoders.h"
#include "OpenGLFixtures.h"
#include "SWFTestSupport.h"
#include "tools/gamedata/SWFWriter.h"

namespace {

using swf_test::Rect;
using swf_test::Shape;

using swf_test::Place;

using gamedata::SWFItemSpec;
using gamedata::SWFObjectSpec;
using gamedata::SWFSpec;

constexpr uint32_t kBlack = 0xFF000000;

class SWFPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    VectorAntiAlias_Reset();
  }
  void TearDown() override {
    Graphics::Flush();
    sprite.Clear();
    GR_Texture_End();
    ViewArea_Reset();
    RealGLTest::TearDown();
  }
  void Build(const SWFSpec& spec) {
    bytes = gamedata::WriteSWFBlock(spec);
    ASSERT_TRUE(sprite.BuildSWFData(bytes.data(), bytes.size(), 0, 0));
    sprite.i_kind = SPRITE_KIND_SWF;
  }
  CSprite sprite;
  std::vector<uint8_t> bytes;
};

TEST_F(SWFPixels, FrameIndexWrapsOnScreen) {
  SWFSpec spec;
  const uint32_t colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  for (int f = 0; f < 4; ++f) {
    spec.items.push_back(Shape(f + 1, gamedata::SolidFill(colours[f]), Rect(0, 0, 64, 48)));
    spec.frames.push_back({{Place(f, 1)}, {}});
  }
  Build(spec);
  struct Case {
    int frame;
    uint32_t pixel;
  };
  // White through draw colour 255 and multiply 256 is 254.
  for (const Case& c : {Case{-1, 0xFFFEFEFE}, Case{9, 0xFF00FE00}}) {
    SCOPED_TRACE(c.frame);
    sprite.DrawSWF(c.frame, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(PixelAfterFlush(10, 10), c.pixel);
  }
}

// A clip at depth 1 (the left half, clip depth 5) masks the red square of
// depth 2 and not the green bar of depth 6; the stencil is all zero after.
TEST_F(SWFPixels, ClipMasksItsDepthsAndLeavesTheStencilAsItWas) {
  SWFSpec spec;
  spec.items = {Shape(1, gamedata::SolidFill(0xFFFFFFFF), Rect(0, 0, 32, 48)),
                Shape(2, gamedata::SolidFill(0xFF0000FF), Rect(0, 0, 64, 24)),
                Shape(3, gamedata::SolidFill(0xFF00FF00), Rect(0, 40, 64, 48))};
  spec.frames = {{{Place(0, 1, 5), Place(1, 2), Place(2, 6)}, {}}};
  Build(spec);
  sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(PixelAfterFlush(10, 10), 0xFF0000FEu);  // red inside the clip
  EXPECT_EQ(PixelAfterFlush(50, 10), kBlack);       // red outside it: masked
  EXPECT_EQ(PixelAfterFlush(10, 30), kBlack);       // the clip shape itself draws no colour
  EXPECT_EQ(PixelAfterFlush(50, 44), 0xFF00FE00u);  // depth 6: past the clip
  // Only where the stencil still holds 0 does this fill land: everywhere.
  g_States.SetRenderState(eRenderState_StencilEnable, 1);
  g_States.SetRenderState(eRenderState_StencilFunc, 3);
  g_States.SetRenderState(eRenderState_StencilRef, 0);
  FillRect(0, 0, 64, 48, 0xFF808080);
  EXPECT_EQ(PixelAfterFlush(10, 10), 0xFF808080u);
  EXPECT_EQ(PixelAfterFlush(50, 10), 0xFF808080u);
  g_States.SetRenderState(eRenderState_StencilEnable, 0);
}

TEST_F(SWFPixels, OpenClipAtTheEndIsTakenOutOfTheStencil) {
  SWFSpec spec;
  spec.items = {Shape(1, gamedata::SolidFill(0xFFFFFFFF), Rect(0, 0, 32, 48)),
                Shape(2, gamedata::SolidFill(0xFF0000FF), Rect(0, 0, 64, 48))};
  spec.frames = {{{Place(0, 1, 9), Place(1, 2)}, {}}};
  Build(spec);
  sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(PixelAfterFlush(10, 10), 0xFF0000FEu);
  EXPECT_EQ(PixelAfterFlush(50, 10), kBlack);
  g_States.SetRenderState(eRenderState_StencilEnable, 1);
  g_States.SetRenderState(eRenderState_StencilFunc, 3);
  g_States.SetRenderState(eRenderState_StencilRef, 0);
  FillRect(0, 0, 64, 48, 0xFF808080);
  EXPECT_EQ(PixelAfterFlush(10, 10), 0xFF808080u);
  g_States.SetRenderState(eRenderState_StencilEnable, 0);
}

TEST_F(SWFPixels, GradientAndBitmapFillsShowTheirColours) {
  SWFSpec spec;
  spec.version = 6;
  // A 2 x 1 PNG: blue then yellow, stretched over 32 pixels by its matrix.
  Image image{2, 1, Bytes{0, 0, 255, 255, 255, 255, 0, 255}};
  SWFItemSpec bitmap;
  bitmap.kind = 2;
  bitmap.id = 9;
  bitmap.bitmap.type = 3;
  const Bytes png = EncodeRGBAPNG(image);
  bitmap.bitmap.data1.assign(png.begin(), png.end());
  gamedata::SWFFillSpec bitmapFill = gamedata::BitmapFill(9, 1);
  // Shape space (twips) to bitmap pixels: 32 pixels (640 twips) per 2 texels.
  bitmapFill.matrix.sx = bitmapFill.matrix.sy = 2.0f / 640.0f;
  // A linear gradient from red to green across the gradient square, which
  // the matrix maps onto 0..64 pixels (0..1280 twips) of the top half.
  gamedata::SWFFillSpec gradient = gamedata::GradientFill(0, {{0, 0xFF0000FF}, {255, 0xFF00FF00}});
  gradient.matrix.sx = 32768.0f / 1280.0f;
  gradient.matrix.tx = -16384.0f;
  spec.items = {bitmap, Shape(1, gradient, Rect(0, 0, 64, 24)), Shape(2, bitmapFill, Rect(0, 24, 32, 48))};
  spec.frames = {{{Place(1, 1), Place(2, 2)}, {}}};
  Build(spec);
  sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  const uint32_t left = PixelAfterFlush(2, 10), right = PixelAfterFlush(61, 10);
  EXPECT_GT(left & 0xFF, 0xE0u);  // red at the start
  EXPECT_LT((left >> 8) & 0xFF, 0x20u);
  EXPECT_GT((right >> 8) & 0xFF, 0xE0u);            // green at the end
  EXPECT_EQ(PixelAfterFlush(4, 36), 0xFFFF0000u);   // the bitmap's blue texel
  EXPECT_EQ(PixelAfterFlush(28, 36), 0xFF00FFFFu);  // its yellow texel
  EXPECT_EQ(PixelAfterFlush(50, 36), kBlack);
}

// With the fringe on, the pixel past the right edge takes the fill's colour
// at part alpha, blended over black; with it off, that pixel stays clear.
TEST_F(SWFPixels, FringeAddsAPartAlphaPixelAlongOuterEdges) {
  gamedata::SWFSubShapeSpec rect = Rect(8, 8, 24, 24);
  rect.fillAAEdges = {1, 2};
  rect.fillAANormals = {0, 0, 1, 0, 1, 0, 0, 0};
  SWFSpec spec;
  spec.items = {Shape(1, gamedata::SolidFill(0xFF0000FF), rect)};
  spec.frames = {{{Place(0, 1)}, {}}};
  Build(spec);
  sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(PixelAfterFlush(24, 16), kBlack);
  EXPECT_EQ(PixelAfterFlush(23, 16), 0xFF0000FEu);
  Graphics::Clear(kBlack, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  GR_D3D_Set_View_Port(0, 0, GLHarness_Width(), GLHarness_Height());
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  g_SWF_AA = true;
  sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  const uint32_t fringe = PixelAfterFlush(24, 16);
  EXPECT_GT(fringe & 0xFF, 0x20u);  // red at part alpha over black
  EXPECT_LT(fringe & 0xFF, 0xE0u);
  EXPECT_EQ(fringe & 0xFFFF00, 0u);
  EXPECT_EQ(PixelAfterFlush(26, 16), kBlack);  // one pixel wide
  EXPECT_GE(PixelAfterFlush(23, 16) & 0xFF, 0xFCu);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
}

}  // namespace
