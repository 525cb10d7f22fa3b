// Fonts made from font files: the missing file, the range, the cache size,
// slot reuse within a frame and the distance-field switch.
#include <filesystem>
#include <optional>

#include "Files/Font/FontFreeType.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "tests/Files/Font/FontTestSupport.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

using font_test::FontTest;
using font_test::U32;

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontFreeTypeTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    m_areas.emplace("font_freetype");
    std::filesystem::copy_file(kFace, m_areas->Bundle() / "face.ttf");
  }
  void TearDown() override {
    FontTest::TearDown();
    g_nFontTextureSize = 1024;
    m_areas.reset();
  }
  std::optional<TempFileAreas> m_areas;
};

TEST_F(FontFreeTypeTest, AMissingFileGivesNoFontAfterItsMessage) {
  CapturedConsole console;
  EXPECT_EQ(Font_Add("absent.ttf", 12, false, false, 32, 127), -1);
  EXPECT_EQ(Font_Number(), 0);
  ASSERT_FALSE(console.lines.empty());
  EXPECT_EQ(console.lines.back(), "FreeType :: unable to find font file absent.ttf\n");
}

TEST_F(FontFreeTypeTest, RangesClampAndEveryMappedCharacterGetsARecord) {
  const int index = Font_Add("face.ttf", 12, false, true, -5, 300);
  ASSERT_EQ(index, 0);
  CFontKZ* font = Font_Data(index);
  EXPECT_EQ(font->first, 0);
  EXPECT_EQ(font->last, 255);
  EXPECT_TRUE(font->italic);
  EXPECT_TRUE(font->IsUsingFreetype());
  EXPECT_STREQ(Font_Name(index), "__newfont0");
  EXPECT_GT(font->lineHeight, 10);
  // Past the range still has records (no kerning), U+10000 and up never.
  ASSERT_NE(font->GetGlyph(0x0416, false), nullptr);
  EXPECT_EQ(font->GetGlyph(0x0416, false)->ch, 0x0416);
  EXPECT_EQ(font->GetGlyph(0x0416, false)->kerningCount, 0);
  EXPECT_EQ(font->GetGlyph(0x1F600, false)->ch, 0x25AF);
  // DejaVu kerns "AV".
  const QJGlyph2* v = font->GetGlyph('V', false);
  ASSERT_NE(CFontKZ::GetKerning('A', v), nullptr);
  EXPECT_LT(CFontKZ::GetKerning('A', v)->amount, 0);
}

TEST_F(FontFreeTypeTest, TheCacheEdgeHalvesWhileItHoldsMoreThanFourCellsAGlyph) {
  EXPECT_EQ(FontFreeType_CacheEdge(20, 30, 4, 1024), 64);
  EXPECT_EQ(FontFreeType_CacheEdge(20, 30, 100000, 1024), 1024);
}

