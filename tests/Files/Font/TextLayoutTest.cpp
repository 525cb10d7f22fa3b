// Breaking text into lines, measuring blocks, aligning them when drawn, and
// the box layout.
#include "tests/Files/Font/FontTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

using font_test::FontTest;
using font_test::Glyphs;

class TextLayoutTest : public FontTest {
 protected:
  // Letters, digits and the space 10 wide, lines 20 tall.
  CFontKZ* Font(int lineHeight = 20) {
    gamedata::FontSpec spec;
    spec.name = "fnt";
    spec.lineHeight = lineHeight;
    // Ascending by character code, as Glyphs requires: space 32, digits from 48, letters from 97.
    // '#' has no glyph here.
    spec.glyphs = Glyphs(" 0123456789abcdefghijklmnopqrstuvwxyz", 10);
    return UseFont(spec);
  }
  // Each code is cut down to a char, so this suits ASCII text only.
  static std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) {
      std::string text;
      for (const uint32_t* p = list.Text(i); *p != 0; ++p) text += char(*p);
      lines.push_back(text);
    }
    return lines;
  }
  std::vector<std::string> Split(const char* text, int width) {
    TStringList list;
    Split_TextBlock(text, width, &list);
    return Lines(list);
  }
  // Takes the smallest y over all captured vertices, so older batches must be cleared before each
  // new draw. With nothing captured it returns 1e9.
  float TopOfFirstQuad() const {
    float top = 1e9f;
    for (const auto& v : m_capture.Vertices()) top = std::min(top, v.y);
    return top;
  }
};

TEST_F(TextLayoutTest, NewlinePairsCountOnceAndRepeatsCountTwiceWrappedOrNot) {
  Font();
  using L = std::vector<std::string>;
  // A trailing newline adds no line and an empty string has none. Width -1 turns wrapping off;
  // 1000 wraps but is never reached, as the longest line here needs 30.
  struct Case {
    const char* text;
    L lines;
  } cases[] = {
      {"a\r\nb", L{"a", "b"}},     {"a\n\rb", L{"a", "b"}},
      {"a\nb", L{"a", "b"}},       {"a\r\n\nb", L{"a", "b"}},
      {"a\n\nb", L{"a", "", "b"}}, {"a\r\n\r\nb", L{"a", "", "b"}},
      {"abc\n", L{"abc"}},         {"", L{}},
      {"\r\r", L{"", ""}},
  };
  for (const Case& c : cases) {
    for (int width : {-1, 1000}) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.text)) << " width " << width);
      EXPECT_EQ(Split(c.text, width), c.lines);
    }
  }
}

