// The overlay's bitmap text and graphs as they land in the vertex batch,
// read back from the captured vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/DebugOverlay/BitmapText.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/TextureGroupDisplay.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/PerfDebugDraw.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/VertexBatch.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

// The capture is a member, so it is in place before the constructor's body runs and stays until
// after the destructor's. Both resets therefore happen under the capturing back end.
struct BitmapText : ::testing::Test {
  BitmapText() {
    GraphicsPerf_Reset();
    BitmapText_Reset();
    g_DeviceWidth = 640;
    g_DeviceHeight = 480;
    region_width = 640;
    region_height = 480;
  }
  ~BitmapText() override {
    GraphicsPerf_Reset();
    BitmapText_Reset();
    region_width = 640;
    region_height = 480;
    Run_Paused = false;
    TextureGroupInfo_Reset();
  }
  ScopedBatchCapture batch;

  // The glyph quads' left edges of one reservation.
  static std::vector<float> Lefts(const Reservation& r) {
    // The first of a glyph's six vertices is its top-left corner, so every sixth x is a left edge.
    std::vector<float> lefts;
    for (size_t q = 0; q + 5 < r.vertices.size(); q += 6) lefts.push_back(r.vertices[q].x);
    return lefts;
  }
};

// The second argument limits the characters measured: 2 of "@@@" counts two of them, and -1 takes
// the whole string.
TEST_F(BitmapText, WidthsComeFromTheGlyphTable) {
  EXPECT_EQ(GraphicsPerf::strwidth("@@", -1), 2 * GlyphWidth('@'));
  EXPECT_EQ(GraphicsPerf::strwidth("@@@", 2), 2 * GlyphWidth('@'));
  EXPECT_EQ(GraphicsPerf::strwidth("a b", -1), GlyphWidth('a') + GlyphWidth(' ') + GlyphWidth('b'));
  // Past the table a character counts as a blank; a line feed has no width.
  EXPECT_EQ(GraphicsPerf::strwidth("\xC3", -1), GlyphWidth(' '));
  EXPECT_EQ(GraphicsPerf::strwidth("\n", -1), 0);
  EXPECT_EQ(GraphicsPerf::strwidth(nullptr, -1), 0);
  // Every glyph lies inside the 256 x 128 font image.
  for (int i = 0; i < kGeneralFontCount; ++i) {
    const unsigned char* g = &g_GeneralFontTable[i * 4];
    EXPECT_LE(g[0] + g[2], 256) << i;
    EXPECT_LE(g[1] + g[3], 128) << i;
    EXPECT_GE(g[3], 13) << i;
    EXPECT_LE(g[3], 15) << i;
  }
}

