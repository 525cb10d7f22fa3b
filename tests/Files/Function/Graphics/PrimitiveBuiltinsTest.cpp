// The shape built-ins by name, drawn on the real driver into a surface and
// read back: the pixels each form covers, the fixed values the short forms
// pass, the clears and the messages of bad calls.
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/ScriptError.h"
#include "Files/Path/PathMain.h"
#include "tests/Files/Function/Graphics/GraphicBuiltinFixture.h"

namespace {

class PrimitiveBuiltins : public GraphicBuiltinTest {
 protected:
  void SetUp() override {
    GraphicBuiltinTest::SetUp();
    Call("draw_set_colour", Ns({0xFFFFFF}));
  }
  // The pixel span a canvas has drawn in one row or column.
  static int CountIn(const std::vector<std::string>& rows, int y) {
    int n = 0;
    for (char c : rows[y]) n += c == '#';
    return n;
  }
};

TEST_F(PrimitiveBuiltins, AFilledRectangleCoversBothCornersAndReversedCornersOutlineTheSameSquare) {
  const int filled = Canvas();
  Call("draw_rectangle", Ns({10, 10, 20, 20, 0}));
  Finish();
  const std::vector<std::string> fill = Rows(filled);
  for (int y = 0; y < kSide; ++y) {
    SCOPED_TRACE(y);
    const std::string expected =
        y >= 10 && y <= 20 ? std::string(10, '.') + std::string(11, '#') + std::string(kSide - 21, '.')
                           : std::string(kSide, '.');
    EXPECT_EQ(fill[y], expected);
  }
  const int outlined = Canvas();
  Call("draw_rectangle", Ns({20, 20, 10, 10, 1}));
  Finish();
  const std::vector<std::string> line = Rows(outlined);
  EXPECT_EQ(line[10], fill[10]);  // the top and bottom edges are whole
  EXPECT_EQ(line[20], fill[20]);
  EXPECT_EQ(CountIn(line, 15), 2);  // the sides only, at 10 and 20
  EXPECT_TRUE(Set(outlined, 10, 15));
  EXPECT_TRUE(Set(outlined, 20, 15));
}

TEST_F(PrimitiveBuiltins, CirclePrecisionIsAMultipleOfFourFromFourToSixtyFour) {
  EXPECT_EQ(Real("draw_get_circle_precision"), 24);
  const struct { double asked, kept; } cases[] = {{3, 4}, {13, 12}, {100, 64}, {24, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    Call("draw_set_circle_precision", Ns({c.asked}));
    EXPECT_EQ(Real("draw_get_circle_precision"), c.kept);
  }
}

// draw_arrow(0, 10, 10, 10, 30): the head is as long as the line (10) and
// 10 / 3 wide on each side of it, its tip at the line's end.
TEST_F(PrimitiveBuiltins, AnArrowHeadIsLimitedToTheLinesLength) {
  const int canvas = Canvas();
  Call("draw_arrow", Ns({0, 10, 10, 10, 30}));
  Finish();
  EXPECT_TRUE(Set(canvas, 1, 12));  // inside the head near its base
  EXPECT_TRUE(Set(canvas, 1, 8));
  EXPECT_FALSE(Set(canvas, 1, 14));   // past the half-width of 10 / 3
  EXPECT_FALSE(Set(canvas, 12, 10));  // past the tip
}

TEST_F(PrimitiveBuiltins, AHealthbarAtFiftyUsesTheMiddleColourAndAtZeroWithoutBackDrawsNothing) {
  const int half = Canvas();
  // mincol red, maxcol blue: the middle colour merges them half and half.
  Call("draw_healthbar", Ns({0, 0, 31, 7, 50, 0, 0x0000FF, 0xFF0000, 0, 0, 0}));
  Finish();
  EXPECT_EQ(SurfacePixel(half, 2, 3), 0xFF800080u);  // rgba 128, 0, 128, 255
  EXPECT_EQ(SurfacePixel(half, 20, 3) >> 24, 0u);    // the left half only
  const int empty = Canvas();
  Call("draw_healthbar", Ns({0, 0, 31, 7, 0, 0x00FF00, 0x0000FF, 0xFF0000, 0, 0, 1}));
  Finish();
  for (const std::string& row : Rows(empty)) EXPECT_EQ(row, std::string(kSide, '.'));
}

TEST_F(PrimitiveBuiltins, ClearExtClearsOnlyTheBuffersItIsGivenAndPairsColourWithAlpha) {
  const int canvas = Canvas();
  GR_Draw_Clear(0xFF0000FF);
  EXPECT_EQ(Error("draw_clear_ext"), "");
  EXPECT_EQ(SurfacePixel(canvas, 0, 0), 0xFF0000FFu);  // nothing cleared
  EXPECT_EQ(Error("draw_clear_ext", Ns({0})),
            "draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
  EXPECT_EQ(Error("draw_clear_ext", {Undefined(), N(1)}),
            "draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
  EXPECT_EQ(Error("draw_clear_ext", {Undefined(), Undefined(), N(1)}), "");
  EXPECT_EQ(SurfacePixel(canvas, 0, 0), 0xFF0000FFu);  // depth only: the colour stays
  Call("draw_clear_ext", Ns({0xFF0000, 0.5}));
  EXPECT_EQ(SurfacePixel(canvas, 0, 0), 0x7FFF0000u);
  Finish();
  EXPECT_EQ(Error("draw_clear_depth", Ns({1, 2})),
            "draw_clear_depth() - should be passed a single parameter");
  EXPECT_EQ(Error("draw_clear_stencil"), "draw_clear_stencil() - should be passed a single parameter");
}

TEST_F(PrimitiveBuiltins, UserPrimitivesTakeNoTextureOrAKnownOneAndRefuseOtherNumbers) {
  EXPECT_EQ(Error("draw_primitive_begin_texture", Ns({4, 5000})), "Illegal texture supplied.");
  const int canvas = Canvas();
  EXPECT_EQ(Error("draw_primitive_begin_texture", Ns({4, -1})), "");
  Call("draw_vertex", Ns({0, 0}));
  Call("draw_vertex_colour", Ns({8, 0, 0xFFFFFF, 1}));
  Call("draw_vertex", Ns({0, 8}));
  Call("draw_primitive_end");
  Finish();
  EXPECT_TRUE(Set(canvas, 1, 1));
  EXPECT_FALSE(Set(canvas, 7, 7));
}

TEST_F(PrimitiveBuiltins, AMissingPathRaisesItsMessage) {
  EXPECT_EQ(Error("draw_path", Ns({7, 0, 0, 1})), "Trying to drawn non-existing path.");
}

// Every short form draws something in the draw colour where its shape lies.
TEST_F(PrimitiveBuiltins, EachFormDrawsItsShape) {
  const struct {
    const char* name;
    std::vector<double> args;
    int x, y;
  } cases[] = {
      {"draw_point", {5, 5}, 5, 5},
      {"draw_point_colour", {5, 5, 0xFFFFFF}, 5, 5},
      {"draw_line", {0, 5, 31, 5}, 16, 5},
      {"draw_line_width", {0, 5, 31, 5, 4}, 16, 6},
      {"draw_line_color", {0, 5, 31, 5, 0xFFFFFF, 0xFFFFFF}, 16, 5},
      {"draw_line_width_colour", {0, 5, 31, 5, 4, 0xFFFFFF, 0xFFFFFF}, 16, 6},
      {"draw_rectangle_colour", {2, 2, 12, 12, 0xFF, 0xFF, 0xFF, 0xFF, 0}, 6, 6},
      {"draw_roundrect", {2, 2, 28, 28, 0}, 16, 16},
      {"draw_roundrect_ext", {2, 2, 28, 28, 4, 4, 0}, 16, 16},
      {"draw_roundrect_colour", {2, 2, 28, 28, 0xFF, 0xFF, 0}, 16, 16},
      {"draw_roundrect_color_ext", {2, 2, 28, 28, 4, 4, 0xFF, 0xFF, 0}, 16, 16},
      {"draw_triangle", {0, 0, 30, 0, 0, 30, 0}, 5, 5},
      {"draw_triangle_colour", {0, 0, 30, 0, 0, 30, 0xFF, 0xFF, 0xFF, 0}, 5, 5},
      {"draw_circle", {16, 16, 8, 0}, 16, 16},
      {"draw_circle_colour", {16, 16, 8, 0xFF, 0xFF, 0}, 16, 16},
      {"draw_ellipse", {4, 8, 28, 24, 0}, 16, 16},
      {"draw_ellipse_color", {4, 8, 28, 24, 0xFF, 0xFF, 0}, 16, 16},
      {"draw_button", {2, 2, 28, 28, 1}, 16, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int canvas = Canvas();
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(N(a));
    EXPECT_EQ(Error(c.name, args), "");
    Finish();
    EXPECT_TRUE(Set(canvas, c.x, c.y));
    GR_Surface_Free(canvas, false);
  }
}

}  // namespace
