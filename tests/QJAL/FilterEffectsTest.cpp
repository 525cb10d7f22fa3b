// The biquad filters and the EQ heard through the mixer.
#include <cmath>
#include <numbers>

#include "EffectFixture.h"
#include "QJAL/src/BiquadEffect.h"
#include "QJAL/src/EQEffect.h"
#include "QJAL/src/Error.h"

namespace qjal_test {
namespace {

// Sends sines and constant levels through filters on the main bus and judges them by the rendered
// peak, by single samples or by the parameters they stored. Each case reopens a mono float device,
// so no filter state carries over and one sample is one frame. Make takes the parameters in
// storage order, with the bypass switch at index 0, then frequency, Q and, where the type has one,
// gain. The bypass tests compare whole runs sample by sample, and the last test follows bands as
// they enter and leave an EQ.
constexpr int kRate = 48000;

// Frames are interleaved and each channel carries the same value: sample c of frame f sits at f *
// channels + c. The sine starts at phase 0.
std::vector<float> Sine(double hz, int frames, int channels, float level = 0.5f) {
  std::vector<float> out(static_cast<size_t>(frames * channels));
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c)
      out[static_cast<size_t>(f * channels + c)] =
          static_cast<float>(level * std::sin(2.0 * std::numbers::pi * hz * f / kRate));
  }
  return out;
}

// The start index lets a caller skip the frames in which a filter is still settling. An index at
// or past the end gives 0.
double Peak(const std::vector<float>& out, size_t from) {
  double peak = 0.0;
  for (size_t i = from; i < out.size(); ++i) peak = std::max(peak, std::fabs(static_cast<double>(out[i])));
  return peak;
}

class FilterEffectsTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    Reopen(AL_FORMAT_MONO_FLOAT32);
  }
};

TEST_F(FilterEffectsTest, FrequencyAndQAreClampedToTheRate) {
  // The limits at 48000 are 10 and 0.45 * 48000 = 21600 for the frequency, and 1 and 100 for Q.
  // NaN ends up at the lower limit of both.
  const struct {
    double cutoff, q;
    double storedCutoff, storedQ;
  } cases[] = {{100000.0, 0.5, 21600.0, 1.0},
               {1.0, 500.0, 10.0, 100.0},
               {NAN, NAN, 10.0, 1.0},
               {440.0, 2.0, 440.0, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cutoff);
    const int32_t fx = Make(QJAL_EFFECT_LPF2, {0.0, c.cutoff, c.q});
    EXPECT_EQ(Get<BiquadEffect>(fx)->GetFreq(), c.storedCutoff);
    EXPECT_EQ(Get<BiquadEffect>(fx)->GetQ(), c.storedQ);
  }
  // A slower device pulls a stored frequency below 0.45 of its rate.
  const int32_t fx = Make(QJAL_EFFECT_HISHELF, {0.0, 20000.0, 1.0, 2.0});
  // 0.45 * 22050 is 9922.5, so the stored 20000 has to come down.
  mixer_->DeviceUpdated({22050, 1});
  EXPECT_DOUBLE_EQ(Get<BiquadEffect>(fx)->GetFreq(), 0.45 * 22050);
  // No device: the frequency stands and the coefficients stay in use.
  const BiquadEffect::Coeffs before = Get<BiquadEffect>(fx)->GetCoeffs();
  // A rate of 0 would put the upper limit at 0, below the lower limit of 10, so it must be left
  // out of the clamping.
  mixer_->DeviceUpdated({0, 0});
  EXPECT_EQ(Get<BiquadEffect>(fx)->GetCoeffs().b0, before.b0);
  EXPECT_EQ(Get<BiquadEffect>(fx)->GetCoeffs().a1, before.a1);
}

TEST_F(FilterEffectsTest, LowAndHighPassSeparateFrequencies) {
  // The input peaks at 0.5, so a passed tone stays near 0.5. A second-order slope falls with the
  // square of the distance: 8000 against a cutoff of 1000 leaves about 0.5 / 64 = 0.008, and 100
  // against 1000 about 0.5 / 100 = 0.005.
  const struct {
    int32_t type;
    double hz;
    double low, high;
  } cases[] = {{QJAL_EFFECT_LPF2, 100.0, 0.45, 0.55},
               {QJAL_EFFECT_LPF2, 8000.0, 0.0, 0.01},
               {QJAL_EFFECT_HPF2, 8000.0, 0.45, 0.55},
               {QJAL_EFFECT_HPF2, 100.0, 0.0, 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 100000 + c.hz);
    Reopen(AL_FORMAT_MONO_FLOAT32);
    Make(c.type, {0.0, 1000.0, 1.0});
    // More frames are fed than rendered, so the end of the signal never enters the peak.
    Feed(Sine(c.hz, 9000, 1));
    const double peak = Peak(Render(8000), 4000);
    EXPECT_GE(peak, c.low);
    EXPECT_LE(peak, c.high);
  }
}

