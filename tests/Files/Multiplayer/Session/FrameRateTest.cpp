#include <gtest/gtest.h>

#include "Files/Multiplayer/Session/FrameRate.h"

namespace {

using namespace rollback_session;

TEST(FrameRate, StartsAtSixtyAndAveragesTheLastTenSamples) {
  FrameRateCalculator rate;
  EXPECT_EQ(rate.GetAverage(), 60);
  rate.Add(0, 1000);  // the reference only
  EXPECT_EQ(rate.GetAverage(), 60);
  rate.Add(30, 2000);  // 30 frames a second: (30 + 9 x 60) / 10 = 57
  EXPECT_EQ(rate.GetAverage(), 57);
  rate.Add(30, 2500);  // not beyond the last frame: ignored
  EXPECT_EQ(rate.GetAverage(), 57);
  for (int i = 2; i <= 11; ++i) rate.Add(30 * i, 2000 + 1000 * uint32_t(i - 1));
  EXPECT_EQ(rate.GetAverage(), 30);  // ten samples of 30 replaced every 60
}

TEST(FrameRate, ASampleAtTheSameMillisecondIsSkipped) {
  FrameRateCalculator rate;
  rate.Add(0, 500);
  rate.Add(30, 500);
  EXPECT_EQ(rate.GetAverage(), 60);
  rate.Add(60, 1000);  // measured from frame 30 at 500 ms: 60 frames a second
  EXPECT_EQ(rate.GetAverage(), 60);
  // The time wraps: the unsigned difference still measures 500 ms.
  FrameRateCalculator wrapped;
  wrapped.Add(0, 0xFFFFFF00u);
  wrapped.Add(15, 0xFFFFFF00u + 500u);
  EXPECT_EQ(wrapped.GetAverage(), 57);
}

TEST(FrameRate, AdaptiveDelay) {
  struct Case {
    int relay;
    bool players;
    std::vector<PeerLatency> peers;
    int expected;
  };
  for (const Case& c : {
           Case{100, true, {{80, 1}}, 3},            // M 80, B 2, X 1
           Case{100, true, {}, 6},                   // M = 2 x relay = 200, B 6
           Case{100, false, {}, 6},                  // relay alone: 100 x 60 / 1000
           Case{100, true, {{300, 0}}, 12},          // capped at twice the relay: B 6, X 6
           Case{100, true, {{80, 5}, {120, 0}}, 4},  // M 80, B 2, X from the second peer 2
           Case{0, true, {{80, 1}}, 0},              // no relay round trip measured yet
       }) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CalculateAdaptiveFrameDelay(c.relay, c.players, c.peers), c.expected);
  }
}

}  // namespace
