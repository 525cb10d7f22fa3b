// The numeric and drawing utilities through their global names; the
// drawing built-ins are recording doubles, so a draw is the list of calls.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "Files/Step/Step.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Call;
using game_world::Show;
using game_world::TakeCalls;
using Calls = std::vector<std::string>;

class NumericUtilities : public game_world::GameCodeTest {};
class DrawingUtilities : public game_world::GameCodeTest {};

TEST_F(NumericUtilities, ShortNumbersKeepThreeSignificantDigitsAndASuffix) {
  struct Case {
    double number;
    // Left undefined, the script uses its own default number of digits.
    QJRValue digits;
    const char* text;
  };
  // A number below 1000 has no suffix but keeps the space before it, except 0. Rounding does not
  // move to the next suffix, so 999999 gives "1000 K". C is the last suffix, worth 1e60, so 4.2e66
  // shows as 4200000 C.
  const Case cases[] = {
      {0, QJRValue(), "0"},
      {500, QJRValue(), "500 "},
      {1000, QJRValue(), "1 K"},
      {1500, QJRValue(), "1.50 K"},
      {12345, QJRValue(), "12.3 K"},
      {999999, QJRValue(), "1000 K"},
      {-2500, QJRValue(), "-2.50 K"},
      {0.5, QJRValue(), "0.500 "},
      {1234, QJRValue(1.0), "1 K"},
      {10, QJRValue(), "10 "},
      {2e6, QJRValue(), "2 M"},
      {1e63, QJRValue(), "1000 C"},
      {4.2e66, QJRValue(), "4200000 C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Show puts quotes around a string, so the expected text gets them too.
    EXPECT_EQ(Show(Call("numero_encurtado", {c.number, c.digits})), std::string("\"") + c.text + "\"");
  }
}

// The share of the way still left is 0.001 raised to elapsed / given time. A frame of 16667
// microseconds out of 0.5 s leaves about 0.7943, hence 20.57 of 100; after the full 0.5 s a
// thousandth is left, hence 99.9.
TEST_F(NumericUtilities, LerpDeltaTimeCoversTheWayInTheGivenTime) {
  const int64_t saved = g_KZL_DeltaTime;
  g_KZL_DeltaTime = 16667;
  EXPECT_NEAR(Call("lerp_delta_time", {0.0, 100.0, 0.5}).asReal(), 20.57, 0.01);
  EXPECT_NEAR(Call("lerp_delta_time", {0.0, 100.0}).asReal(), 20.57, 0.01);  // 0.5 s by default
  g_KZL_DeltaTime = 500000;
  EXPECT_NEAR(Call("lerp_delta_time", {0.0, 100.0, 0.5}).asReal(), 99.9, 1e-9);
  // The same holds downwards: from 50 to 40 a thousandth of 10 is left, which gives 40.01.
  EXPECT_NEAR(Call("lerp_delta_time", {50.0, 40.0, 0.5}).asReal(), 40.01, 1e-9);
  // The delta time is global, so it is put back for later tests. The expectations above do not
  // stop the test, so this line is reached even when one fails.
  g_KZL_DeltaTime = saved;
}

TEST_F(NumericUtilities, MathRemapMapsLinearlyWithoutClamping) {
  EXPECT_EQ(Call("math_remap", {5.0, 0.0, 10.0, 100.0, 200.0}).asReal(), 150);
  // An input past the end of its range goes past the output range as well: 100 + 15 / 10 * 100 =
  // 250.
  EXPECT_EQ(Call("math_remap", {15.0, 0.0, 10.0, 100.0, 200.0}).asReal(), 250);
  // The output range may run downwards; halfway from 10 to 0 is 5.
  EXPECT_EQ(Call("math_remap", {1.0, 0.0, 2.0, 10.0, 0.0}).asReal(), 5);
}

TEST_F(NumericUtilities, APointOnTheViewsLeftTopOrBottomEdgeIsOutside) {
  // The room's view 0 shows 640 x 480 from (0, 0).
  struct Case {
    double x, y;
    bool inside;
  };
  // The right edge is the exception: x = 640 counts as inside and 641 does not, whereas y = 480 is
  // already outside.
  for (const Case& c : {Case{320, 240, true}, Case{0, 240, false}, Case{320, 0, false}, Case{640, 240, true},
                        Case{320, 480, false}, Case{641, 240, false}, Case{-1, -1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(Call("is_point_in_viewport", {c.x, c.y}).asBool(), c.inside);
  }
}

TEST_F(DrawingUtilities, DrawSetTextSetsTheWholeTextState) {
  // With only the font given, the other five settings are still made, from defaults, so nothing
  // carries over from an earlier draw.
  EXPECT_TRUE(Call("draw_set_text", {3.0}).isUndefined());
  EXPECT_EQ(TakeCalls(), (Calls{"draw_set_font(3)", "draw_set_halign(0)", "draw_set_valign(0)",
                                "draw_set_colour(16777215)", "draw_set_alpha(1)", "gpu_set_blendmode(0)"}));
  // Alignments and colour lose their fraction without rounding, 1.7 to 1 and 255.9 to 255, while
  // alpha keeps its 0.5.
  Call("draw_set_text", {2.0, 1.7, 2.2, 255.9, 0.5, 3.0});
  EXPECT_EQ(TakeCalls(), (Calls{"draw_set_font(2)", "draw_set_halign(1)", "draw_set_valign(2)",
                                "draw_set_colour(255)", "draw_set_alpha(0.5)", "gpu_set_blendmode(3)"}));
  // The reset touches alpha and blend mode only; font, alignment and colour stay as they were.
  Call("draw_set_text_reset");
  EXPECT_EQ(TakeCalls(), (Calls{"draw_set_alpha(1)", "gpu_set_blendmode(0)"}));
}

// Whether the recorded rim vertices lie every 6 degrees from the top on the
// circle of radius 50 around (100, 200).
::testing::AssertionResult OnTheRim(const Calls& calls, size_t first, int count) {
  // The calls are indexed without a check, so a test must assert the size of the list before it
  // calls this.
  for (int k = 0; k < count; ++k) {
    double x = 0, y = 0;
    if (std::sscanf(calls[first + k].c_str(), "draw_vertex(%lf, %lf)", &x, &y) != 2)
      return ::testing::AssertionFailure() << calls[first + k];
    // The angle starts at 90 degrees, the top, and y is subtracted because it grows downwards on
    // the screen. So k = 15 is 180 degrees, the point (50, 200) on the left: the pie fills
    // counter-clockwise.
    const double radians = (k * 6 + 90) * M_PI / 180;
    if (std::fabs(x - (100 + 50 * std::cos(radians))) > 1e-3 ||
        std::fabs(y - (200 - 50 * std::sin(radians))) > 1e-3)
      return ::testing::AssertionFailure() << "rim vertex " << k << ": " << calls[first + k];
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DrawingUtilities, DrawPieFillsWholeSectionsFromTheTop) {
  Call("draw_pie", {100.0, 200.0, 0.0, 60.0, 255.0, 50.0, 0.5});
  EXPECT_EQ(TakeCalls(), Calls{});  // nothing drawn, alpha left alone
  // One section of 60 gives no area to fill, yet this path does set alpha back to 1, unlike a
  // value of 0.
  Call("draw_pie", {100.0, 200.0, 1.0, 60.0, 255.0, 50.0, 0.5});
  EXPECT_EQ(TakeCalls(), Calls{"draw_set_alpha(1)"});

  Call("draw_pie", {100.0, 200.0, 30.0, 60.0, 255.0, 50.0, 0.5});
  const Calls half = TakeCalls();
  // Four opening calls, the rim vertices 0 to 30 for 30 sections, and two closing calls. Rim
  // vertex k is therefore at index 4 + k.
  ASSERT_EQ(half.size(), 4u + 31u + 2u);
  EXPECT_EQ(half[4], "draw_vertex(100, 150)");   // the top
  EXPECT_EQ(half[19], "draw_vertex(50, 200)");   // the left
  EXPECT_EQ(half[34], "draw_vertex(100, 250)");  // the bottom
  EXPECT_EQ(Calls(half.begin(), half.begin() + 4),
            (Calls{"draw_set_colour(255)", "draw_set_alpha(0.5)", "draw_primitive_begin(6)",
                   "draw_vertex(100, 200)"}));
  EXPECT_TRUE(OnTheRim(half, 4, 31));
  EXPECT_EQ(Calls(half.end() - 2, half.end()), (Calls{"draw_primitive_end()", "draw_set_alpha(1)"}));

  Call("draw_pie", {100.0, 200.0, 60.0, 60.0, 255.0, 50.0, 0.5});
  const Calls full = TakeCalls();
  // A full circle has 61 rim vertices, as the last one repeats the first.
  ASSERT_EQ(full.size(), 4u + 61u + 2u);
  EXPECT_EQ(full[4], full[64]);  // the circle closes
  // Index 49 is rim vertex 45, three quarters of the way round, which is the right side.
  EXPECT_EQ(full[49], "draw_vertex(150, 200)");
  EXPECT_TRUE(OnTheRim(full, 4, 61));
}

TEST_F(DrawingUtilities, DrawPieAboveItsMaximumStopsAtThePrimitivesVertexLimit) {
  // The value is far above the maximum of 60, so the number of vertices must be bounded by the
  // primitive and not by the value.
  Call("draw_pie", {100.0, 200.0, 1e12, 60.0, 255.0, 50.0, 0.5});
  const Calls calls = TakeCalls();
  ASSERT_EQ(calls.size(), 4u + 1000u + 2u);  // the centre and 1000 rim vertices make the primitive's 1001
  EXPECT_EQ(calls[4], calls[4 + 60]);        // it wraps past the full circle first
}

TEST_F(DrawingUtilities, DrawRectangleWidthDrawsFourLinesAroundTheCorners) {
  // Each line starts where the one before ended and the fourth returns to (1, 2), so the outline
  // is closed.
  Call("draw_rectangle_width", {1.0, 2.0, 3.0, 4.0, 5.0});
  EXPECT_EQ(TakeCalls(), (Calls{"draw_set_colour(16777215)", "draw_line_width(1, 2, 3, 2, 5)",
                                "draw_line_width(3, 2, 3, 4, 5)", "draw_line_width(3, 4, 1, 4, 5)",
                                "draw_line_width(1, 4, 1, 2, 5)"}));
  Call("draw_rectangle_width", {0.0, 0.0, 1.0, 1.0, 2.0, 255.0});
  EXPECT_EQ(TakeCalls().front(), "draw_set_colour(255)");
}

}  // namespace
