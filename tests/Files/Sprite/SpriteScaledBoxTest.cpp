// The box an instance takes from its sprite under scales, plain and
// nine-slice, in both collision generations.
#include <gtest/gtest.h>

#include "Files/Base/Setting.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

namespace {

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
      slices->m_left = slices->m_right = 4;
      slices->m_enabled = true;
      sprite.Set_NineSliceData(slices);
    }
    const tagQJRECT scaled = sprite.GetScaledBoundingBox(c.xscale, 1);
    EXPECT_FLOAT_EQ(scaled.left, c.left);
    EXPECT_FLOAT_EQ(scaled.right, c.right);
  }
}

}  // namespace
