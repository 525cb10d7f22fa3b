// Bitcrusher, delay and tremolo heard through the mixer.
#include <cmath>

#include "EffectFixture.h"
#include "QJAL/src/DelayEffect.h"
#include "QJAL/src/TremoloEffect.h"

namespace qjal_test {
namespace {

using SimpleEffectsTest = EffectTest;

TEST_F(SimpleEffectsTest, BitcrusherQuantisesLikeSignedIntegersAndHoldsForFactorFrames) {
  Make(QJAL_EFFECT_BITCRUSHER, {0.0, 1.0, 1.0, 2.0, 1.0});
  Feed({0.3f, -0.3f, 0.9f, -0.9f, 0.0f, 0.0f});
  std::vector<float> out = Render(2);
  EXPECT_EQ(out[0], 0.0f) << "round(0.3 x 1) / 1";
  EXPECT_EQ(out[1], -0.5f) << "round(-0.3 x 2) / 2";
  EXPECT_EQ(out[2], 1.0f);
  EXPECT_EQ(out[3], -1.0f);
}

TEST_F(SimpleEffectsTest, BitcrusherHoldsEachCrushedValueFactorFrames) {
  Reopen(AL_FORMAT_MONO_FLOAT32);
  const int32_t fx = Make(QJAL_EFFECT_BITCRUSHER, {0.0, 1.0, 4.0, 16.0, 1.0});
  std::vector<float> ramp(64);
  for (int i = 0; i < 64; ++i) ramp[static_cast<size_t>(i)] = i / 64.0f;
  Feed(ramp);
  std::vector<float> out = Render(12);
  for (int f = 0; f < 12; ++f)
    EXPECT_NEAR(out[static_cast<size_t>(f)], (f / 4 * 4) / 64.0, 1e-4) << "frame " << f;

  Set(fx, 0, 1.0);
  out = Render(4);
  for (int f = 0; f < 4; ++f)
    EXPECT_EQ(out[static_cast<size_t>(f)], ramp[static_cast<size_t>(12 + f)]) << "bypassed";
}

TEST_F(SimpleEffectsTest, DelayOfZeroOutputsEachSampleOneFrameLate) {
  Make(QJAL_EFFECT_DELAY, {0.0, 0.0, 0.0, 1.0});
  Feed({0.5f, -0.5f, 0.25f, 0.75f, -1.0f, 1.0f, 0.0f, 0.0f});
  std::vector<float> out = Render(3);
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.5f, -0.5f, 0.25f, 0.75f}));
}

// The line holds 5 s plus one frame: the longest delay reads the sample
// about to be overwritten, 240000 frames before the last one written.
TEST_F(SimpleEffectsTest, FiveSecondsReadTheOldestSampleOfTheLine) {
  Reopen(AL_FORMAT_MONO_FLOAT32);
  const int32_t fx = Make(QJAL_EFFECT_DELAY, {0.0, 5.0, 0.0, 1.0});
  EXPECT_EQ(Get<DelayEffect>(fx)->GetLine().GetNumFrames(), 240001);
  std::vector<float> signal(240010, 0.0f);
  signal[0] = 1.0f;
  signal[1] = 0.5f;
  Feed(signal);
  std::vector<float> out = Render(240004, 4800);
  EXPECT_EQ(out[240000], 0.0f);
  EXPECT_EQ(out[240001], 1.0f);
  EXPECT_EQ(out[240002], 0.5f);
}

TEST_F(SimpleEffectsTest, ADeviceUpdateSilencesTheDelayLine) {
  Reopen(AL_FORMAT_MONO_FLOAT32);
  const int32_t fx = Make(QJAL_EFFECT_DELAY, {0.0, 0.01, 0.9, 1.0});
  FeedLevel(0.5f, 2000);
  Render(1000);
  mixer_->DeviceUpdated({48000, 1});
  EXPECT_EQ(Get<DelayEffect>(fx)->GetLine().GetNumFrames(), 240001);
  std::vector<float> out = Render(480);
  for (int f = 0; f < 480; ++f) ASSERT_EQ(out[static_cast<size_t>(f)], 0.0f) << "frame " << f;
  // No device: the line keeps one frame and still delays by one.
  mixer_->DeviceUpdated({0, 0});
  EXPECT_EQ(Get<DelayEffect>(fx)->GetLine().GetNumFrames(), 1);
  EXPECT_EQ(Get<DelayEffect>(fx)->GetLine().GetNumChannels(), 1);
  // The write position (1480 frames on) starts again inside the shorter line.
  EXPECT_EQ(Get<DelayEffect>(fx)->GetLine().GetWritePosition(0), 0);
  out = Render(64);
  // A one-frame loop at feedback 0.9 over a level of 0.5, from silence.
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_NEAR(out[63], 5.0 * (1.0 - std::pow(0.9, 63)), 1e-4);
}