TEST_F(FilterEffectsTest, PeakAmplifiesItsCentreByTheGainAndUnitGainsPassUnchanged) {
  Make(QJAL_EFFECT_PEAKEQ, {0.0, 1000.0, 2.0, 4.0});
  // The level is 0.2 so that a gain of 4 gives 0.8 and stays below full scale. The long skip
  // before measuring gives the narrower filter time to settle.
  Feed(Sine(1000.0, 20000, 1, 0.2f));
  EXPECT_NEAR(Peak(Render(19000), 15000), 0.8, 0.002);

  for (int32_t type : {QJAL_EFFECT_PEAKEQ, QJAL_EFFECT_LOSHELF, QJAL_EFFECT_HISHELF}) {
    SCOPED_TRACE(type);
    Reopen(AL_FORMAT_MONO_FLOAT32);
    Make(type, {0.0, 700.0, 3.0, 1.0});
    std::vector<float> signal = Sine(333.0, 2001, 1);
    // A plain sine would test one frequency only; the sign flips spread energy over the spectrum,
    // so a response that is not flat shows up somewhere.
    for (size_t i = 0; i < signal.size(); i += 7) signal[i] = -signal[i];  // broadband
    Feed(signal);
    std::vector<float> out = Render(2000);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], signal[i], 1e-6) << "frame " << i;
  }
}

TEST_F(FilterEffectsTest, ShelvesScaleTheirSideOfTheSpectrum) {
  // With a gain of 0.5, the shelf's own side drops from 0.5 to 0.25 while the far side keeps 0.5.
  const struct {
    int32_t type;
    double hz;
    double level;
  } cases[] = {{QJAL_EFFECT_LOSHELF, 50.0, 0.25},
               {QJAL_EFFECT_LOSHELF, 15000.0, 0.5},
               {QJAL_EFFECT_HISHELF, 15000.0, 0.25},
               {QJAL_EFFECT_HISHELF, 50.0, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 100000 + c.hz);
    Reopen(AL_FORMAT_MONO_FLOAT32);
    Make(c.type, {0.0, 1000.0, 1.0, 0.5});
    Feed(Sine(c.hz, 30000, 1));
    EXPECT_NEAR(Peak(Render(29000, 4800), 10000), c.level, 0.01);
  }
}

