// The reverb and the compressor heard through the mixer.
#include <cmath>

#include "EffectFixture.h"
#include "QJAL/src/CompressorEffect.h"
#include "QJAL/src/Reverb1Effect.h"

namespace qjal_test {
namespace {

using ReverbCompressorTest = EffectTest;

TEST_F(ReverbCompressorTest, ReverbSizeAndDampSetEveryComb) {
  // Parameters 1, 2 and 3 are size, damp and mix. Size 0 gives a comb feedback of 0.7 and size 1
  // gives 0.98. Damp 1 gives a Damp1 of 0.4, and Damp2 is what remains to 1.
  const int32_t fx = Make(QJAL_EFFECT_REVERB1, {0.0, 0.0, 1.0, 0.5});
  Reverb1Effect* reverb = Get<Reverb1Effect>(fx);
  // Two channels with eight combs each; the eight all-passes below are four for each channel, and
  // their feedback does not depend on the parameters.
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(reverb->GetComb(i).GetFeedback(), 0.7f);
    EXPECT_FLOAT_EQ(reverb->GetComb(i).GetDamp1(), 0.4f);
    EXPECT_FLOAT_EQ(reverb->GetComb(i).GetDamp2(), 0.6f);
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(reverb->GetAllPass(i).GetFeedback(), 0.5f);
  Set(fx, 1, 1.0);
  Set(fx, 2, 0.0);
  // A frame is rendered before the combs are read again, so changes that are picked up by a render
  // have arrived.
  Render(1);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(reverb->GetComb(i).GetFeedback(), 0.98f);
    EXPECT_EQ(reverb->GetComb(i).GetDamp1(), 0.0f);
  }
}

TEST_F(ReverbCompressorTest, ReverbMixZeroReturnsTheInputExactly) {
  Make(QJAL_EFFECT_REVERB1, {0.0, 0.9, 0.2, 0.0});
  // One frame more than is rendered, so the voice still has a next frame to read at the last one
  // and does not end early.
  std::vector<float> signal(2 * 3001);
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = std::sin(static_cast<float>(i) * 0.37f) * 0.8f;
  Feed(signal);
  std::vector<float> out = Render(3000);
  // Compared bit for bit: at mix 0 the dry signal must pass through with no rounding at all.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], signal[i]) << "sample " << i;
}

// With mix 1 and silence after a burst, the tail lasts, then decays.
TEST_F(ReverbCompressorTest, ReverbTailFollowsABurstAndDecays) {
  Reopen(AL_FORMAT_MONO_FLOAT32);
  Make(QJAL_EFFECT_REVERB1, {0.0, 0.5, 0.5, 1.0});
  // Four seconds of signal against three rendered, so the voice feeding the bus lasts through the
  // whole measurement.
  std::vector<float> signal(48000 * 4, 0.0f);
  // A burst of 480 samples is 10 ms, long over when the first energy window opens at 0.1 s.
  for (int i = 0; i < 480; ++i) signal[static_cast<size_t>(i)] = (i % 2 ? 0.8f : -0.8f);
  Feed(signal);
  std::vector<float> out = Render(48000 * 3, 4800);
  auto energy = [&](int from, int to) {
    double sum = 0.0;
    for (int i = from; i < to; ++i)
      sum += static_cast<double>(out[static_cast<size_t>(i)]) * out[static_cast<size_t>(i)];
    return sum;
  };
  EXPECT_GT(energy(4800, 9600), 1e-6) << "a tail after the burst";
  // The late window, 2 s to 3 s, is ten times as long as the early one and must still hold less
  // than a thousandth of its energy.
  EXPECT_LT(energy(96000, 144000), energy(4800, 9600) * 1e-3) << "that decays";
}

TEST_F(ReverbCompressorTest, ReverbBanksFollowTheDeviceChannels) {
  const int32_t fx = Make(QJAL_EFFECT_REVERB1, {0.0, 0.5, 0.5, 1.0});
  Reverb1Effect* reverb = Get<Reverb1Effect>(fx);
  ASSERT_EQ(reverb->GetChannelCount(), 2);
  // Combs 0 to 7 belong to the left channel and 8 to 15 to the right. The right ones are 23
  // samples longer, while the right all-passes take their lengths from a table of their own.
  for (int j = 0; j < Reverb1Effect::COMBS; ++j) {
    EXPECT_EQ(reverb->GetComb(j).GetSize(), Reverb1Effect::LPFCF_EVENS[j]);
    EXPECT_EQ(reverb->GetComb(8 + j).GetSize(), Reverb1Effect::LPFCF_EVENS[j] + 23);
  }
  for (int j = 0; j < Reverb1Effect::ALLPASSES; ++j) {
    EXPECT_EQ(reverb->GetAllPass(j).GetSize(), Reverb1Effect::APF_EVENS[j]);
    EXPECT_EQ(reverb->GetAllPass(4 + j).GetSize(), Reverb1Effect::APF_ODDS[j]);
  }
  // Puts sound into both banks, so that whether a tail survives the device changes below can be
  // told.
  FeedLevel(0.5f, 20000);
  Render(4000);

  // Going to one channel empties the second bank; going back to two builds it again at 1116 + 23 =
  // 1139 samples, with nothing of its old tail.
  mixer_->DeviceUpdated({44100, 1});
  EXPECT_EQ(reverb->GetChannelCount(), 1);
  EXPECT_TRUE(reverb->GetComb(8).IsEmpty());
  EXPECT_EQ(reverb->GetComb(0).GetSize(), 1116) << "the same lengths at 44100 Hz";
  mixer_->DeviceUpdated({48000, 2});
  EXPECT_EQ(reverb->GetComb(8).GetSize(), 1139);

  // Channel 0 kept its tail, channel 1 starts silent: with the input gone,
  // only the left channel still rings.
  float block[2 * 256] = {};
  // Called directly on a silent block, so whatever comes out was stored in the banks.
  reverb->Process(block, 2, 256);
  double left = 0.0, right = 0.0;
  for (int f = 0; f < 256; ++f) {
    left += std::fabs(block[2 * f]);
    right += std::fabs(block[2 * f + 1]);
  }
  EXPECT_GT(left, 0.0);
  EXPECT_EQ(right, 0.0);

  mixer_->DeviceUpdated({48000, 0});
  EXPECT_EQ(reverb->GetChannelCount(), 0);
  float frame[2] = {0.25f, -0.25f};
  reverb->Process(frame, 2, 1);
  EXPECT_EQ(frame[0], 0.25f) << "no banks: unchanged";
}

// A render wider than the reverb's banks (an effect out of the map misses
// device updates) must not read or write past the buffer it was given.
TEST_F(ReverbCompressorTest, ReverbStaysInsideANarrowerBuffer) {
  const double params[4] = {0.0, 0.5, 0.5, 1.0};
  // Built for eight channels and then given one, without a DeviceUpdated in between. Process has
  // to go by the channel count it is passed.
  auto reverb = AudioEffect::Create(QJAL_EFFECT_REVERB1, params, {48000, 8});
  std::vector<float> mono(64, 0.5f);
  reverb->Process(mono.data(), 1, 64);
  // There is no value to compare. A stray access would show as a crash or under a memory checker.
  SUCCEED();
}

TEST_F(ReverbCompressorTest, CompressorSettlesAtTheRatioOfTheLevelAboveThreshold) {
  // Parameters 2 to 5 are threshold, ratio, attack and release; 1 and 6 are gains. Level 1.0 is 20
  // dB above the threshold of 0.1. At ratio 4 only 5 dB of that remain, so the gain is -15 dB, or
  // 0.178.
  const int32_t fx = Make(QJAL_EFFECT_COMPRESSOR, {0.0, 1.0, 0.1, 4.0, 0.05, 0.25, 1.0});
  FeedLevel(1.0f, 60000);
  // One second is 20 attack time constants, which leaves the envelope about 4e-8 dB short of 20,
  // well within the tolerance.
  std::vector<float> out = Render(48000, 4800);
  EXPECT_NEAR(Get<CompressorEffect>(fx)->GetEnvelopeState(), 20.0, 1e-6);
  EXPECT_NEAR(At(out, 47999, 0, 2), std::pow(10.0, -15.0 / 20.0), 1e-6);
  EXPECT_NEAR(At(out, 47999, 0, 2), 0.178, 0.001);
}

// One bad sample is heard as one bad frame: the detector goes on as if the
// frame were silent, and the bus settles where it would without it.
TEST_F(ReverbCompressorTest, CompressorRecoversFromANonFiniteFirstFrame) {
  for (const float bad : {INFINITY, -INFINITY, NAN}) {
    SCOPED_TRACE(bad);
    Reopen(AL_FORMAT_STEREO_FLOAT32);
    const int32_t fx = Make(QJAL_EFFECT_COMPRESSOR, {0.0, 1.0, 0.1, 4.0, 0.05, 0.25, 1.0});
    std::vector<float> signal(2 * 60000, 1.0f);
    signal[0] = signal[1] = bad;
    Feed(signal);
    std::vector<float> out = Render(48000, 4800);
    // The envelope is computed from its own previous value, so a NaN or infinity let in once would
    // stay and this would not settle at 20.
    EXPECT_NEAR(Get<CompressorEffect>(fx)->GetEnvelopeState(), 20.0, 1e-6);
    EXPECT_NEAR(At(out, 47999, 0, 2), std::pow(10.0, -15.0 / 20.0), 1e-6);
    EXPECT_NEAR(At(out, 47999, 1, 2), std::pow(10.0, -15.0 / 20.0), 1e-6);
  }
}

TEST_F(ReverbCompressorTest, CompressorWithRatioOneOnlyAppliesItsGains) {
  // The signal is far above the threshold of 0.01, but ratio 1 takes nothing off the excess. What
  // is left is the product of the two gains, 2.0 * 0.25 = 0.5.
  Make(QJAL_EFFECT_COMPRESSOR, {0.0, 2.0, 0.01, 1.0, 0.001, 0.01, 0.25});
  std::vector<float> signal(2 * 2001);
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = std::sin(static_cast<float>(i) * 0.11f) * 0.9f;
  Feed(signal);
  std::vector<float> out = Render(2000);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], signal[i] * 0.5f) << "sample " << i;
}

