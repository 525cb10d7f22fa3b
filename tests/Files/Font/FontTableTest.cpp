// The font table: deletion leaves holes that are never reused, sprite fonts
// map frames to characters, replacement keeps the slot's name.
#include "Files/Code/AssetLookup.h"
#include "tests/Files/Font/FontTestSupport.h"

namespace {

using font_test::FontTest;

class FontTableTest : public FontTest {
 protected:
  void TearDown() override {
    FINALIZE_Sprite_Main();
    FontTest::TearDown();
  }
  // Sprite 0: `frames` frames 16 wide, frame i cropped to i + 1 pixels from x offset 1.
  void MakeSprite(int frames) {
    std::vector<gamedata::PageEntrySpec> entries(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      // The cropped width grows with the frame number, so a proportional advance tells the frames
      // apart: frame 9 is 10 pixels wide.
      entries[size_t(i)].xOffset = 1;
      entries[size_t(i)].cropWidth = int16_t(i + 1);
    }
    gamedata::SpriteSpec spec = sprite_test::Named("spr_digits", 0);
    spec.width = 16;
    spec.height = 20;
    for (int i = 0; i < frames; ++i) spec.frames.push_back(i);
    ASSERT_TRUE(sprite_test::LoadSprites({spec}, entries, m_spriteImage, true));
  }
  std::vector<uint8_t> m_spriteImage;
};

TEST_F(FontTableTest, DeletedSlotsStayEmptyAndAreNeverReused) {
  MakeSprite(3);
  const int first = Font_AddSprite(0, 'a', false, 0);
  const int second = Font_AddSprite(0, 'a', false, 0);
  ASSERT_EQ(first, 0);
  ASSERT_EQ(second, 1);
  EXPECT_EQ(Font_Find("__newfont0"), 0);
  EXPECT_TRUE(Font_Delete(0));
  EXPECT_FALSE(Font_Delete(0));
  EXPECT_FALSE(Font_Exists(0));
  EXPECT_EQ(Font_Find("__newfont0"), -1);
  EXPECT_STREQ(Font_Name(0), "<undefined>");
  // Slot 0 is empty, yet the new font goes to 2, so a stale index 0 does not come to name another
  // font.
  EXPECT_EQ(Font_AddSprite(0, 'a', false, 0), 2);
  EXPECT_EQ(CountFonts(), 2);
  std::vector<int> listed;
  Font_List(listed);
  EXPECT_EQ(listed, (std::vector<int>{1, 2}));

  // The asset lookup sees the table as it is.
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("__newfont1", &kind), 1);
  EXPECT_EQ(kind, ASSET_FONT);
  EXPECT_EQ(ResourceGetTypeIndex("__newfont0", &kind), -1);
  EXPECT_STREQ(ResourceGetName(2, ASSET_FONT), "__newfont2");
}

TEST_F(FontTableTest, FramesMapToCharactersFromFirstAndAnAppendedSpaceIsAsWideAsTheWidest) {
  MakeSprite(10);
  // Fixed width advances by the sprite width plus the separation, 16 + 2 = 18. Proportional uses
  // the cropped width: frame 9 has 10 pixels, so J and the space both advance by 10 + 1 = 11.
  struct Case {
    bool proportional;
    int separation;
    int expectedShiftOfJ;  // frame 9
    int expectedSpace;
  } cases[] = {{false, 2, 18, 18}, {true, 1, 11, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proportional);
    const int index = Font_AddSprite(0, 'A', c.proportional, c.separation);
    ASSERT_GE(index, 0);
    CFontKZ* font = Font_Data(index);
    ASSERT_EQ(font->glyphs.size(), 11u);
    // A sprite glyph keeps its frame number in w, not a width.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(font->GetGlyph('A' + i, false)->w, i);
    EXPECT_EQ(font->GetShift('J'), c.expectedShiftOfJ);
    EXPECT_EQ(font->GetShift(' '), c.expectedSpace);
    EXPECT_EQ(font->GetGlyph(' ', false)->w, 10);  // past the frames
    if (c.proportional) {
      // This cancels the crop's x offset of 1, so the visible pixels begin at the pen position.
      EXPECT_EQ(font->GetGlyph('A', false)->offset, -1);
    }
    EXPECT_EQ(font->lineHeight, 20);
    // The appended space (32) lies below A (65), so it becomes the first character.
    EXPECT_EQ(font->first, ' ');
    EXPECT_STREQ(font->name, "spr_digits");
  }
}

// The string hands out frames in order: a gets 0, the space 1 and b 2. As a space is already
// there, none is appended and the count stays 3.
TEST_F(FontTableTest, AStringWithASpaceKeepsThatSpacesFrame) {
  MakeSprite(3);
  const int index = Font_AddSpriteExt(0, "a b", true, 0);
  ASSERT_GE(index, 0);
  CFontKZ* font = Font_Data(index);
  EXPECT_EQ(font->glyphs.size(), 3u);
  EXPECT_EQ(font->GetGlyph(' ', false)->w, 1);
  EXPECT_EQ(font->GetShift(' '), 2);  // frame 1's own width
}

TEST_F(FontTableTest, MissingSpritesGiveNoFontAndReplacingKeepsTheSlotName) {
  EXPECT_EQ(Font_AddSprite(5, 'a', false, 0), -1);
  EXPECT_EQ(Font_AddSpriteExt(5, "ab", false, 0), -1);
  // Failed additions take no slot, so the next font still gets index 0.
  EXPECT_EQ(Font_Number(), 0);
  MakeSprite(2);
  ASSERT_EQ(Font_AddSprite(0, 'a', false, 0), 0);
  ASSERT_EQ(Font_AddSprite(0, 'a', false, 0), 1);
  // A missing sprite and a slot beyond the table both fail, and the old font in slot 0 survives,
  // as the lookup of 'a' shows.
  EXPECT_FALSE(Font_ReplaceSprite(0, 5, 'x', false, 0));
  EXPECT_FALSE(Font_ReplaceSprite(7, 0, 'x', false, 0));
  EXPECT_EQ(Font_Data(0)->GetGlyph('a', false)->ch, 'a');
  EXPECT_TRUE(Font_ReplaceSprite(0, 0, 'x', false, 0));
  EXPECT_EQ(Font_Data(0)->GetGlyph('x', false)->ch, 'x');
  EXPECT_STREQ(Font_Name(0), "__newfont0");
  ASSERT_TRUE(Font_Delete(1));
  // A deleted slot can still be refilled by its index, although adding a font does not pick it.
  EXPECT_TRUE(Font_ReplaceSpriteExt(1, 0, "q", false, 0));
  EXPECT_TRUE(Font_Exists(1));
  EXPECT_STREQ(Font_Name(1), "<undefined>");  // an empty slot's name stays null
  EXPECT_EQ(Font_Find("__newfont1"), -1);
}

}  // namespace
