// Evaluating curve channels: linear interpolation over the cached points, the
// Catmull-Rom and Bezier generators, caches of fewer than two points, and
// rebuilding only after a change.
#include <algorithm>
#include <cmath>

#include "common/ConsoleCapture.h"
#include "tests/Files/Sequence/AnimCurveSupport.h"

namespace {

std::vector<float> CachedValues(CAnimCurveChannel* channel) {
  int count = 0;
  const CCachedPoint* points = channel->GetCachedPoints(&count);
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(points[i].value);
  return values;
}

TEST_F(AnimCurveTest, LinearChannelsInterpolateAndExtendTheEndSegments) {
  struct Case {
    std::vector<std::pair<float, float>> points;
    float x;
    float expected;
  };
  const Case cases[] = {
      {{{0, 0}, {1, 10}}, 0.5f, 5},
      {{{0, 0}, {1, 10}}, -3, 0},
      {{{0, 0}, {1, 10}}, 7, 10},
      {{{0.25f, 1}, {0.75f, 3}}, 0, 0},
      {{{0.25f, 1}, {0.75f, 3}}, 1, 4},
      {{{0, 1}, {0.5f, 3}, {1, 2}}, 0.75f, 2.5f},
      {{{0.5f, 7}, {0.5f, 9}}, 0.5f, 7},
      {{{0.5f, 7}, {0.5f, 9}}, 0.9f, 7},
      {{{0, 1}, {0.5f, 3}, {1, 2}}, 0.5f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " over " << c.points.size() << " points");
    EXPECT_FLOAT_EQ(Channel(ANIMCURVE_LINEAR, 16, c.points)->Evaluate(c.x), c.expected);
  }
}

TEST_F(AnimCurveTest, CachesOfFewerThanTwoPointsNeverReadOutside) {
  EXPECT_EQ(Channel(ANIMCURVE_LINEAR, 16, {})->Evaluate(0.5f), 0.0f);
  EXPECT_EQ(Channel(ANIMCURVE_LINEAR, 16, {{0.3f, 6}})->Evaluate(0.9f), 6.0f);
  EXPECT_EQ(Channel(ANIMCURVE_CATMULL_ROM, 0, {{0, 1}, {1, 2}})->Evaluate(0.2f),
            2.0f);  // the end point alone
}

TEST_F(AnimCurveTest, SmoothChannelCachesItsSegmentsWithMonotonicXAndTheExactEnd) {
  CAnimCurveChannel* channel = Channel(ANIMCURVE_CATMULL_ROM, 16, {{0, 0.2f}, {0.4f, 3}, {1, 1.25f}});
  int count = 0;
  const CCachedPoint* points = channel->GetCachedPoints(&count);
  ASSERT_EQ(count, 33);
  EXPECT_NEAR(points[0].x, 0.0f, 1e-6);
  EXPECT_NEAR(points[0].value, 0.2f, 1e-5);
  EXPECT_EQ(points[32].x, 1.0f);
  EXPECT_EQ(points[32].value, 1.25f);
  for (int i = 1; i < count; ++i) EXPECT_GE(points[i].x, points[i - 1].x) << i;
  // A sharp jump would swing x backwards; it is held within each segment.
  CAnimCurveChannel* jump = Channel(ANIMCURVE_CATMULL_ROM, 16, {{0, 0}, {0.05f, 100}, {0.1f, 0}, {1, 0}});
  points = jump->GetCachedPoints(&count);
  ASSERT_EQ(count, 49);
  for (int i = 1; i < count; ++i) EXPECT_GE(points[i].x, points[i - 1].x) << i;
  for (int i = 0; i < 16; ++i) EXPECT_LE(points[i].x, 0.05f) << i;
}

TEST_F(AnimCurveTest, SmoothValuesAreNormalisedOnlyWhenTheySpanMoreThanOne) {
  const std::vector<float> narrow =
      CachedValues(Channel(ANIMCURVE_CATMULL_ROM, 8, {{0, 0.1f}, {0.5f, 0.5f}, {1, 0.1f}}));
  const std::vector<float> shifted =
      CachedValues(Channel(ANIMCURVE_CATMULL_ROM, 8, {{0, 10.1f}, {0.5f, 10.5f}, {1, 10.1f}}));
  const std::vector<float> unit =
      CachedValues(Channel(ANIMCURVE_CATMULL_ROM, 8, {{0, 0}, {0.5f, 1}, {1, 0}}));
  const std::vector<float> doubled =
      CachedValues(Channel(ANIMCURVE_CATMULL_ROM, 8, {{0, 0}, {0.5f, 2}, {1, 0}}));
  ASSERT_EQ(narrow.size(), 17u);
  ASSERT_EQ(shifted.size(), narrow.size());
  ASSERT_EQ(doubled.size(), unit.size());
  bool differsFromTheUnitShape = false;
  for (size_t i = 0; i < narrow.size(); ++i) {
    EXPECT_NEAR(shifted[i], narrow[i] + 10, 1e-4) << i;  // shifted, same shape
    EXPECT_NEAR(doubled[i], 2 * unit[i], 1e-5) << i;     // scaled by its span
    differsFromTheUnitShape |= std::fabs((narrow[i] - 0.1f) / 0.4f - unit[i]) > 1e-3;
  }
  EXPECT_TRUE(differsFromTheUnitShape);  // a span under 1 is not stretched to 1
}

TEST_F(AnimCurveTest, BezierSamplesEachSegmentTwicePerIteration) {
  CAnimCurveChannel* channel = Channel(ANIMCURVE_BEZIER, 4, {{0, 0}, {1, 8}});
  int count = 0;
  const CCachedPoint* points = channel->GetCachedPoints(&count);
  ASSERT_EQ(count, 9);
  // Zero handles put the controls on the end points: a straight line, sampled
  // at t = 0, 1/8, ..., 7/8, eased towards both ends.
  for (int j = 0; j < 9; ++j) {
    const float t = j / 8.0f;
    EXPECT_NEAR(points[j].x, 3 * (1 - t) * t * t + t * t * t, 1e-6) << j;
    EXPECT_NEAR(points[j].value, 8 * points[j].x, 1e-5) << j;
  }
  channel->iterations = 0;
  channel->InvalidateCache();
  channel->GetCachedPoints(&count);
  EXPECT_EQ(count, 1);
  // Iterations beyond the bound are limited when the cache is built.
  channel->iterations = 0x7FFFFFFF;
  channel->InvalidateCache();
  channel->GetCachedPoints(&count);
  EXPECT_EQ(count, 2 * kMaxCurveIterations + 1);
}

TEST_F(AnimCurveTest, GeneratorsWithOnePointSayWhyAtEveryRebuild) {
  runner_test::ConsoleCapture console;
  CAnimCurveChannel* smooth = Channel(ANIMCURVE_CATMULL_ROM, 16, {{0.5f, 1}});
  EXPECT_EQ(smooth->Evaluate(0.5f), 0.0f);
  EXPECT_EQ(smooth->Evaluate(0.5f), 0.0f);
  EXPECT_EQ(console.Text(),
            "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required"
            "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required");
  Channel(ANIMCURVE_BEZIER, 16, {})->Evaluate(0);
  EXPECT_NE(console.Text().find("Cannot evaluate bezier animation curve, a minimum of 2 points is required"),
            std::string::npos);
}

// The rebuild leaves the channel with the newest stamp handed out: the
// counter's own value is the next stamp, which would hide this change.
TEST_F(AnimCurveTest, TheFirstChangeRightAfterARebuildIsSeen) {
  CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
  EXPECT_EQ(channel->Evaluate(1), 10.0f);
  channel->points[1]->value = 30;
  channel->points[1]->SignalChange();
  EXPECT_EQ(channel->Evaluate(1), 30.0f);
}

TEST_F(AnimCurveTest, TheCacheIsRebuiltOnlyAfterAChangeItDependsOn) {
  CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
  auto* curve = g_AnimCurveManager.GetNewCurve();
  curve->channels.push_back(channel);
  EXPECT_EQ(channel->Evaluate(0.5f), 5.0f);
  EXPECT_EQ(channel->rebuildCount, 1);
  const int64_t curveStamp = curve->changeIndex;
  EXPECT_EQ(channel->Evaluate(0.5f), 5.0f);
  new CCurvePoint();  // a stamp on an unrelated object
  EXPECT_EQ(channel->Evaluate(0.5f), 5.0f);
  EXPECT_EQ(channel->rebuildCount, 1);
  // The first change after a rebuild is seen, and rebuilds once.
  PropListEntry& value = CurvePoint_Properties()[1];
  ASSERT_STREQ(value.name, "value");
  RValue arguments[2];
  RValue_SetReal(&arguments[0], 20);
  RValue_SetInt64(&arguments[1], ARRAY_INDEX_NO_INDEX);
  RValue scratch;
  RValue_SetUndefined(&scratch);
  auto* point = reinterpret_cast<CInstance*>(static_cast<QJObjectBase*>(channel->points[1]));
  value.setter(scratch, point, point, 1, arguments);
  EXPECT_EQ(channel->Evaluate(0.5f), 10.0f);
  EXPECT_EQ(channel->Evaluate(0.25f), 5.0f);
  EXPECT_EQ(channel->rebuildCount, 2);
  EXPECT_TRUE(curve->IsDirty(curveStamp));  // point -> channel -> curve
  // The type setter empties the cache.
  PropListEntry& type = AnimCurveChannel_Properties()[1];
  ASSERT_STREQ(type.name, "type");
  RValue_SetReal(&arguments[0], ANIMCURVE_BEZIER);
  auto* self = reinterpret_cast<CInstance*>(static_cast<QJObjectBase*>(channel));
  type.setter(scratch, self, self, 1, arguments);
  channel->Evaluate(0.5f);
  EXPECT_EQ(channel->rebuildCount, 3);
  EXPECT_EQ(channel->cached.size(), 33u);
}

}  // namespace