TEST_F(ReverbCompressorTest, CompressorClampsItsDetectorSettings) {
  // Four settings lie outside their ranges: threshold 0 is raised to 0.001, ratio 0.5 to 1, attack
  // 0.0001 to 0.001, and release 5 is lowered to 1.
  const int32_t fx = Make(QJAL_EFFECT_COMPRESSOR, {0.0, 1.0, 0.0, 0.5, 0.0001, 5.0, 1.0});
  CompressorEffect* compressor = Get<CompressorEffect>(fx);
  EXPECT_EQ(compressor->GetThreshold(), 0.001);
  EXPECT_EQ(compressor->GetRatio(), 1.0);
  EXPECT_EQ(compressor->GetAttack(), 0.001);
  EXPECT_EQ(compressor->GetRelease(), 1.0);
  Set(fx, 4, 1.0);
  // NaN fails every ordered comparison, so a clamp needs care to catch it; here it has to come out
  // as 0.01.
  Set(fx, 5, NAN);
  EXPECT_EQ(compressor->GetAttack(), 0.1);
  EXPECT_EQ(compressor->GetRelease(), 0.01);
}

// The detector follows the device's rate: the same attack takes the same
// time at 24000 Hz as at 48000 Hz.
TEST_F(ReverbCompressorTest, CompressorDetectorTakesANewRate) {
  Envelope envelope(48000, 0.05);
  const double at48 = envelope.GetCoeff();
  AttRelEnvelope detector(48000, 0.05, 0.25);
  detector.SetFs(24000);
  EXPECT_EQ(detector.GetAttack().GetCoeff(), at48) << "SetFs alone recomputes nothing";
  detector.Refresh();
  EXPECT_NEAR(detector.GetAttack().GetCoeff(), std::exp(-1.0 / (24000 * 0.05)), 1e-15);
  const double params[7] = {0.0, 1.0, 0.1, 4.0, 0.05, 0.25, 1.0};
  // Created with rate 0, so the detector can only get a usable rate from the DeviceUpdated call
  // that follows.
  auto compressor = AudioEffect::Create(QJAL_EFFECT_COMPRESSOR, params, {0, 2});
  compressor->DeviceUpdated({24000, 2});
  std::vector<float> block(2 * 1200, 1.0f);
  compressor->Process(block.data(), 2, 1200);  // one attack time constant at 24 kHz
  // After one time constant the envelope has covered 1 - 1/e of the 20 dB, about 12.64.
  // Coefficients for 48000 Hz would have reached only about 7.87.
  EXPECT_NEAR(static_cast<CompressorEffect*>(compressor.get())->GetEnvelopeState(),
              20.0 * (1.0 - std::exp(-1.0)), 0.05);
}

}  // namespace
}  // namespace qjal_test