// Three characters reserve 18 vertices; the tab draws nothing, so its 6 are given back. Tab stops
// lie 64 pixels apart: A starts at 0, B moves to 64, and the answered width is where B ends.
TEST_F(BitmapText, PrintDrawsGlyphQuadsAndATabMovesToTheNextStop) {
  const int width = GraphicsPerf::Print(0, 0, 1, 1, 0xff123456, "A\tB", -1);
  ASSERT_EQ(batch->reservations.size(), 1u);
  const Reservation& r = batch->reservations[0];
  EXPECT_EQ(r.type, kPrimTriangleList);
  EXPECT_EQ(r.texture, g_pDebugFont);
  EXPECT_EQ(r.format, 24);
  EXPECT_EQ(r.count, 12);  // the tab's six vertices given back
  EXPECT_EQ(GlyphsOf(r), "AB");
  EXPECT_EQ(Lefts(r), (std::vector<float>{0.0f, 64.0f}));
  EXPECT_EQ(width, 64 + GlyphWidth('B'));
  const CapturedVertex& v = r.vertices[0];
  EXPECT_FLOAT_EQ(v.z, 0.7f);
  EXPECT_EQ(v.colour, 0xff123456u);
  // Top-left, top-right, bottom-right; bottom-right, bottom-left, top-left.
  EXPECT_FLOAT_EQ(r.vertices[2].x, float(GlyphWidth('A')));
  EXPECT_FLOAT_EQ(r.vertices[2].y, float(GlyphHeight('A')));
  EXPECT_FLOAT_EQ(r.vertices[4].x, 0.0f);
  EXPECT_FLOAT_EQ(r.vertices[5].y, 0.0f);

  batch->reservations.clear();
  // A start inside a stop's cell, a scale, a limit and blanks.
  struct Case {
    float x, scale;
    const char* text;
    int count;
    std::string glyphs;
    std::vector<float> lefts;
  };
  const int a = GlyphWidth('a'), blank = GlyphWidth(' ');
  // The start is cut to whole pixels, 10.7 to 10 and 5.9 to 5. Stops are counted from the screen's
  // left edge and not from the text's start, so after a start at 10 the tab still leads to 64, not
  // 74. A blank has no quad but moves the next glyph on.
  const Case cases[] = {
      {10.7f, 1, "a\tb", -1, "ab", {10.0f, 64.0f}},
      {0, 2, "ab", -1, "ab", {0.0f, float(2 * a)}},
      {0, 1, "abc", 2, "ab", {0.0f, float(a)}},
      {0, 1, "a b", -1, "ab", {0.0f, float(a + blank)}},
  };
  for (const Case& c : cases) {
    batch->reservations.clear();
    GraphicsPerf::Print(c.x, 5.9f, c.scale, c.scale, 0xffffffff, c.text, c.count);
    ASSERT_EQ(batch->reservations.size(), 1u) << c.text;
    EXPECT_EQ(GlyphsOf(batch->reservations[0]), c.glyphs) << c.text;
    EXPECT_EQ(Lefts(batch->reservations[0]), c.lefts) << c.text;
    EXPECT_FLOAT_EQ(batch->reservations[0].vertices[0].y, 5.0f) << c.text;
  }
}

// Four copies in the outline colour, shifted one pixel along the diagonals, come before the plain
// copy, so that one lies on top. The extra 2 in the width is the outline's pixel on either side.
TEST_F(BitmapText, OutlinedTextIsFiveCopiesAndAnswersItsWidthPlusTwo) {
  const int width = GraphicsPerf::oprintf(20, 30, 0xff000000, 0xffffffff, "%s%d", "x", 7);
  ASSERT_EQ(batch->reservations.size(), 5u);
  const float expected[5][2] = {{19, 29}, {21, 29}, {19, 31}, {21, 31}, {20, 30}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GlyphsOf(batch->reservations[i]), "x7");
    EXPECT_FLOAT_EQ(batch->reservations[i].vertices[0].x, expected[i][0]);
    EXPECT_FLOAT_EQ(batch->reservations[i].vertices[0].y, expected[i][1]);
    EXPECT_EQ(batch->reservations[i].vertices[0].colour, i < 4 ? 0xff000000u : 0xffffffffu);
  }
  EXPECT_EQ(width, GlyphWidth('x') + GlyphWidth('7') + 2);
  EXPECT_EQ(GraphicsPerf::oprintf(0, 0, 0, 0, nullptr), 0);
}

TEST_F(BitmapText, CentredTextStartsHalfTheSpareWidthIn) {
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {{"abcdefghijkl", 641}, {"x", 641}, {"abc", 100}, {"", 9}};
  for (const Case& c : cases) {
    batch->reservations.clear();
    GraphicsPerf::cprintf(7, c.width, 0xffffffff, "%s", c.text);
    // The same whole-number halving as the drawing code uses, so an odd spare pixel is dropped in
    // both. The empty text makes no reservation, so it has no first vertex to look at.
    const int x = (c.width + 1 - GraphicsPerf::strwidth(c.text, -1)) / 2;
    if (c.text[0] == 0) {
      EXPECT_TRUE(batch->reservations.empty());
      continue;
    }
    ASSERT_EQ(batch->reservations.size(), 1u);
    EXPECT_FLOAT_EQ(batch->reservations[0].vertices[0].x, float(x)) << c.text;
  }
  // With the figures of a 100-pixel text across 641 pixels.
  EXPECT_EQ((641 + 1 - 100) / 2, 271);
  // coprintf centres by the unformatted format's width.
  batch->reservations.clear();
  // "%s" is measured as two characters, however long the text put in its place. Copy 4 is the
  // plain one, which is not shifted by the outline.
  GraphicsPerf::coprintf(3, 0xff000000, 0xffffffff, "%s", "long enough text");
  ASSERT_EQ(batch->reservations.size(), 5u);
  EXPECT_FLOAT_EQ(batch->reservations[4].vertices[0].x,
                  float((640 + 1 - GraphicsPerf::strwidth("%s", -1)) / 2));
}

