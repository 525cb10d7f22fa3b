// Nine-slice layout: the split of a frame into a box, mirroring, tiled
// modes through the cache, and the script properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/RefArray.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/NineSliceProperties.h"
#include "Files/Variable/VariableAccess.h"
#include "SpriteDrawFixture.h"
#include "common/ConsoleCapture.h"

namespace {

// A quad as drawn: its box corners and texture coordinates at those corners.
struct Quad {
  // The coordinates are fractions of the page. The frame starts at the page's corner, so u times
  // 64 gives a column inside the frame. A mirrored quad shows as u0 > u1 while x0 stays below x1.
  float x0, y0, x1, y1, u0, v0, u1, v1;
};

class NineSliceTest : public sprite_test::SpriteDrawFixture {
 protected:
  // A 32 x 32 frame (frame 0 at the page's corner) with insets 8.
  CSprite* Framed(std::array<int32_t, 5> modes = {0, 0, 0, 0, 0}, int xorigin = 0, int yorigin = 0) {
    gamedata::SpriteSpec spec = sprite_test::Named("spr_panel", 1);
    spec.frames = {0};
    spec.width = spec.height = 32;
    // The insets of 8 leave a middle of 32 - 8 - 8 = 16 units, the length that the stretch factors
    // and tile counts below are worked out from. Slot 1 of the modes is the top edge.
    spec.xorigin = xorigin, spec.yorigin = yorigin;
    spec.version = 3;
    spec.nineSlice = gamedata::NineSliceSpec{8, 8, 8, 8, true, modes};
    return Load(spec, 32);
  }
  // Every quad of every request: corners 0 (top-left) and 2 (bottom-right).
  std::vector<Quad> Quads() const {
    std::vector<Quad> quads;
    const std::vector<BatchVertex> v = backEnd.Vertices();
    // A quad is six vertices, two triangles, so the walk goes in sixes and a shorter remainder is
    // skipped. Vertices 0 and 2 are opposite corners, enough to describe an upright rectangle.
    for (size_t i = 0; i + 5 < v.size(); i += 6)
      quads.push_back({v[i].x, v[i].y, v[i + 2].x, v[i + 2].y, v[i].u, v[i].v, v[i + 2].u, v[i + 2].v});
    return quads;
  }
  static RValue Index(int index) {
    RValue value;
    RValue_SetInt64(&value, index);
    return value;
  }
};

// The outer columns keep their size while there is room and the middle takes what is left. At
// width 10 the left column keeps 8, the middle shrinks to nothing and the right gets 2. At width 6
// the left column itself is cut, and its texture is cut to 6 with it rather than squeezed.
TEST_F(NineSliceTest, InsetsSplitTheFrameIntoTheBox) {
  CSprite* sprite = Framed();
  const struct {
    float w;
    float columns[4];   // box x breakpoints
    float uColumns[4];  // frame x breakpoints
  } cases[] = {
      {100, {0, 8, 92, 100}, {0, 8, 24, 32}},  // kx = 84 / 16 = 5.25
      {10, {0, 8, 8, 10}, {0, 8, 24, 26}},     // the right part: two columns of the right slice
      {6, {0, 6, 6, 6}, {0, 6, 22, 22}},       // only the left column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    backEnd.requests.clear();
    sprite->i_nineSlice->Draw(0, 0, c.w, 40, 0, 0xFFFFFF, 1, 0, sprite, false);
    ASSERT_EQ(backEnd.requests.size(), 1u);
    const std::vector<Quad> quads = Quads();
    // Collapsed columns still give quads of zero width, so the count stays nine and the indices
    // below hold in every case.
    ASSERT_EQ(quads.size(), 9u);
    // Quads come row by row: 0 to 2 are the top row, 3 starts the middle row and 6 the bottom one.
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(quads[size_t(i)].x0, c.columns[i]);
      EXPECT_FLOAT_EQ(quads[size_t(i)].x1, c.columns[i + 1]);
      EXPECT_FLOAT_EQ(quads[size_t(i)].u0 * 64, c.uColumns[i]);
      EXPECT_FLOAT_EQ(quads[size_t(i)].u1 * 64, c.uColumns[i + 1]);
    }
    // Rows: 8, 24 (ky = 24 / 16 = 1.5), 8.
    EXPECT_FLOAT_EQ(quads[3].y0, 8);
    EXPECT_FLOAT_EQ(quads[3].y1, 32);
    EXPECT_FLOAT_EQ(quads[6].y1, 40);
  }
}

TEST_F(NineSliceTest, NegativeWidthMirrorsTheBoxToTheLeftOfItsOrigin) {
  CSprite* sprite = Framed({0, 0, 0, 0, 0}, 16, 16);
  for (float w : {100.0f, -100.0f}) {
    SCOPED_TRACE(w);
    backEnd.requests.clear();
    sprite->i_nineSlice->Draw(200, 100, w, 40, 0, 0xFFFFFF, 1, 0, sprite, false);
    const std::vector<BatchVertex> v = backEnd.Vertices();
    const auto [least, most] =
        std::minmax_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.x < b.x; });
    // The origin, scaled with the box (16 of 32 is 50 of 100), lands on x.
    EXPECT_FLOAT_EQ(least->x, 150);
    EXPECT_FLOAT_EQ(most->x, 250);
    // Both widths cover 150 to 250, so only the texture tells them apart: mirrored, the left side
    // shows the frame's right edge, 32 / 64 = 0.5.
    EXPECT_FLOAT_EQ(least->u, w > 0 ? 0.0f : 0.5f);
  }
}

