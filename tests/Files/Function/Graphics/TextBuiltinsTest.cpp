// The text built-ins by name on the real driver: font and alignment state,
// how the measures and the draw functions read their layout arguments, and
// numbers drawn in their text form.
#include <string>
#include <vector>

#include "Files/Code/RefTypes.h"
#include "Files/Function/Graphics/TextBuiltins.h"
#include "tests/Files/Function/Graphics/GraphicBuiltinFixture.h"

namespace {

class TextBuiltins : public GraphicBuiltinTest {
 protected:
  void SetUp() override {
    GraphicBuiltinTest::SetUp();
    Call("draw_set_colour", Ns({0xFFFFFF}));
  }
  std::vector<std::string> Drawn(const char* name, std::vector<RValue> args) {
    const int canvas = Canvas();
    EXPECT_EQ(Error(name, std::move(args)), "");
    Finish();
    std::vector<std::string> rows = Rows(canvas);
    GR_Surface_Free(canvas, false);
    return rows;
  }
  static bool Blank(const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find('#') != std::string::npos) return false;
    return true;
  }
};

TEST_F(TextBuiltins, ANumberThatNamesNoFontSelectsTheBuiltInFont) {
  for (double font : {-1.0, 9999.0}) {
    SCOPED_TRACE(font);
    EXPECT_EQ(Error("draw_set_font", Ns({font})), "");
    const RValue& current = Call("draw_get_font");
    EXPECT_EQ(current.Kind(), VALUE_REF);
    EXPECT_EQ(uint64_t(current.v64), uint64_t(REFTYPE_FONT) << 32 | 0xFFFFFFFFu);
  }
  EXPECT_NE(Error("draw_set_font", {Undefined()}), "");
}

TEST_F(TextBuiltins, AlignmentsOutsideTheirRangeAreStoredAsZero) {
  Call("draw_set_halign", Ns({2}));
  EXPECT_EQ(Real("draw_get_halign"), 2);
  Call("draw_set_halign", Ns({5}));
  EXPECT_EQ(Real("draw_get_halign"), 0);
  Call("draw_set_valign", Ns({1}));
  EXPECT_EQ(Real("draw_get_valign"), 1);
  Call("draw_set_valign", Ns({-3}));
  EXPECT_EQ(Real("draw_get_valign"), 0);
}

// The built-in font by value: a 9-pixel advance and a 21-pixel line, so a
// changed face or hinting in its generator shows here and not only in a
// redrawn picture.
TEST_F(TextBuiltins, TheBuiltInFontAdvancesNinePixelsALetterAndTwentyOneALine) {
  const struct {
    const char* measure;
    const char* text;
    double expected;
  } cases[] = {
      {"string_width", "A", 9},          {"string_width", "Hello", 45}, {"string_width", "", 0},
      {"string_height", "A", 21},        {"string_height", "A\nB", 42}, {"string_height", "", 0},
      {"string_width", "Hi\nHello", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.measure) + "(\"" + c.text + "\")");
    EXPECT_EQ(Real(c.measure, {Text(c.text)}), c.expected);
  }
}

// Drawn, the second line's ink starts one line height below the first's.
TEST_F(TextBuiltins, TheBuiltInFontDrawsItsSecondLineTwentyOneRowsDown) {
  const std::vector<std::string> rows = Drawn("draw_text", {N(0), N(0), Text("M\nM")});
  const auto inked = [&rows](size_t y) { return rows[y].find('#') != std::string::npos; };
  size_t first = 0;
  while (first < rows.size() && !inked(first)) ++first;
  ASSERT_LT(first, rows.size()) << "nothing drawn";
  size_t gap = first;
  while (gap < rows.size() && inked(gap)) ++gap;
  size_t second = gap;
  while (second < rows.size() && !inked(second)) ++second;
  ASSERT_LT(second, rows.size()) << "no second line within the canvas";
  EXPECT_EQ(second - first, 21u);
}