TEST_F(BitmapText, WrappedTextBreaksAtBlanksAndCentresEachLine) {
  // The wrapping keeps 4 pixels of the device width free, so exactly ten characters fit. "aaaa
  // bbbb " fills a line to the last one, the line feed ends "cccccc", and "dd " stands alone
  // because the next word is too long to join it. That word of 14 has no blank to break at and is
  // split into 10 and 4.
  g_DeviceWidth = 4 + 10 * GlyphWidth('a');  // ten characters a line
  const int lineHeight = GlyphHeight('@') + 2;
  const int last = GraphicsPerf::oprintf_wrap(kCentreLines, 50, 0, 0xffffffff, "aaaa bbbb cccccc\ndd %s",
                                              "eeeeeeeeeeeeee");
  // No outline: one copy a line.
  std::vector<std::string> lines;
  std::vector<float> xs, ys;
  for (const Reservation& r : batch->reservations) {
    lines.push_back(GlyphsOf(r));
    xs.push_back(r.vertices[0].x);
    ys.push_back(r.vertices[0].y);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"aaaabbbb", "cccccc", "dd", "eeeeeeeeee", "eeee"}));
  const int usable = g_DeviceWidth - 4, w = GlyphWidth('a');
  const int widths[] = {10 * w, 6 * w, 3 * w, 10 * w, 4 * w};  // "aaaa bbbb " keeps its blank
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_FLOAT_EQ(xs[i], float((usable - widths[i]) / 2)) << i;
    EXPECT_FLOAT_EQ(ys[i], float(50 + int(i) * lineHeight)) << i;
  }
  // The answer is the width of the last line, not of the widest one.
  EXPECT_EQ(last, 4 * w);

  // With an outline: four copies around each line; a device too narrow draws nothing.
  batch->reservations.clear();
  GraphicsPerf::oprintf_wrap(8, 9, 0xff000000, 0xffffffff, "hi");
  ASSERT_EQ(batch->reservations.size(), 5u);
  // Here the outline goes left, right, up and down, not along the diagonals, and the lower copy is
  // 2 pixels down: y 11 for a text at 9.
  const float around[5][2] = {{7, 9}, {9, 9}, {8, 8}, {8, 11}, {8, 9}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(batch->reservations[i].vertices[0].x, around[i][0]);
    EXPECT_FLOAT_EQ(batch->reservations[i].vertices[0].y, around[i][1]);
  }
  batch->reservations.clear();
  // Less than the 4 pixels kept free, so the usable width is negative and no character could ever
  // fit.
  g_DeviceWidth = 3;
  EXPECT_EQ(GraphicsPerf::oprintf_wrap(0, 0, 0, 0xffffffff, "hi"), 0);
  EXPECT_TRUE(batch->reservations.empty());
}

TEST_F(BitmapText, ScrambledFormatsAreDecodedAndCountTheirLines) {
  std::string scrambled = "ok %d";
  // XOR with the same key undoes itself, so scrambling here is the same step as decoding. No
  // character may equal the key: it would become a zero byte and end the string early.
  for (char& c : scrambled) c = char(static_cast<unsigned char>(c) ^ kOverlayTextKey);
  GraphicsPerf::oprintf_wrap_decode(0, 0, 0, 0xffffffff, scrambled.c_str(), 42);
  ASSERT_EQ(batch->reservations.size(), 1u);
  EXPECT_EQ(GlyphsOf(batch->reservations[0]), "ok42");
  EXPECT_EQ(g_Called, 1);
}