TEST_F(TextLayoutTest, WrappingBreaksAtSpacesDropsTrailingBreakablesAndLetsLongWordsOverflow) {
  Font();
  using L = std::vector<std::string>;
  // At width 35 three characters of 10 fit. "ab cd" needs 50 and breaks at the space; "abcdefgh"
  // needs 80 but offers no break, so it stays whole. '#' is kept as ordinary text.
  struct Case {
    const char* text;
    int width;
    L lines;
  } cases[] = {
      {"ab cd", 35, L{"ab", "cd"}},              // the space belongs to neither line
      {"ab  cd", 35, L{"ab", "cd"}},             // trailing breakables dropped
      {"ab \ncd", 1000, L{"ab ", "cd"}},         // a newline keeps them
      {"  ab", 1000, L{"  ab"}},                 // leading spaces stay
      {"abcdefgh ij", 35, L{"abcdefgh", "ij"}},  // overflows to the next breakable
      {"a#b", 1000, L{"a#b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Split(c.text, c.width), c.lines);
  }
}

TEST_F(TextLayoutTest, NothingFitsAtWidthZero) {
  Font();
  CapturedConsole console;
  // Not even one letter of 10 fits, so the list stays empty and one console line reports the text.
  EXPECT_EQ(Split("ab", 0), std::vector<std::string>{});
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_EQ(console.lines[0], "string \"ab\" with width 0 - unable to fit\ncallstack - \n");
  console.lines.clear();
  EXPECT_EQ(Split("\nab", 0), std::vector<std::string>{""});  // the first line is empty, then nothing fits
}

TEST_F(TextLayoutTest, HeightIsTheSeparationBetweenLinesPlusOneLine) {
  Font();
  // Separation -1 stands for the line height: 2 * 20 + 20 = 60. With 30 it is 2 * 30 + 20 = 80,
  // the last line still counting 20.
  EXPECT_EQ(GR_Text_Height("a\nb\nc", -1, -1), 60);
  EXPECT_EQ(GR_Text_Height("a\nb\nc", 30, -1), 80);
  EXPECT_EQ(GR_Text_Height("", 30, -1), 0);
  EXPECT_EQ(GR_Text_Width("ab\nabcd", -1, -1), 40);
}

TEST_F(TextLayoutTest, MiddleAlignmentMovesPlainAndColouredTextDifferently) {
  Font(21);
  GR_Text_Draw(0, 100, "a\nb", 30, -1);
  // The quad's top lies one pixel above the y passed in, so 99 is the base for the checks below.
  EXPECT_EQ(TopOfFirstQuad(), 99);
  m_capture.batches.clear();
  GR_Text_Set_VAlign(1);
  GR_Text_Draw(0, 100, "a\nb", 30, -1);
  // Plain text moves up by half its height in whole numbers: (30 + 21) / 2 = 25.
  EXPECT_EQ(TopOfFirstQuad(), 99 - 25);
  m_capture.batches.clear();
  GR_Text_Draw_Color(0, 100, "a\nb", 30, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
  // The coloured shift of 30 matches a full separation for each line, 2 * 30 / 2, and ignores the
  // line height of 21.
  EXPECT_EQ(TopOfFirstQuad(), 99 - 30);
  // An alignment out of range becomes 0. The vertical one was 1 before this, so the old value is
  // not kept.
  GR_Text_Set_VAlign(7);
  EXPECT_EQ(GR_Text_Get_VAlign(), 0);
  GR_Text_Set_HAlign(7);
  EXPECT_EQ(GR_Text_Get_HAlign(), 0);
}

TEST_F(TextLayoutTest, TheBoxLayoutCollapsesSpacesJustifiesAndSpacesParagraphsOnlyWhenWrapping) {
  Font();
  TStringList list;
  float width = 0, height = 0;
  // Box 55 wide: "aa bb" (50) fits, "aa bb cc" does not.
  Split_TextBlock_IDEstyle("aa  bb   cc\ndd", &list, 55, 200, 3, true, 0, 0, 7, &width, &height);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"aa bb", "cc", "dd"}));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.lines[0].words, 2);
  // The single gap takes the whole remainder, 55 - 50 = 5.
  EXPECT_FLOAT_EQ(list.lines[0].spacing, 5);  // stretched to the box
  EXPECT_TRUE(list.lines[1].last);
  EXPECT_EQ(list.lines[1].spacing, 0);  // a paragraph's last line is not
  EXPECT_EQ(list.lines[1].y, 20);
  EXPECT_EQ(list.lines[2].y, 47);  // after the paragraph spacing
  // The reported width is the one before stretching.
  EXPECT_EQ(width, 50);
  EXPECT_EQ(height, 67);  // the last line's bottom: 47 + 20

  // The same list is passed again and comes back with only the new lines.
  Split_TextBlock_IDEstyle("aa\ndd", &list, 55, 200, 2, false, 0, 0, 7, &width, &height);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.lines[1].y, 20);  // no paragraph spacing without wrapping
  EXPECT_FALSE(list.lines[0].last);
  EXPECT_TRUE(list.lines[1].last);
  // Both lines are 20 wide, so neither moves; against the box x would be 55 - 20 = 35.
  EXPECT_EQ(list.lines[0].x, 0);  // right-aligned against the widest line
}

TEST_F(TextLayoutTest, TheBoxLayoutAlignsVerticallyOnlyWhenWrapping) {
  Font();
  TStringList list;
  // The low byte aligns horizontally and the next byte vertically. 1 in both centres the line:
  // (100 - 20) / 2 = 40.
  Split_TextBlock_IDEstyle("aa", &list, 100, 100, 1 << 8 | 1, true, 0, 0, 0, nullptr, nullptr);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.lines[0].y, 40);
  EXPECT_EQ(list.lines[0].x, 40);
  Split_TextBlock_IDEstyle("aa", &list, 100, 100, 2 << 8, false, 0, 0, 0, nullptr, nullptr);
  // 2 << 8 asks for the bottom, 100 - 20 = 80, but without wrapping the line stays at the top.
  EXPECT_EQ(list.lines[0].y, 0);
}

}  // namespace
