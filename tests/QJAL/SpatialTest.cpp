// Placement of a source: distance models, pan position, ambient spread,
// the LFE slot, cone and Doppler.
#include <cmath>
#include <limits>

#include "MixFixture.h"

namespace qjal_test {
namespace {

// Checks the gains and pitch ratio a source gets from its position, direction and velocity. The
// tests set source and listener properties through the public calls, then Params runs
// calcSourceParams on a zeroed struct and hands back the result, so these numbers are read without
// rendering audio. Sources from PlainSource are listener-relative, which makes a position the
// offset from the listener. Only the last test plays a buffer, to see how an infinite pitch ends.
class SpatialTest : public MixTest {
 protected:
  SMixingParams Params(uint32_t id, float gain = 1.0f) {
    SMixingParams p{};
    Source(id)->calcSourceParams(context_, device_, gain, &p, true);
    return p;
  }
  uint32_t PlainSource() {
    uint32_t id = 0;
    qjalGenSources(1, &id);
    qjalSourcei(id, AL_SOURCE_RELATIVE, 1);
    return id;
  }
};

TEST_F(SpatialTest, DistanceModelsAttenuateAsTheirFormulas) {
  Reopen(AL_FORMAT_MONO_FLOAT32);  // one slot: its gain is the dry gain itself
  // The largest finite float, so rows using it have no practical maximum distance.
  const float inf = std::numeric_limits<float>::max();
  const struct {
    int model;
    float r, m, rolloff, distance, expected;
  } cases[] = {
      {AL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 0.5f, 1.0f},
      {AL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 2, 0.5f},
      {AL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 20, 0.1f},
      {AL_INVERSE_DISTANCE_CLAMPED, 2, 1, 1, 20, 1.0f},  // R > M
      {AL_INVERSE_DISTANCE, 1, inf, 1, 4, 0.25f},
      {AL_INVERSE_DISTANCE, 0, inf, 1, 4, 1.0f},
      {AL_LINEAR_DISTANCE, 5, 5, 1, 50, 1.0f},
      {AL_LINEAR_DISTANCE, 100, 1000, 1, 550, 0.5f},
      {AL_LINEAR_DISTANCE_CLAMPED, 100, 1000, 1, 550, 0.5f},
      {AL_LINEAR_DISTANCE_CLAMPED, 100, 1000, 1, 50, 1.0f},
      {AL_LINEAR_DISTANCE_CLAMPED, 100, 1000, 1, 2000, 0.0f},
      {AL_EXPONENT_DISTANCE, 1, inf, 2, 2, 0.25f},
      {AL_EXPONENT_DISTANCE_CLAMPED, 1, 2, 1, 8, 0.5f},
      {AL_INVERSE_DISTANCE_FADE, 1, 10, 1, 10, 0.0f},
      {AL_INVERSE_DISTANCE_FADE, 1, 10, 1, 1, 1.0f},
      {AL_INVERSE_DISTANCE_FADE, 1, 10, 1, 4, static_cast<float>(0.25 * std::pow(6.0 / 9.0, 0.4))},
      {AL_EXPONENT_DISTANCE_FADE, 1, 10, 1, 10, 0.0f},
      {AL_EXPONENT_DISTANCE_FADE, 1, 10, 2, 2, static_cast<float>(0.25 * std::pow(8.0 / 9.0, 0.2))},
      {AL_NONE, 1, 10, 1, 100, 1.0f},
      {0x1234, 1, 10, 1, 100, 1.0f},
  };
  // Worked rows: inverse at 2 gives 1 / (1 + (2 - 1)) = 0.5, and its clamped form treats 20 as 10,
  // giving 0.1. Linear at 550 gives 1 - 450 / 900 = 0.5. The fade models multiply by a power of (M
  // - D) / (M - R), so they reach 0 at the maximum. Degenerate ranges and unknown models leave the
  // gain at 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.model << std::dec << " D=" << c.distance);
    uint32_t id = PlainSource();
    qjalSourcei(id, AL_DISTANCE_MODEL, c.model);
    qjalSourcef(id, AL_REFERENCE_DISTANCE, c.r);
    qjalSourcef(id, AL_MAX_DISTANCE, c.m);
    qjalSourcef(id, AL_ROLLOFF_FACTOR, c.rolloff);
    qjalSource3f(id, AL_POSITION, 0, 0, -c.distance);
    EXPECT_NEAR(Params(id).gains[0], c.expected, 1e-6);
  }
}

TEST_F(SpatialTest, StraightAheadSplitsEquallyAndAtTheListenerSpreadsEverywhere) {
  uint32_t ahead = PlainSource();
  qjalSource3f(ahead, AL_POSITION, 0, 0, -1);
  SMixingParams p = Params(ahead);
  EXPECT_EQ(p.gains[0], 0.70710677f);
  EXPECT_EQ(p.gains[1], 0.70710677f);
  EXPECT_EQ(p.pitch, 1.0f);

  // With no position set the source sits on the listener and has no direction, so the gain of 0.5
  // is shared equally between both channels.
  uint32_t here = PlainSource();
  p = Params(here, 0.5f);
  EXPECT_FLOAT_EQ(p.gains[0], 0.5f / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(p.gains[1], 0.5f / std::sqrt(2.0f));

  uint32_t right = PlainSource();
  qjalSource3f(right, AL_POSITION, 3, 0, 0);
  // Distance 3 leaves a dry gain of 1/3, and a source fully to the right puts all of it in channel
  // 1.
  p = Params(right);
  EXPECT_NEAR(p.gains[0], 0.0f, 1e-7);
  EXPECT_NEAR(p.gains[1], 1.0f / 3, 1e-6);
}

TEST_F(SpatialTest, ListenerOrientationTurnsTheScene) {
  // Listener facing +x: a source at +x is straight ahead.
  const float orientation[6] = {1, 0, 0, 0, 1, 0};
  qjalListenerfv(AL_ORIENTATION, orientation);
  qjalListener3f(AL_POSITION, 10, 0, 0);
  // Not PlainSource: a listener-relative source would ignore the listener's position and
  // orientation. Here 11 - 10 leaves one unit along the facing direction.
  uint32_t id = 0;
  qjalGenSources(1, &id);
  qjalSource3f(id, AL_POSITION, 11, 0, 0);
  SMixingParams p = Params(id);
  EXPECT_EQ(p.gains[0], 0.70710677f);
  EXPECT_EQ(p.gains[1], 0.70710677f);
}

TEST_F(SpatialTest, LowFrequencySlotCarriesTheFullDryGain) {
  Reopen(AL_FORMAT_51CHN32);
  uint32_t id = PlainSource();
  qjalSource3f(id, AL_POSITION, 2, 0, 0);
  SMixingParams p = Params(id);
  // Pins slot 3 as the LFE channel, so the next check reads the right gain. The source is off to
  // the side, yet the slot gets the whole 1/2 from distance 2, without panning.
  EXPECT_EQ(device_->m_speakerToChannel[3], LFE);
  EXPECT_FLOAT_EQ(p.gains[3], 0.5f);
}

TEST_F(SpatialTest, ConeAndMinimumGainShapeTheDryGain) {
  Reopen(AL_FORMAT_MONO_FLOAT32);
  uint32_t id = PlainSource();
  qjalSource3f(id, AL_POSITION, 0, 0, -1);
  qjalSource3f(id, AL_DIRECTION, 0, 0, -1);  // facing away: 180 degrees
  qjalSourcef(id, AL_CONE_INNER_ANGLE, 90);
  qjalSourcef(id, AL_CONE_OUTER_ANGLE, 270);
  qjalSourcef(id, AL_CONE_OUTER_GAIN, 0.0f);
  // The 180 degrees are compared directly with the cone angles: (180 - 90) / (270 - 90) is halfway
  // from gain 1 to the outer gain 0.
  EXPECT_NEAR(Params(id).gains[0], 0.5f, 1e-6);
  qjalSourcef(id, AL_CONE_OUTER_ANGLE, 120);
  EXPECT_NEAR(Params(id).gains[0], 0.0f, 1e-6);
  // The minimum lifts the cone's 0 to 0.2. The listener gain is applied after that limit, so 0.5
  // brings the result down to 0.1, below the minimum.
  qjalSourcef(id, AL_MIN_GAIN, 0.2f);
  EXPECT_NEAR(Params(id).gains[0], 0.2f, 1e-6);
  qjalListenerf(AL_GAIN, 0.5f);
  EXPECT_NEAR(Params(id).gains[0], 0.1f, 1e-6);
}

TEST_F(SpatialTest, DopplerFollowsTheVelocitiesAndAZeroFactorGivesOne) {
  uint32_t id = PlainSource();
  qjalSource3f(id, AL_POSITION, 0, 0, -10);
  qjalSource3f(id, AL_VELOCITY, 0, 0, 34.33f);  // approaching at a tenth of the speed of sound
  EXPECT_NEAR(Params(id).pitch, 343.3f / (343.3f - 34.33f), 1e-5);
  qjalSourcef(id, AL_DOPPLER_FACTOR, 0.0f);
  qjalSourcef(id, AL_PITCH, 2.0f);
  EXPECT_EQ(Params(id).pitch, 1.0f) << "the ratio excludes the source's own pitch";
  qjalSourcei(id, AL_NO_SPATIALISATION, 1);
  // Without spatialisation distance still attenuates: 0.5 * 1/10 = 0.05, with no 0.707 pan factor.
  SMixingParams p = Params(id, 0.5f);
  EXPECT_EQ(p.pitch, 1.0f);
  EXPECT_EQ(p.gains[0], 0.05f);
  EXPECT_EQ(p.gains[2], 0.0f);
}

TEST_F(SpatialTest, PositionsThatAreNotFiniteNeverLeaveThePanningTable) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float positions[][3] = {{inf, 0, 1}, {inf, 0, -inf}, {nan, 0, 0}, {-inf, nan, inf}};
  for (const auto& p : positions) {
    uint32_t id = PlainSource();
    qjalSource3f(id, AL_POSITION, p[0], p[1], p[2]);
    Params(id);  // reads the table; out of range would be caught by the sanitizers
  }
  uint32_t id = PlainSource();
  qjalSourcef(id, AL_PITCH, inf);
  std::vector<float> data(64, 0.5f);
  qjalSourcei(id, AL_BUFFER, static_cast<int>(Buffer(data, AL_FORMAT_MONO_FLOAT32, 48000)));
  qjalSourcePlay(id);
  // At pitch 1 and equal rates, 32 of the 64 frames would be left and the source would still play,
  // so the stopped state comes from the pitch.
  device_->Render(32);  // a huge step ends the source instead of overflowing
  int state = 0;
  qjalGetSourcei(id, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_STOPPED);
}

}  // namespace
}  // namespace qjal_test