// An effect freed from the map but left in a slot misses device updates, so
// its line can be narrower than the buffer: the extra channels pass.
TEST_F(SimpleEffectsTest, DelayLeavesChannelsItsLineHasNoRoomFor) {
  const double params[4] = {0.0, 0.0, 0.0, 1.0};
  auto delay = AudioEffect::Create(QJAL_EFFECT_DELAY, params, {48000, 1});
  std::vector<float> block = {0.5f, 0.25f, -0.5f, -0.25f};
  delay->Process(block.data(), 2, 2);
  EXPECT_EQ(block, (std::vector<float>{0.0f, 0.25f, 0.5f, -0.25f}));
}

// 10 Hz at 48 kHz is 4800 frames a cycle: with the square shape and offset
// 0.5 the left channel sits low for the first half and the right for the
// second.
TEST_F(SimpleEffectsTest, TremoloOffsetHalfGatesStereoChannelsAlternately) {
  Make(QJAL_EFFECT_TREMOLO, {0.0, 10.0, 0.75, 0.5, 3.0});
  FeedLevel(1.0f, 10000);
  std::vector<float> out = Render(9600);
  for (int f : {100, 1200, 2300, 4900, 7000}) {
    SCOPED_TRACE(f);
    EXPECT_FLOAT_EQ(At(out, f, 0, 2), 0.25f);
    EXPECT_FLOAT_EQ(At(out, f, 1, 2), 1.0f);
  }
  for (int f : {2500, 3600, 4700, 7400}) {
    SCOPED_TRACE(f);
    EXPECT_FLOAT_EQ(At(out, f, 0, 2), 1.0f);
    EXPECT_FLOAT_EQ(At(out, f, 1, 2), 0.25f);
  }
}

TEST_F(SimpleEffectsTest, TremoloRateZeroHoldsAndIntensityZeroIsTheIdentity) {
  const int32_t fx = Make(QJAL_EFFECT_TREMOLO, {0.0, 0.0, 1.0, 0.25, 2.0});
  FeedLevel(0.5f, 4000);
  std::vector<float> out = Render(1000);
  EXPECT_EQ(Get<TremoloEffect>(fx)->GetOscillator(0).GetPhase(), 0.0);
  EXPECT_EQ(Get<TremoloEffect>(fx)->GetOscillator(1).GetPhase(), 0.25);
  EXPECT_FLOAT_EQ(At(out, 999, 0, 2), 0.0f) << "the sine starts at its minimum";
  EXPECT_FLOAT_EQ(At(out, 999, 1, 2), 0.25f) << "a quarter cycle on: the middle";

  Set(fx, 2, 0.0);
  Set(fx, 1, 7.0);
  Render(2000);
  out = Render(100);
  for (float sample : out) ASSERT_EQ(sample, 0.5f);
}

TEST_F(SimpleEffectsTest, TremoloShapeIsTruncatedAndClamped) {
  const int32_t fx = Make(QJAL_EFFECT_TREMOLO, {0.0, 1.0, 1.0, 0.0, 0.0});
  const struct {
    double value;
    int shape;
  } cases[] = {{7.0, 4}, {-1.0, 0}, {2.9, 2}, {NAN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Set(fx, 4, c.value);
    EXPECT_EQ(Get<TremoloEffect>(fx)->GetShape(), c.shape);
    Render(1);
    EXPECT_EQ(Get<TremoloEffect>(fx)->GetOscillator(3).GetShape(), c.shape);
  }
}

TEST_F(SimpleEffectsTest, NoDeviceRateHoldsOscillatorsStill) {
  auto tremolo = AudioEffect::Create(QJAL_EFFECT_TREMOLO, std::vector<double>{0, 5, 1, 0, 0}.data(), {0, 2});
  float block[2 * 64] = {};
  tremolo->Process(block, 2, 64);
  EXPECT_EQ(static_cast<TremoloEffect*>(tremolo.get())->GetOscillator(0).GetPhase(), 0.0);
}

}  // namespace
}  // namespace qjal_test
