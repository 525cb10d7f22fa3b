// Real and colour tracks: cached points from constant and curve keys,
// stepped and interpolated values, colour packing and the distance integral.
#include "tests/Files/Sequence/TrackTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

using PointList = std::vector<std::pair<float, float>>;

// Besides reading a value, the lookup builds the track's cached points, so tests call it before
// they inspect Points. The -999 would show a result that was never written, and a failure prints
// the frame.
float RealAt(CSequenceRealTrack* track, float frame, float length = 30) {
  float value = -999;
  EXPECT_TRUE(track->getValue(0, frame, length, &value)) << frame;
  return value;
}

// A constant key gives a point at its start and another at its start plus length, here 0 and 10.
// The keyframe of length 1 gives a single point.
TEST_F(TrackTest, ConstantRealKeysHoldTheirValueOverTheirLength) {
  auto* track = new CSequenceRealTrack();
  AddConstant(track, 0, 2, 10);
  AddConstant(track, 20, 6, 1);
  track->interpolation = TRACK_INTERPOLATION_LINEAR;
  // Frame 15 is in the gap between the points at 10 and 20, halfway from 2 to 6.
  EXPECT_FLOAT_EQ(RealAt(track, 15), 4);
  EXPECT_EQ(Points(*track, 0), (PointList{{0, 2}, {10, 2}, {20, 6}}));
  EXPECT_FLOAT_EQ(RealAt(track, 5), 2);
  // Outside the points the nearest one holds: 6 after the last and 2 before the first.
  EXPECT_FLOAT_EQ(RealAt(track, 30), 6);
  EXPECT_FLOAT_EQ(RealAt(track, -4), 2);
  // The points stay as they are and just the reading differs: without interpolation the gap keeps
  // the value of the point before it.
  track->interpolation = TRACK_INTERPOLATION_NONE;
  EXPECT_FLOAT_EQ(RealAt(track, 15), 2);
}

// A hold of length 10 from frame 0 closes at 9 here, where a real track closes it at 10. The
// channels are cached separately, as bytes divided by 255, and packed again on lookup.
TEST_F(TrackTest, ColourHoldsEndOneFrameEarlier) {
  auto* track = new CSequenceColorTrack();
  ASSERT_TRUE(track->keyframeStore->AddKeyframe(0, 10, false, false,
                                                Channels<CColorTrackKey>({{0, ColourKey(0x11223344)}})));
  ASSERT_TRUE(track->keyframeStore->AddKeyframe(20, 1, false, false,
                                                Channels<CColorTrackKey>({{0, ColourKey(0xFF000000)}})));
  uint32_t colour = 0;
  ASSERT_TRUE(track->getValue(0, 9, 30, &colour));
  EXPECT_EQ(colour, 0x11223344u);  // the bytes come back where they were
  // Every channel reads the keyframe's only key; channel 1 is the low byte.
  EXPECT_EQ(Points(*track, 0), (PointList{{0, 0x11 / 255.0f}, {9, 0x11 / 255.0f}, {20, 1}}));
  // The channel order is not the byte order below the top byte: channel 0 is the top byte, 0x11,
  // and channels 1, 2 and 3 are 0x44, 0x33 and 0x22, from the low byte upwards.
  EXPECT_EQ(Points(*track, 1), (PointList{{0, 0x44 / 255.0f}, {9, 0x44 / 255.0f}, {20, 0}}));
  EXPECT_EQ(Points(*track, 2), (PointList{{0, 0x33 / 255.0f}, {9, 0x33 / 255.0f}, {20, 0}}));
  EXPECT_EQ(Points(*track, 3), (PointList{{0, 0x22 / 255.0f}, {9, 0x22 / 255.0f}, {20, 0}}));
}