TEST_F(BitmapText, FormattingIsCutAtItsBufferRatherThanOverrun) {
  const std::string longText(5000, 'z');
  GraphicsPerf::printf(0, 0, 0xffffffff, "%s", longText.c_str());
  ASSERT_EQ(batch->reservations.size(), 1u);
  // One byte of the buffer goes to the terminator, so one glyph fewer than its size is drawn, at
  // six vertices each.
  EXPECT_EQ(batch->reservations[0].count, (kOverlayFormatBytes - 1) * 6);
  batch->reservations.clear();
  g_DeviceWidth = 100000;
  GraphicsPerf::oprintf_wrap(0, 0, 0, 0xffffffff, "%s", longText.c_str());
  // Wrapping may spread the text over several reservations, so the glyphs are summed; none may be
  // lost or added between lines.
  int glyphs = 0;
  for (const Reservation& r : batch->reservations) glyphs += r.count / 6;
  EXPECT_EQ(glyphs, kOverlayFormatBytes - 1);
}

TEST_F(BitmapText, TheTimingGraphShowsTheFramesBlocksUnlessPaused) {
  GraphicsPerf::ms_Resolution = 1000.0f;
  GraphicsPerf::BeginFrame();  // "Total" opens at ms_Time
  GraphicsPerf::Push(0xff00ff00, "step");
  GraphicsPerf::Pop();
  // Pausing is tried first, on the same blocks that are drawn afterwards, so the empty batch is
  // due to the pause and not to a lack of blocks.
  Run_Paused = true;
  GraphicsPerf::BuildPerfDisplay();
  EXPECT_TRUE(batch->reservations.empty());
  Run_Paused = false;
  GraphicsPerf::BuildPerfDisplay();
  ASSERT_EQ(batch->reservations.size(), 2u);
  const Reservation& bars = batch->reservations[0];
  EXPECT_EQ(bars.type, kPrimTriangleList);
  // Two blocks of six vertices: the frame's "Total" first, then "step" from vertex 6 on.
  EXPECT_EQ(bars.count, 12);
  EXPECT_EQ(bars.vertices[6].colour, 0xff00ff00u);
  EXPECT_FLOAT_EQ(bars.vertices[6].y, 10.0f);
  EXPECT_FLOAT_EQ(bars.vertices[8].y, 20.0f);
  EXPECT_FLOAT_EQ(bars.vertices[6].z, 0.5f);
  const Reservation& grid = batch->reservations[1];
  EXPECT_EQ(grid.type, kPrimLineList);
  // Five upright lines of two vertices each, a quarter of the 640 pixels apart: 0, 160, 320, 480
  // and 640.
  ASSERT_EQ(grid.count, 10);
  for (int k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(grid.vertices[k * 2].x, float(k * 160));
    EXPECT_FLOAT_EQ(grid.vertices[k * 2].y, 8.0f);
    EXPECT_FLOAT_EQ(grid.vertices[k * 2 + 1].y, 20.0f);
    EXPECT_EQ(grid.vertices[k * 2].colour, 0xffffffffu);
  }
}

// The figures act as running totals, so the bars end at 3, 9, 21 and 30 MiB and are 3, 6, 12 and 9
// MiB wide.
OverlayMemoryFigures ThirtyMegabytes() {
  OverlayMemoryFigures figures;
  figures.gameDataSize = 3 << 20;
  figures.standardSize = 9 << 20;
  figures.inUse = 21 << 20;
  figures.total = 30 << 20;
  return figures;
}

// 30 MiB does not fit the starting scale of 24, and one tripling to 72 is enough. A MiB is then
// 640 / 72, about 8.89 pixels, which puts the last edge near 266.7. The 8 primitives are four bars
// of two triangles.
TEST_F(BitmapText, MemoryBarsGrowTheScaleByThreesAndLieSideBySide) {
  BitmapText_SetMemorySource(ThirtyMegabytes);
  // The expected scale depends on this start, so the test stops here if it is different.
  ASSERT_EQ(g_MaxMemory, 24 << 20);
  GraphicsPerf::GenerateMemoryPerf();
  EXPECT_EQ(g_MaxMemory, int64_t(72) << 20);
  EXPECT_EQ(g_MemoryPrims, 8);
  ASSERT_EQ(batch->reservations.size(), 1u);
  const Reservation& bars = batch->reservations[0];
  const float unit = 640.0f / 72.0f;  // pixels per MiB
  const float edges[5] = {0, 3 * unit, 9 * unit, 21 * unit, 30 * unit};
  const uint32_t colours[4] = {0xffff0000, 0xff00ff00, 0xffffff00, 0xff808080};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(bars.vertices[i * 6].x, edges[i], 1e-3) << i;
    EXPECT_NEAR(bars.vertices[i * 6 + 1].x, edges[i + 1], 1e-3) << i;
    EXPECT_EQ(bars.vertices[i * 6].colour, colours[i]);
    EXPECT_FLOAT_EQ(bars.vertices[i * 6].y, 30.0f);
  }
  EXPECT_NEAR(g_LastBarEdge, edges[4], 1e-3);
}

