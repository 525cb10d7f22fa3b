// The colour built-ins by name: colours from channels and from HSV, their
// parts, blends, and the draw colour and alpha they set and read.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Function/Graphics/ColourBuiltins.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawColour.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

class ColourBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    FINALIZE_Code_Function();
    InitGraphicFunctions();
    DrawColour_Reset();
  }
  void TearDown() override {
    DrawColour_Reset();
    FINALIZE_Code_Function();
  }
  static void Set(const char* name, double value) {
    std::vector<RValue> args = {Number(value)};
    CallRegistered(name, args);
  }
  static double Real(const char* name, std::vector<double> values) {
    std::vector<RValue> args;
    for (double v : values) args.push_back(Number(v));
    RValue result = CallRegistered(name, args);
    EXPECT_EQ(result.Kind(), VALUE_REAL) << name;
    return result.val;
  }
};

TEST_F(ColourBuiltins, BuildTakeApartAndBlendColours) {
  const struct {
    const char* name;
    std::vector<double> args;
    double expected;
  } cases[] = {
      {"make_colour_rgb", {255, 0, 0}, 255},
      {"make_colour_rgb", {300, 0, 0}, 300},  // the excess carries into green
      {"make_color_rgb", {0, 0, -1}, -65536},
      {"make_colour_hsv", {0, 255, 255}, 255},
      {"make_colour_hsv", {85, 255, 255}, 65280},
      {"make_color_hsv", {255, 255, 255}, 255},  // a full turn is hue 0
      {"make_colour_hsv", {0, 0, 128}, 8421504},
      {"make_colour_hsv", {-20, 400, 300}, 255},  // components clamped first
      {"colour_get_hue", {16711680}, 170},
      {"color_get_hue", {65280}, 85},
      {"colour_get_saturation", {8421504}, 0},
      {"colour_get_value", {8421504}, 128},
      {"merge_colour", {0, 16777215, 0.5}, 8421504},  // 127.5 rounds up
      {"merge_color", {0, 253, 0.5}, 126},            // 126.5 rounds to even
      {"colour_get_red", {-1}, 255},
      {"color_get_green", {0x123456}, 0x34},
      {"colour_get_blue", {0x123456}, 0x12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args[0]));
    EXPECT_EQ(Real(c.name, c.args), c.expected);
  }
}

TEST_F(ColourBuiltins, DirectEntriesAnswerAsTheBuiltIns) {
  EXPECT_EQ(QJKZL_make_color_rgb(300, 0, 0), 300);
  EXPECT_EQ(QJKZL_make_color_rgb(0, 0, -1), -65536);
  EXPECT_EQ(QJKZL_color_get_red(-1), 255);
  EXPECT_EQ(QJKZL_color_get_green(int64_t(0x1234567890)), 0x78);
  EXPECT_EQ(QJKZL_color_get_blue(0x123456), 0x12);
}

TEST_F(ColourBuiltins, AlphaIsStoredAsAByteAndColourKeepsIt) {
  Set("draw_set_alpha", 0.5);
  EXPECT_EQ(Real("draw_get_alpha", {}), 0.49803921580314636);  // 127 / 255 in single precision
  Set("draw_set_alpha", 2);
  EXPECT_EQ(Draw_Alpha, 255);
  Set("draw_set_alpha", -1);
  EXPECT_EQ(Draw_Alpha, 0);
  Set("draw_set_alpha", 0.5);
  Set("draw_set_colour", -1);
  EXPECT_EQ(Draw_Color, 0x7FFFFFFFu);  // white with the alpha kept
  EXPECT_EQ(Real("draw_get_colour", {}), 16777215);
  Set("draw_set_color", 0x123456);
  EXPECT_EQ(Real("draw_get_color", {}), 0x123456);
}

// The registry does not hold callers to the registered count: missing
// arguments read as undefined and raise the reader's error, never past the array.
TEST_F(ColourBuiltins, MissingArgumentsRaiseTheReadersError) {
  std::vector<RValue> none;
  EXPECT_NE(ErrorOf([&] { CallRegistered("make_colour_rgb", none); }), "");
}

}  // namespace