// Stretched keyframes ignore their own length of 2 and run to the next key. The real track gets
// two points on frame 12, 1 and then 3, so the value steps there; the colour track closes a frame
// earlier, at 11.
TEST_F(TrackTest, AStretchedConstantClosesAtTheNextKey) {
  auto* real = new CSequenceRealTrack();
  AddConstant(real, 5, 1, 2, true);
  AddConstant(real, 12, 3, 1);
  // The result is not needed; the call is made to build the points that the next line reads.
  RealAt(real, 0);
  EXPECT_EQ(Points(*real, 0), (PointList{{5, 1}, {12, 1}, {12, 3}}));

  auto* colour = new CSequenceColorTrack();
  ASSERT_TRUE(
      colour->keyframeStore->AddKeyframe(5, 2, true, false, Channels<CColorTrackKey>({{0, ColourKey(0)}})));
  ASSERT_TRUE(colour->keyframeStore->AddKeyframe(12, 1, false, false,
                                                 Channels<CColorTrackKey>({{0, ColourKey(0xFF000000)}})));
  uint32_t packed = 0;
  ASSERT_TRUE(colour->getValue(0, 0, 30, &packed));
  EXPECT_EQ(Points(*colour, 0), (PointList{{5, 0}, {11, 0}, {12, 1}}));

  // The last stretched keyframe runs to the sequence's length + 1.
  auto* last = new CSequenceRealTrack();
  AddConstant(last, 5, 7, 2, true);
  RealAt(last, 0, 30);
  EXPECT_EQ(Points(*last, 0), (PointList{{5, 7}, {31, 7}}));
}

// Curve positions from 0 to 1 are laid over the keyframe's frames, here 10 to 30.
TEST_F(TrackTest, CurveKeysSpreadTheCurveOverTheKeyframe) {
  CAnimCurve* curve = TableCurve({{{0, 0}, {1, 10}}, {{0, 5}, {0.5f, 6}, {1, 7}}});
  auto* track = new CSequenceRealTrack();
  track->interpolation = TRACK_INTERPOLATION_LINEAR;
  ASSERT_TRUE(track->keyframeStore->AddKeyframe(10, 20, false, false,
                                                Channels<CRealTrackKey>({{0, CurveKey(curve->id)}})));
  // Frame 15 is a quarter of the way through the keyframe, so channel 0 gives a quarter of 10.
  EXPECT_FLOAT_EQ(RealAt(track, 15), 2.5f);
  float value = 0;
  // Channel 3 of a two-channel curve reads its last channel; a keyframe
  // without a key for the channel lends its first key when that names a curve.
  ASSERT_TRUE(track->getValue(3, 20, 30, &value));
  EXPECT_FLOAT_EQ(value, 6);
  // The curve's middle point at 0.5 lands on frame 20, so the cache keeps the curve's own points
  // and does not sample it.
  EXPECT_EQ(Points(*track, 3), (PointList{{10, 5}, {20, 6}, {30, 7}}));

  // A change of a curve point is seen at the next lookup.
  curve->channels[0]->points[1]->value = 20;
  // The stamp tells the track that its cached points are old; writing the value alone would leave
  // it reading them. Afterwards a quarter of 20 gives 5.
  curve->channels[0]->points[1]->SignalChange();
  EXPECT_FLOAT_EQ(RealAt(track, 15), 5);
}

// Id 7 names no curve in the table. The keyframe using it adds no points, while those before and
// after it are cached as usual.
TEST_F(TrackTest, AMissingCurveIsReportedAndTheOtherKeyframesStay) {
  auto* track = new CSequenceRealTrack();
  AddConstant(track, 0, 2, 1);
  ASSERT_TRUE(
      track->keyframeStore->AddKeyframe(5, 5, false, false, Channels<CRealTrackKey>({{0, CurveKey(7)}})));
  AddConstant(track, 20, 6, 1);
  // Capturing starts just before the lookup, because that is where the cache is built and the
  // message printed.
  runner_test::ConsoleCapture console;
  RealAt(track, 0);
  EXPECT_EQ(console.Text(), "Could not find anim curve.\n");
  EXPECT_EQ(Points(*track, 0), (PointList{{0, 2}, {20, 6}}));
}

// The other channels show the cut to whole bytes: channel 3 at 63.75 packs as 0x3F, channel 2 at
// 127.5 as 0x7F, and channel 1 as 0.
TEST_F(TrackTest, ColourChannelsPackWithChannelZeroOnTop) {
  // Curve values are colour bytes: 306 is 1.2 once scaled, and packs as 255.
  CAnimCurve* curve = TableCurve(
      {{{0, 306}, {1, 306}}, {{0, 0}, {1, 0}}, {{0, 127.5f}, {1, 127.5f}}, {{0, 63.75f}, {1, 63.75f}}});
  auto* track = new CSequenceColorTrack();
  auto* key = new CColorTrackKey();
  key->curveId = curve->id;
  ASSERT_TRUE(track->keyframeStore->AddKeyframe(0, 10, false, false, Channels<CColorTrackKey>({{0, key}})));
  uint32_t packed = 0;
  ASSERT_TRUE(track->getValue(0, 5, 30, &packed));
  EXPECT_EQ(packed, 0xFF3F7F00u);  // 1.2 -> 255 on top; then channels 3, 2, 1
}

