// The font chunk read back as the game data writer makes it, in both record
// layouts, and chunks whose records leave the file.
#include "Files/Code/AssetLookup.h"
#include "tests/Files/Font/FontTestSupport.h"

namespace {

using font_test::FontTest;
using font_test::Glyph;
using font_test::LoadFonts;

// Writes font chunks with the game data writer, loads them through LoadFonts and checks the table
// that Font_Data, Font_Find and the counters expose. Each test starts from Spec() and changes only
// the fields it is about. Loaded glyph records point into the image buffer, so that buffer has to
// stay alive and unmoved while its fonts are being read. The last test skips the loader and checks
// the writer's bytes by offset, so that a mistake shared by writer and loader still shows.
class FontChunkTest : public FontTest {};

// The range word 0x03010020 packs three fields: the low 16 bits give first = 32, the next byte
// charset = 1, and the top byte 3 comes back as antialias 2, one less than stored. The negative
// size comes back as 14.5 in the newer layout. The glyph heights differ, 12 and 17, so a line
// height taken from the tallest glyph can only be 17.
gamedata::FontSpec Spec() {
  gamedata::FontSpec spec;
  spec.name = "fnt_title";
  spec.faceName = "Some Face";
  spec.size = -14.5f;
  spec.bold = true;
  spec.rangeWord = 0x03010020;
  spec.last = 127;
  spec.scaleX = 2;
  spec.scaleY = 3;
  spec.ascenderOffset = 4;
  spec.ascender = 11;
  spec.glyphs = {Glyph('A', 10, 5, 12), Glyph('B', 11, 5, 17)};
  // The pair sits on the second glyph of the two and is keyed by the character before it: B holds
  // what happens after A.
  spec.glyphs[1].kerning = {{'A', -2}};
  return spec;
}

TEST_F(FontChunkTest, BothLayoutsReadTheirFieldsAndTakeTheTallestGlyphForAMissingLineHeight) {
  // In version 17 a stored line height of 20 wins and 0 falls back to the tallest glyph, 17.
  // Version 16 gives 17 even though the spec says 20, and its ascender and ascender offset read as
  // 0.
  struct Case {
    int version;
    int32_t lineHeight;
    int32_t expectedLineHeight;
    int32_t expectedAscender;
    float expectedSize;
  } cases[] = {{17, 20, 20, 11, 14.5f}, {17, 0, 17, 11, 14.5f}, {16, 20, 17, 0, 15.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " line height " << c.lineHeight);
    gamedata::FontSpec spec = Spec();
    spec.lineHeight = c.lineHeight;
    // Runs after Spec() so that it replaces -14.5; the version 16 row expects 15.0.
    if (c.version <= 16) spec.size = 15;
    ASSERT_TRUE(LoadFonts({spec}, {}, m_image, c.version));
    const CFontKZ* font = Font_Data(0);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(Font_Name(0), "fnt_title");
    EXPECT_STREQ(font->name, "Some Face");
    EXPECT_EQ(font->size, c.expectedSize);
    EXPECT_TRUE(font->bold);
    EXPECT_FALSE(font->italic);
    EXPECT_EQ(font->first, 32);
    EXPECT_EQ(font->charset, 1);
    EXPECT_EQ(font->antialias, 2);
    EXPECT_EQ(font->last, 127);
    EXPECT_EQ(font->scaleX, 2);
    EXPECT_EQ(font->scaleY, 3);
    EXPECT_EQ(font->lineHeight, c.expectedLineHeight);
    EXPECT_EQ(font->ascender, c.expectedAscender);
    EXPECT_EQ(font->ascenderOffset, c.version > 16 ? 4 : 0);
    ASSERT_EQ(font->glyphs.size(), 2u);
    // The records are used in place, kerning pairs included.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(font->glyphs[0]) - m_image.data() > 0, true);
    ASSERT_NE(CFontKZ::GetKerning('A', font->glyphs[1]), nullptr);
    EXPECT_EQ(CFontKZ::GetKerning('A', font->glyphs[1])->amount, -2);
  }
}

TEST_F(FontChunkTest, RangeWordsBelowTheAntialiasByteLeaveAntialiasAndZeroCharsetsLeaveTheCharset) {
  gamedata::FontSpec spec = Spec();
  // Only the low 16 bits are set, so first is 0x41. A top byte of 0 has to give antialias 0 and
  // not -1, as plain subtraction of one would.
  spec.rangeWord = 0x00000041;
  ASSERT_TRUE(LoadFonts({spec}, {}, m_image));
  EXPECT_EQ(Font_Data(0)->first, 0x41);
  EXPECT_EQ(Font_Data(0)->antialias, 0);
  EXPECT_EQ(Font_Data(0)->charset, 0);
}

TEST_F(FontChunkTest, SpreadAboveZeroTurnsSDFOnAndEmptySlotsStayEmpty) {
  gamedata::FontSpec spec = Spec();
  spec.sdfSpread = 6;
  gamedata::FontSpec empty;
  empty.empty = true;
  ASSERT_TRUE(LoadFonts({empty, spec}, {}, m_image));
  // Font_Number counts slots, the empty one included, while CountFonts counts only those holding a
  // font. The empty slot keeps its place, so the real font stays at index 1.
  EXPECT_EQ(Font_Number(), 2);
  EXPECT_EQ(CountFonts(), 1);
  EXPECT_FALSE(Font_Exists(0));
  EXPECT_STREQ(Font_Name(0), "<undefined>");
  EXPECT_TRUE(Font_Data(1)->sdfEnabled);
  EXPECT_EQ(Font_Data(1)->sdfSpread, 6);
  EXPECT_EQ(Font_Find("fnt_title"), 1);
}

TEST_F(FontChunkTest, MissingCharactersGiveTheRectangleGlyphOrNothing) {
  gamedata::FontSpec spec = Spec();
  ASSERT_TRUE(LoadFonts({spec}, {}, m_image));
  CFontKZ* font = Font_Data(0);
  EXPECT_EQ(font->GetGlyph('Z', false), nullptr);
  // The rectangle U+25AF is itself an ordinary record: while the font lacks it, asking for it
  // gives null as well.
  EXPECT_EQ(font->GetGlyph(0x25AF, false), nullptr);
  spec.glyphs.push_back(Glyph(0x25AF, 7));
  ASSERT_TRUE(LoadFonts({spec}, {}, m_image));
  font = Font_Data(0);
  ASSERT_NE(font->GetGlyph('Z', false), nullptr);
  EXPECT_EQ(font->GetGlyph('Z', false)->ch, 0x25AF);
  // Codes above U+FFFF have no record, not even the one whose low 16 bits match.
  EXPECT_EQ(font->GetGlyph(0x10041, false)->ch, 0x25AF);
  EXPECT_EQ(font->GetGlyph('A', false)->ch, 'A');
}

// Each case spoils one count in an otherwise good font and expects the load to fail without
// touching the table loaded before it.
TEST_F(FontChunkTest, RecordsThatLeaveTheFileAreRefusedAndTheTableKept) {
  ASSERT_TRUE(LoadFonts({Spec()}, {}, m_image));
  struct Case {
    const char* what;
    void (*spoil)(gamedata::FontSpec&);
  } cases[] = {
      {"glyph count past the file",
       [](gamedata::FontSpec& s) { s.overrideGlyphCount = true, s.glyphCount = 1 << 20; }},
      {"negative glyph count", [](gamedata::FontSpec& s) { s.overrideGlyphCount = true, s.glyphCount = -1; }},
      {"kerning past the file",
       [](gamedata::FontSpec& s) {
         // The count is a 16-bit field, and 30000 still fits as a positive value, so this tests
         // the length check apart from the negative case. At four bytes a pair it claims 120000
         // bytes.
         s.glyphs.back().overrideKerningCount = true, s.glyphs.back().kerningCount = 30000;
       }},
      {"negative kerning count",
       [](gamedata::FontSpec& s) {
         s.glyphs.back().overrideKerningCount = true, s.glyphs.back().kerningCount = -3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> kept = m_image;
    gamedata::FontSpec spec = Spec();
    // A different name tells the two outcomes apart: "other" would be found if any part of the
    // refused chunk had reached the table.
    spec.name = "other";
    c.spoil(spec);
    // The bad image gets its own buffer, because the font that must survive still points into
    // m_image.
    std::vector<uint8_t> bad;
    EXPECT_FALSE(LoadFonts({spec}, {}, bad));
    // Makes the good image current again before the buffer of the refused one goes out of scope at
    // the end of this pass.
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    EXPECT_EQ(Font_Find("fnt_title"), 0);  // the table as it was
    EXPECT_EQ(Font_Find("other"), -1);
  }
}

// Names are found through an index built on the first look-up: a chunk read
// later replaces every name, and an empty slot finds nothing.
TEST_F(FontChunkTest, AChunkReadLaterReplacesTheNamesFound) {
  ASSERT_TRUE(LoadFonts({Spec()}, {}, m_image));
  // This look-up has to come before the second load. Without it the index would first be built
  // from the new chunk, and a stale index would go unnoticed.
  ASSERT_EQ(Font_Find("fnt_title"), 0);
  gamedata::FontSpec renamed = Spec();
  renamed.name = "fnt_body";
  gamedata::FontSpec hole;
  hole.empty = true;
  std::vector<uint8_t> second;
  ASSERT_TRUE(LoadFonts({hole, renamed}, {}, second));
  EXPECT_EQ(Font_Find("fnt_title"), -1);
  EXPECT_EQ(Font_Find("fnt_body"), 1);
  EXPECT_EQ(Font_Find(""), -1);
  // Starts at -1 so that the check on kind depends on the call having written it.
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("fnt_body", &kind), 1);
  EXPECT_EQ(kind, ASSET_FONT);
}

TEST_F(FontChunkTest, TheWriterLaysRecordsOutAsTheLoaderReadsThem) {
  // Hand-checked words of a one-glyph current record.
  gamedata::FontSpec spec;
  spec.name = "n";
  spec.faceName = "f";
  spec.size = 9;
  spec.lineHeight = 5;
  spec.glyphs = {Glyph('x', 3, 2, 4, 7, 8)};
  spec.glyphs[0].kerning = {{'a', -1}};
  gamedata::GameDataWriter writer;
  const gamedata::ChunkBuilder& chunk = gamedata::WriteFonts(writer, {spec}, {}, false);
  const std::vector<uint8_t>& d = chunk.Data();
  // The glyph takes 18 bytes up to its pairs and 4 for the one pair, hence 22. The sum is 94, and
  // two bytes of padding bring it to 96.
  ASSERT_EQ(d.size(), 4u + 4 + 64 + 22 + 2);  // count, slot, record, glyph with a pair, padding
  EXPECT_EQ(ReadU32LE(d.data()), 1u);
  // The 8 skipped bytes are the count and the single slot, so 52 is the offset within the record
  // itself.
  EXPECT_EQ(ReadU32LE(d.data() + 8 + 52), 5u);  // line height
  EXPECT_EQ(ReadU32LE(d.data() + 8 + 56), 1u);  // glyph count
  const uint8_t* g = d.data() + 8 + 64;
  EXPECT_EQ(g[0], 'x');
  EXPECT_EQ(g[2], 7);   // x
  EXPECT_EQ(g[10], 3);  // shift
  EXPECT_EQ(g[16], 1);  // one pair
  EXPECT_EQ(g[18], 'a');
  // The amount is a signed little-endian 16-bit value; without the cast, bytes FF FF would compare
  // as 65535.
  EXPECT_EQ(int16_t(g[20] | g[21] << 8), -1);
}

}  // namespace