// The measures round sep to the nearest whole number, halves away from zero;
// the draw functions truncate it.
TEST_F(TextBuiltins, MeasuresRoundTheLineSeparationWhereDrawingTruncatesIt) {
  const double line = Real("string_height", {Text("A")});
  EXPECT_EQ(Real("string_height_ext", {Text("A\nB"), N(2.5), N(-1)}), 3 + line);
  EXPECT_EQ(Real("string_height_ext", {Text("A\nB"), N(2.4), N(-1)}), 2 + line);
  EXPECT_EQ(Real("string_width_ext", {Text("A B"), N(-1), N(-1)}), Real("string_width", {Text("A B")}));
  // Drawn with sep 9.9 the second line starts 9 pixels down: the same rows as sep 9.
  const std::vector<std::string> truncated =
      Drawn("draw_text_ext", {N(0), N(0), Text("A\nB"), N(9.9), N(-1)});
  const std::vector<std::string> nine = Drawn("draw_text_ext", {N(0), N(0), Text("A\nB"), N(9), N(-1)});
  EXPECT_FALSE(Blank(nine));
  EXPECT_EQ(truncated, nine);
}

TEST_F(TextBuiltins, NumbersAreDrawnInTheirTextForm) {
  EXPECT_EQ(Drawn("draw_text", {N(0), N(0), N(1.5)}), Drawn("draw_text", {N(0), N(0), Text("1.50")}));
  EXPECT_EQ(Drawn("draw_text", {N(0), N(0), N(2)}), Drawn("draw_text", {N(0), N(0), Text("2")}));
  EXPECT_NE(Drawn("draw_text", {N(0), N(0), N(2)}), Drawn("draw_text", {N(0), N(0), Text("2.00")}));
}

// Every form draws, and each direct entry draws the same pixels as its built-in.
TEST_F(TextBuiltins, EveryFormDrawsAndDirectEntriesMatchTheirBuiltIns) {
  const struct {
    const char* name;
    std::vector<double> after;  // the arguments after x, y and the text
  } cases[] = {
      {"draw_text_ext", {-1, -1}},
      {"draw_text_transformed", {1, 1, 0}},
      {"draw_text_ext_transformed", {-1, -1, 1, 1, 0}},
      {"draw_text_colour", {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
      {"draw_text_transformed_color", {1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
      {"draw_text_ext_colour", {-1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
      {"draw_text_ext_transformed_colour", {-1, -1, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
  };
  const std::vector<std::string> plain = Drawn("draw_text", {N(2), N(2), Text("Hi")});
  EXPECT_FALSE(Blank(plain));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args = {N(2), N(2), Text("Hi")};
    for (double a : c.after) args.push_back(N(a));
    EXPECT_EQ(Drawn(c.name, std::move(args)), plain);
  }
  const auto direct = [&](auto draw) {
    const int canvas = Canvas();
    draw();
    Finish();
    return Rows(canvas);
  };
  constexpr uint32_t w = 0xFFFFFF;
  EXPECT_EQ(direct([] { QJKZL_draw_text(2, 2, "Hi"); }), plain);
  EXPECT_EQ(direct([] { QJKZL_draw_text_transformed(2, 2, "Hi", 1, 1, 0); }), plain);
  EXPECT_EQ(direct([] { QJKZL_draw_text_color(2, 2, "Hi", w, w, w, w, 1); }), plain);
  EXPECT_EQ(direct([] { QJKZL_draw_text_transformed_color(2, 2, "Hi", 1, 1, 0, w, w, w, w, 1); }), plain);
  EXPECT_EQ(direct([] { QJKZL_draw_text_ext_color(2, 2, "Hi", -1, -1, w, w, w, w, 1); }), plain);
  EXPECT_EQ(direct([] { QJKZL_draw_text_ext_transformed_color(2, 2, "Hi", -1, -1, 1, 1, 0, w, w, w, w, 1); }),
            plain);
  QJKZL_draw_set_halign(2);
  EXPECT_EQ(Real("draw_get_halign"), 2);
}

}  // namespace