TEST_F(BitmapText, TheVersionBannerNamesTheRunner) {
  GraphicsPerf::DisplayVersionInfo();
  std::vector<std::string> texts;
  // The banner also draws plain shapes; only triangle lists with the font's texture can be read
  // back as text.
  for (const Reservation& r : batch->reservations)
    if (r.texture == g_pDebugFont && r.type == kPrimTriangleList) texts.push_back(GlyphsOf(r));
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "QujaGamesRunnerv2024.0(0)[r32908]");  // blanks draw nothing
  EXPECT_EQ(texts[1], "CLOSE");
  EXPECT_EQ(batch->reservations[0].type, kPrimTriangleStrip);
  EXPECT_EQ(batch->reservations[0].vertices[0].colour, 0xc0000000u);

  batch->reservations.clear();
  // With this flag two more texts follow the banner's own two, so the new ones are at places 2 and
  // 3.
  GraphicsPerf::ms_DisplayFlags = 0x8;
  GraphicsPerf::DisplayVersionInfo();
  texts.clear();
  for (const Reservation& r : batch->reservations)
    if (r.type == kPrimTriangleList) texts.push_back(GlyphsOf(r));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "FPS:OFF");
  EXPECT_EQ(texts[3], "AUDIO:OFF");
}

// The internal group gets no row of its own, but its name still counts towards the width of the
// first column. The rows follow from the font height of 17: the title at 100, the headings two
// lines down at 134, then one group per line at 151 and 168.
TEST_F(BitmapText, TheTextureGroupDisplayListsTheGamesGroups) {
  std::vector<TextureGroupInfo> groups(3);
  groups[0].name = "Default";
  groups[1].name = "__QJ__internal";
  groups[2].name = "battle";
  TextureGroupInfo_Set(groups);
  GraphicsPerf::ms_heightFont = 17.0f;
  TextureGroupInfo_DrawDebugDisplay();
  // Five copies a text: the plain one last.
  std::vector<std::string> texts;
  std::vector<std::pair<float, float>> at;
  // Starting at 4 in steps of 5 picks the plain copies, whose positions are not shifted by the
  // outline.
  for (size_t i = 4; i < batch->reservations.size(); i += 5) {
    texts.push_back(GlyphsOf(batch->reservations[i]));
    at.emplace_back(batch->reservations[i].vertices[0].x, batch->reservations[i].vertices[0].y);
  }
  // No load manager here: every state reads as unknown.
  EXPECT_EQ(texts, (std::vector<std::string>{"TextureGroupInfo", "Name:", "Status:", "Default", "Unknown",
                                             "battle", "Unknown"}));
  const float column = float(std::max(200, GraphicsPerf::strwidth("__QJ__internal", -1) + 20) + 10);
  const std::vector<std::pair<float, float>> expected = {{10, 100},     {10, 134}, {column, 134}, {10, 151},
                                                         {column, 151}, {10, 168}, {column, 168}};
  EXPECT_EQ(at, expected);
  const char* const words[] = {"Unloaded", "Loading", "Loaded", "Fetched", "Unknown", "Unknown"};
  // The last round passes -1 in place of 5, so both a number above the known states and one below
  // them are tried.
  for (int status = 0; status < 6; ++status)
    EXPECT_STREQ(TextureGroupDisplay_StatusText(status == 5 ? -1 : status), words[status]);
}

}  // namespace