TEST_F(NineSliceTest, RepeatAndMirrorTileTheEdgeAndCutTheLastCopy) {
  const NineSliceMode hidden = NINESLICE_HIDE;
  for (int mode : {NINESLICE_REPEAT, NINESLICE_MIRROR}) {
    SCOPED_TRACE(mode);
    CSprite* sprite = Framed({hidden, mode, hidden, hidden, hidden});
    backEnd.requests.clear();
    sprite->i_nineSlice->Draw(0, 0, 100, 40, 0, 0xFFFFFF, 1, 0, sprite, false);
    std::vector<Quad> top;
    // Keeps quads with some width inside the top strip, between the corners. The other parts are
    // hidden, and the sort that follows makes the check independent of drawing order.
    for (const Quad& q : Quads())
      if (q.y0 == 0 && q.y1 == 8 && q.x0 >= 8 && q.x1 <= 92 && q.x0 != q.x1) top.push_back(q);
    std::sort(top.begin(), top.end(), [](const Quad& a, const Quad& b) { return a.x0 < b.x0; });
    // The strip is 100 - 16 = 84 long and a copy is 16, so five whole copies cover 80 and a sixth
    // gets the last 4, from 88 to 92.
    ASSERT_EQ(top.size(), 6u);
    for (size_t i = 0; i < top.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(top[i].x0, 8 + 16 * float(i));
      EXPECT_FLOAT_EQ(top[i].x1, i == 5 ? 92 : 24 + 16 * float(i));
      const bool flipped = mode == NINESLICE_MIRROR && i % 2 == 1;
      EXPECT_EQ(top[i].u0 > top[i].u1, flipped);
    }
    // The sixth copy has an odd index, so with mirroring it runs backwards from 24 and stops at
    // 20. Repeated, it runs from 8 to 12.
    EXPECT_FLOAT_EQ(top[5].u1 * 64, mode == NINESLICE_REPEAT ? 12 : 20);  // cut to 4 units
  }
}

TEST_F(NineSliceTest, TilemodeRejectsInvalidModesOnceEach) {
  CSprite* sprite = Framed();
  CNineSliceData* data = sprite->i_nineSlice;
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(5);
  const double modes[5] = {0, 1, 2, 7, 4};
  for (int i = 0; i < 5; ++i) RValue_SetReal(&array->m_Array[i], modes[i]);
  RValue arguments[2];
  RValue_SetArray(&arguments[0], array);
  // This index stands for the array as a whole, so the setter takes all five modes in one call.
  arguments[1] = Index(ARRAY_INDEX_NO_INDEX);
  RValue scratch;
  RValue_SetUndefined(&scratch);
  runner_test::ConsoleCapture console;
  PropListEntry& tilemode = NineSlice_Properties()[5];
  ASSERT_STREQ(tilemode.name, "tilemode");
  // The static_cast comes first because it moves the pointer to the QJObjectBase part. A
  // reinterpret_cast straight from CNineSliceData would leave out that adjustment if the base were
  // not at offset 0.
  auto* self = reinterpret_cast<CInstance*>(static_cast<QJObjectBase*>(data));
  tilemode.setter(scratch, self, self, 1, arguments);
  EXPECT_EQ(console.Text(),
            "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n");
  EXPECT_EQ(std::vector<int>(data->m_tileModes, data->m_tileModes + 5), (std::vector<int>{0, 1, 2, 0, 4}));
  // The modes were already checked in m_tileModes, so the script array can be released here.
  FREE_RValue(&arguments[0]);
  // Reading gives a new array each time.
  RValue first, second;
  RValue_SetUndefined(&first);
  RValue_SetUndefined(&second);
  RValue noIndex = Index(ARRAY_INDEX_NO_INDEX);
  tilemode.getter(first, self, self, 1, &noIndex);
  tilemode.getter(second, self, self, 1, &noIndex);
  ASSERT_EQ(first.Kind(), uint32_t(VALUE_ARRAY));
  EXPECT_NE(first.pRefArray, second.pRefArray);
  EXPECT_EQ(first.pRefArray->m_length, 5);
  FREE_RValue(&first);
  FREE_RValue(&second);
}

TEST_F(NineSliceTest, InsetsRebuildTheCacheAndTheEnabledFlagDoesNot) {
  CSprite* sprite = Framed({0, NINESLICE_REPEAT, 0, 0, 0});
  CNineSliceData* data = sprite->i_nineSlice;
  auto* self = reinterpret_cast<CInstance*>(static_cast<QJObjectBase*>(data));
  sprite->Draw(0, 10, 10, 3, 1, 0, 0xFFFFFF, 1);
  EXPECT_FALSE(data->m_cache.outOfDate);
  const struct {
    int property;  // left, enabled
    bool outOfDate;
  } cases[] = {{0, true}, {4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(NineSlice_Properties()[c.property].name);
    // Draws again before each setter so that the cache is current. Otherwise the flag raised by
    // the left inset would still be set when the enabled case is checked.
    sprite->Draw(0, 10, 10, 3, 1, 0, 0xFFFFFF, 1);
    RValue arguments[2];
    RValue_SetReal(&arguments[0], c.property == 0 ? 8 : 1);  // the values they hold already
    arguments[1] = Index(ARRAY_INDEX_NO_INDEX);
    RValue scratch;
    RValue_SetUndefined(&scratch);
    NineSlice_Properties()[c.property].setter(scratch, self, self, 1, arguments);
    EXPECT_EQ(data->m_cache.outOfDate, c.outOfDate);
  }
}

}  // namespace
