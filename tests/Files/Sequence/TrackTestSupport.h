// The track suites' fixture: fresh counters, an empty curve table and track
// map for each case, and small builders of keys and keyframes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "tests/Files/Code/ObjectTestSupport.h"

class TrackTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    SequenceBase_ResetCounters();
    g_AnimCurveManager.Clear();
  }
  void TearDown() override {
    g_AnimCurveManager.Clear();
    ObjectTest::TearDown();
    // Whatever the sweep left (a test's own roots) leaves the map too.
    g_SequenceManager.trackMap.Reset();
  }
};

// A channel map of the given (channel, key) pairs, in insertion order.
template <typename K>
ChannelMap<K>* Channels(std::initializer_list<std::pair<int, K*>> keys) {
  auto* map = new ChannelMap<K>();
  for (const auto& [channel, key] : keys) {
    key->channel = channel;
    map->Insert(channel, key);
  }
  return map;
}

inline CRealTrackKey* RealKey(float value) {
  auto* key = new CRealTrackKey();
  key->value = value;
  return key;
}

inline CRealTrackKey* CurveKey(int curveId) {
  auto* key = new CRealTrackKey();
  key->curveId = curveId;
  return key;
}

inline CColorTrackKey* ColourKey(uint32_t colour) {
  auto* key = new CColorTrackKey();
  key->colour = colour;
  return key;
}

// A keyframe of one constant real key on channel 0.
inline void AddConstant(CSequenceRealTrack* track, float key, float value, float length,
                        bool stretch = false) {
  ASSERT_TRUE(track->keyframeStore->AddKeyframe(key, length, stretch, false,
                                                Channels<CRealTrackKey>({{0, RealKey(value)}})));
}

// A table curve of linear channels, each of (x, value) points.
inline CAnimCurve* TableCurve(std::vector<std::vector<std::pair<float, float>>> channels) {
  CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
  for (const auto& points : channels) {
    auto* channel = new CAnimCurveChannel();
    for (const auto& [x, value] : points) {
      auto* point = new CCurvePoint();
      point->x = x;
      point->value = value;
      channel->points.push_back(point);
    }
    curve->channels.push_back(channel);
  }
  return curve;
}

inline std::vector<std::pair<float, float>> Points(const CSequenceParameterTrack& track, int channel) {
  int count = 0;
  const CCachedPoint* points = track.CachedPoints(channel, &count);
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < count; ++i) out.emplace_back(points[i].x, points[i].value);
  return out;
}
