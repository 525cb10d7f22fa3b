// The box an instance takes from its sprite under scales, plain and
// nine-slice, in both collision generations.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "Files/Base/Setting.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

namespace {

// Checks the box a sprite gives under scales, first against edges worked out by hand, then against
// a second way of computing the plain box. The right edge counts as right + 1 before the origin is
// taken off and the scale applied, so 0 to 9 at scale -2 runs from -20 to 0; compatibility mode
// then takes one off the right edge, giving -1. An enabled nine-slice keeps its outer slices
// unscaled: at width 16 and scale 3, edge 12 starts the right slice and lands on 48 - 4 = 44.
TEST(SpriteScaledBox, ScalesMirrorAndStretchTheBox) {
  struct Case {
    const char* name;
    int width;
    tagQJRECT box;
    int xorigin;
    float xscale;
    bool nineSlice, compatible;
    float left, right;
  } cases[] = {
      {"mirrored around the origin", 10, {0, 0, 9, 0}, 0, -2, false, false, -20, 0},
      {"mirrored, inclusive edges", 10, {0, 0, 9, 0}, 0, -2, false, true, -20, -1},
      {"origin in the middle", 10, {0, 0, 9, 0}, 5, 2, false, false, -10, 10},
      {"nine-slice: the right edge in the right slice", 16, {0, 0, 15, 0}, 0, 3, true, false, 0, 48},
      {"nine-slice: inner edges stretch with the middle", 16, {4, 0, 11, 0}, 0, 3, true, false, 4, 44},
      {"nine-slice: narrower than the left slice", 16, {0, 0, 15, 0}, 0, 0.125f, true, false, 0, 2},
      {"nine-slice: the full box in compatibility", 16, {0, 0, 15, 3}, 2, 3, true, true, -6, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setting<bool> compatible(g_Collision_Compatibility_Mode, c.compatible);
    CSprite sprite;
    sprite.i_width = c.width;
    sprite.i_height = 4;
    sprite.i_bbox = c.box;
    sprite.i_xorigin = c.xorigin;
    if (c.nineSlice) {
      auto* slices = new CNineSliceData();
      // Slices of 4 leave a middle of 8, which grows to 40 at scale 3. At 0.125 the whole sprite
      // is 2 wide, less than one slice, so the right edge must stop at 2.
      slices->m_left = slices->m_right = 4;
      slices->m_enabled = true;
      sprite.Set_NineSliceData(slices);
    }
    const tagQJRECT scaled = sprite.GetScaledBoundingBox(c.xscale, 1);
    EXPECT_FLOAT_EQ(scaled.left, c.left);
    EXPECT_FLOAT_EQ(scaled.right, c.right);
  }
}

// The plain box multiplies by the signed scale instead of mirroring the
// edges afterwards: the same bits for every scale, signed zeros, infinities
// and NaN included (but a NaN's sign).
TEST(SpriteScaledBox, PlainBoxIsTheMirroredOrderedBoxBitForBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float scales[] = {1, -1, 2.5f, -0.75f, 0.0f, -0.0f, 1e-30f, -1e-30f, 3e38f, -3e38f, inf, -inf, nan};
  // The third box is inverted: even with right + 1 its right edge (3) lies before its left (5), so
  // the edges arrive out of order under a positive scale too.
  const tagQJRECT boxes[] = {{2, 3, 61, 60}, {0, 0, 0, 0}, {5, 5, 2, 2}, {-3.5f, 0.25f, 7.75f, 1e6f}};
  // A NaN's sign is the one bit that may differ (inf * 0 comes out either way).
  const auto bits = [](const tagQJRECT& r) {
    // Comparing the floats directly would let 0.0 pass for -0.0 and would fail on equal NaNs, so
    // the edges are compared as bit patterns.
    std::array<uint32_t, 4> out{};
    const float edges[] = {r.left, r.top, r.right, r.bottom};
    for (size_t i = 0; i < 4; ++i)
      out[i] = std::isnan(edges[i]) ? 0x7FC00000u : std::bit_cast<uint32_t>(edges[i]);
    return out;
  };
  for (const bool compatibleMode : {false, true})
    for (const tagQJRECT& box : boxes)
      for (const int origin : {0, 32, -7})
        for (const float xscale : scales)
          for (const float yscale : scales) {
            SCOPED_TRACE(testing::Message() << compatibleMode << " " << box.left << " " << origin << " "
                                            << xscale << " " << yscale);
            const Setting<bool> compatible(g_Collision_Compatibility_Mode, compatibleMode);
            CSprite sprite;
            sprite.i_bbox = box;
            sprite.i_xorigin = origin;
            sprite.i_yorigin = -origin;
            // Only scales below zero are negated: -0.0 and NaN fail the comparison and go through
            // as they are, so the sign of a zero scale still reaches the products.
            const float sx = xscale < 0 ? -xscale : xscale, sy = yscale < 0 ? -yscale : yscale;
            const float ox = float(origin), oy = float(-origin);
            const tagQJRECT mirrored =
                CSprite::OrderScaledBox((box.left - ox) * sx, (box.top - oy) * sy, (box.right + 1 - ox) * sx,
                                        (box.bottom + 1 - oy) * sy, xscale, yscale);
            const tagQJRECT scaled = sprite.GetScaledBoundingBox(xscale, yscale);
            EXPECT_EQ(bits(scaled), bits(mirrored));
          }
}

}  // namespace