// A lookup reports failure through its return value. No keyframes, a negative channel, a null
// output and a disable tag each lead to it.
TEST_F(TrackTest, DisabledOrEmptyTracksGiveNoValue) {
  auto* track = new CSequenceRealTrack();
  float value = 0;
  EXPECT_FALSE(track->getValue(0, 0, 30, &value));
  AddConstant(track, 0, 2, 10);
  EXPECT_FALSE(track->getValue(-1, 0, 30, &value));
  EXPECT_FALSE(track->getValue(0, 0, 30, nullptr));
  track->SetTag(new TagDisable());
  EXPECT_FALSE(track->getValue(0, 0, 30, &value));
  // The distance obeys the disable tag too, not just the value lookup.
  EXPECT_FALSE(track->calculateAnimDistance(0, 0, 1, &value));
  // Taking the tag off is enough to bring the value back; the keyframes were kept all along.
  track->RemoveTag(TRACK_TAG_DISABLE);
  EXPECT_TRUE(track->evaluate(0, 0, 30, &value));
  EXPECT_EQ(value, 2);
  // Through a link the linked track's keyframes answer.
  auto* follower = new CSequenceRealTrack();
  // The link names its target by track id, and the follower has no keyframes of its own, so the
  // answer can come only from the linked track.
  follower->SetTag(new TagLink(track->id));
  EXPECT_TRUE(follower->evaluate(0, 0, 30, &value));
  EXPECT_EQ(value, 2);
  // A link works between tracks of one kind: a colour track cannot take its value from a real
  // track.
  auto* wrongKind = new CSequenceColorTrack();
  wrongKind->SetTag(new TagLink(track->id));
  EXPECT_FALSE(wrongKind->evaluate(0, 0, 30, &value));
}

// The sum covers the span from one frame to the other, with the first and last points extended
// outwards. A backward span gives 0, and so does a track of negative values.
TEST_F(TrackTest, DistanceIsTheIntegralOverTheCachedPoints) {
  struct Case {
    const char* name;
    PointList points;
    int interpolation;
    float from, to, expected;
  };
  // For the ramp, 2 to 4 has a mean of 3 over 2 frames, which is 6. Stepped, the same points hold
  // 0 until frame 10 and 10 after it, so 2 to 12 gives 2 * 10 = 20. One point of value 2 counts as
  // constant, giving 2 * 3 = 6.
  const Case cases[] = {
      {"past the last point", {{0, 1}, {2, 1}}, 1, 4, 6, 2},
      {"one point", {{3, 2}}, 1, 1, 4, 6},
      {"empty span", {{0, 1}, {2, 1}}, 1, 5, 5, 0},
      {"backward span", {{0, 1}, {2, 1}}, 1, 5, 1, 0},
      {"a ramp", {{0, 0}, {10, 10}}, 1, 0, 10, 50},
      {"part of a ramp", {{0, 0}, {10, 10}}, 1, 2, 4, 6},
      {"a stepped ramp", {{0, 0}, {10, 10}}, 0, 2, 12, 20},
      {"before the first point", {{4, 3}, {6, 3}}, 1, 0, 5, 15},
      {"never below zero", {{0, -1}, {2, -1}}, 1, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* track = new CSequenceRealTrack();
    AddConstant(track, 0, 0, 0);  // a keyframe, so the track gives values
    track->interpolation = c.interpolation;
    // The points are planted straight into the cache, and no value is looked up before the
    // distance, so the keyframe added above does not replace them.
    for (const auto& [frame, value] : c.points) track->AllocNewCachedPoint(0) = {frame, value};
    // Starts at -1 so that the rows expecting 0 prove that the result was written.
    float distance = -1;
    ASSERT_TRUE(track->calculateAnimDistance(0, c.from, c.to, &distance));
    EXPECT_FLOAT_EQ(distance, c.expected);
  }
  auto* empty = new CSequenceRealTrack();
  // A keyframe alone is not enough: the distance reads the cache and does not build it, so a value
  // lookup has to come first.
  AddConstant(empty, 0, 0, 0);
  float distance = 0;
  EXPECT_FALSE(empty->calculateAnimDistance(0, 0, 1, &distance));  // no cache built yet
}

}  // namespace