// Runs a low-pass (alone, or as a band of an EQ) over a signal, bypassing
// the filter (or the EQ) for the middle 2048 frames when asked.
class BypassTest : public FilterEffectsTest {
 protected:
  // Renders three blocks of 2048 frames and returns them joined, so the middle block covers frames
  // 2048 to 4095. The switch is only changed between blocks. Input and settings are the same for
  // every run, which makes two runs comparable sample by sample.
  std::vector<float> Run(bool viaEQ, bool bypassMiddle, std::vector<float>* middle = nullptr) {
    Reopen(AL_FORMAT_MONO_FLOAT32);
    int32_t filter = -1;
    const double params[3] = {0.0, 500.0, 2.0};
    // Created directly and not through Make, because Make also places the effect on the bus and a
    // band of an EQ must not run there a second time.
    EXPECT_EQ(QJAL_EffectCreate(QJAL_EFFECT_LPF2, params, &filter), QJAL_OK);
    int32_t switched = filter;
    if (viaEQ) {
      switched = Make(QJAL_EFFECT_EQ, {0.0});
      // Band 3 leaves empty bands before and after it, which the EQ has to step over.
      EXPECT_EQ(QJAL_EQRegisterBand(switched, 3, filter), QJAL_OK);
    } else {
      EXPECT_EQ(QJAL_BusSetEffect(mixer_->GetMainBus()->GetHandle(), 0, filter), QJAL_OK);
    }
    input_ = Sine(440.0, 8000, 1);
    for (size_t i = 0; i < input_.size(); i += 5) input_[i] *= 0.5f;
    Feed(input_);
    std::vector<float> out = Render(2048);
    if (bypassMiddle) Set(switched, 0, 1.0);
    std::vector<float> mid = Render(2048);
    if (middle) *middle = mid;
    if (bypassMiddle) Set(switched, 0, 0.0);
    std::vector<float> tail = Render(2048);
    out.insert(out.end(), mid.begin(), mid.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  }
  std::vector<float> input_;
};

TEST_F(BypassTest, AFilterBackFromBypassContinuesAsIfNeverBypassed) {
  const std::vector<float> straight = Run(false, false);
  std::vector<float> middle;
  const std::vector<float> switched = Run(false, true, &middle);
  for (size_t i = 0; i < middle.size(); ++i) ASSERT_EQ(middle[i], input_[2048 + i]) << "bypassed frame " << i;
  // Frame 4096 is the first after the bypass. Equality holds only if the filter went on taking in
  // the signal; a frozen state would still hold the history up to frame 2047.
  for (size_t i = 4096; i < straight.size(); ++i) ASSERT_EQ(switched[i], straight[i]) << "frame " << i;
}

TEST_F(BypassTest, ABypassedEQOutputsItsInputWhileItsBandsKeepRunning) {
  const std::vector<float> straight = Run(true, false);
  std::vector<float> middle;
  const std::vector<float> switched = Run(true, true, &middle);
  for (size_t i = 0; i < middle.size(); ++i) ASSERT_EQ(middle[i], input_[2048 + i]) << "bypassed frame " << i;
  for (size_t i = 4096; i < straight.size(); ++i) ASSERT_EQ(switched[i], straight[i]) << "frame " << i;
  // Without this check the test would also pass if the band did nothing at all.
  EXPECT_NE(straight[100], input_[100]) << "the band filters";
}

TEST_F(FilterEffectsTest, EQRegisterBandReportsAndSkipsMissingBands) {
  const int32_t eq = Make(QJAL_EFFECT_EQ, {0.0});
  const int32_t gain = Make(QJAL_EFFECT_GAIN, {0.0, 0.5}, 7);
  // Make put the gain on the bus; it is taken off again so that it acts only as a band and is not
  // applied twice.
  ASSERT_EQ(QJAL_BusClearEffect(mixer_->GetMainBus()->GetHandle(), 7), QJAL_OK);
  const int32_t other = Make(QJAL_EFFECT_GAIN, {0.0, 0.25}, 6);
  ASSERT_EQ(QJAL_BusClearEffect(mixer_->GetMainBus()->GetHandle(), 6), QJAL_OK);

  EXPECT_EQ(QJAL_EQRegisterBand(eq, 0, gain), QJAL_OK);
  EXPECT_EQ(QJAL_EQRegisterBand(eq, 1, other), QJAL_OK);
  FeedLevel(1.0f, 4000);
  // The bands run one after the other: 1.0 * 0.5 * 0.25 = 0.125.
  EXPECT_FLOAT_EQ(Render(64).back(), 0.125f);

  EXPECT_EQ(QJAL_EQRegisterBand(999999, 0, gain), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Handle did not map to an existing audio effect\n");
  EXPECT_EQ(QJAL_EQRegisterBand(gain, 0, other), QJAL_OK) << "not an EQ: nothing changes";
  EXPECT_EQ(QJAL_EQRegisterBand(eq, 8, other), QJAL_OK) << "no band 8: nothing changes";
  EXPECT_EQ(QJAL_EQRegisterBand(eq, 2, eq), QJAL_OK) << "an EQ never becomes its own band";
  EXPECT_EQ(Get<EQEffect>(eq)->GetBand(2), nullptr);
  // The level is unchanged after the three calls that returned QJAL_OK, so none of them altered a
  // band in use.
  EXPECT_FLOAT_EQ(Render(64).back(), 0.125f);

  EXPECT_EQ(QJAL_EQRegisterBand(eq, 1, 999999), QJAL_OK);
  EXPECT_EQ(Get<EQEffect>(eq)->GetBand(1), nullptr) << "a handle that names nothing empties the band";
  EXPECT_FLOAT_EQ(Render(64).back(), 0.5f);

  EXPECT_EQ(QJAL_EffectFree(gain), QJAL_OK);
  EXPECT_EQ(Get<EQEffect>(eq)->GetBand(0), nullptr);
  EXPECT_FLOAT_EQ(Render(64).back(), 1.0f) << "a freed band is skipped";

  // The global is emptied to stand for a library without a mixer and put back at once, since the
  // fixture still works with it.
  g_pAudioMixer = nullptr;
  EXPECT_EQ(QJAL_EQRegisterBand(eq, 0, other), QJAL_ERR_NOT_INITIALISED);
  g_pAudioMixer = mixer_;
}

}  // namespace
}  // namespace qjal_test