TEST_F(FontFreeTypeTest, ReusingASlotUsedThisFrameFlushesFirstAndTheGlyphIsRenderedAgain) {
  g_nFontTextureSize = 64;  // a handful of cells
  const int index = Font_Add("face.ttf", 12, false, false, 32, 127);
  ASSERT_GE(index, 0);
  CFontKZ* font = Font_Data(index);
  const std::vector<uint32_t> text = U32("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Frame 6 grows the cells to the largest glyph; at its end the last
  // glyphs of the text are cached.
  GraphicsPerf::ms_frameCount = 6;
  font->Draw_String(0, 0, text.data(), 0xFFFFFF, 1);
  const int slots = font->cache.slotCount;
  ASSERT_GT(slots, 0);
  ASSERT_LT(slots, 52);
  // Frame 7: the first `slots` placements take cells last used in frame 6;
  // every later one takes a cell this frame drew from, and flushes first.
  GraphicsPerf::ms_frameCount = 7;
  m_capture.batches.clear();
  const int flushesBefore = m_capture.flushes;
  font->Draw_String(0, 0, text.data(), 0xFFFFFF, 1);
  EXPECT_EQ(font->cache.slotCount, slots);
  EXPECT_EQ(m_capture.flushes - flushesBefore, 52 - slots);
  EXPECT_EQ(m_capture.batches.size(), 52u);
  // The last glyph is cached where its quad samples, and its cell holds its image.
  const QJGlyph2* z = font->GetGlyph('z', false);
  ASSERT_NE(z->x, -1);
  const uint32_t* pixels = font->cache.Pixels();
  int covered = 0;
  for (int y = 0; y < z->h; ++y)
    for (int x = 0; x < z->w; ++x)
      covered += (pixels[(z->y + y) * font->cache.textureWidth + z->x + x] >> 24) != 0;
  EXPECT_GT(covered, 0);
  // The next frame reuses slots without flushing.
  GraphicsPerf::ms_frameCount = 8;
  const int flushes = m_capture.flushes;
  font->Draw_String(0, 0, U32("AB").data(), 0xFFFFFF, 1);
  EXPECT_EQ(m_capture.flushes, flushes);
}

// Counts, at each flush, the vertices the batch holds that were never written
// (a drawn glyph's colour is never 0).
class UnwrittenAtFlush : public QuadCapture {
 public:
  int unwritten = 0;
  void Flush() override {
    for (const Batch& b : batches)
      for (const Vertex& v : b.vertices) unwritten += v.colour == 0;
    QuadCapture::Flush();
  }
};

TEST_F(FontFreeTypeTest, AGlyphRenderedMidStringFlushesOnlyTheQuadsWrittenBeforeIt) {
  g_nFontTextureSize = 64;
  const int index = Font_Add("face.ttf", 12, false, false, 32, 127);
  ASSERT_GE(index, 0);
  CFontKZ* font = Font_Data(index);
  UnwrittenAtFlush capture;
  // Every cell is used this frame, and 'z' is cached while 'A' is not.
  GraphicsPerf::ms_frameCount = 6;
  font->Draw_String(0, 0, U32("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").data(), 0xFFFFFF, 1);
  ASSERT_NE(font->GetGlyph('z', false)->x, -1);
  ASSERT_EQ(font->GetGlyph('A', false)->x, -1);
  capture.batches.clear();
  const int flushes = capture.flushes;
  // 'A' takes a cell drawn from this frame, so the batch is flushed while
  // the quad of 'z' is in it.
  font->Draw_String(0, 0, U32("zA").data(), 0xFFFFFF, 1);
  EXPECT_EQ(capture.flushes, flushes + 1);
  EXPECT_EQ(capture.unwritten, 0);
  const std::vector<QuadCapture::Vertex> vertices = capture.Vertices();
  ASSERT_EQ(vertices.size(), 12u);
  EXPECT_LT(vertices[0].x, vertices[6].x);
}

TEST_F(FontFreeTypeTest, TurningDistanceFieldsOnDiscardsCachedGlyphs) {
  const int index = Font_Add("face.ttf", 16, false, false, 32, 127);
  ASSERT_GE(index, 0);
  CFontKZ* font = Font_Data(index);
  font->Draw_String(0, 0, U32("Hi").data(), 0xFFFFFF, 1);
  ASSERT_NE(font->GetGlyph('H', false)->x, -1);
  font->EnableSDFRendering(true);
  EXPECT_TRUE(font->sdfEnabled);
  EXPECT_EQ(font->GetGlyph('H', false)->x, -1);
  EXPECT_EQ(font->GetGlyph('i', false)->x, -1);
  font->Draw_String(0, 0, U32("H").data(), 0xFFFFFF, 1);
  const QJGlyph2* h = font->GetGlyph('H', false);
  ASSERT_NE(h->x, -1);
  // A distance field covers the spread around the outline too.
  EXPECT_GT(h->w, 2 * font->sdfSpread);
}

}  // namespace
