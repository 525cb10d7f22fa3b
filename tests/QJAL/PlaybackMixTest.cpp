// What a play request sounds like: plain, positioned and emitter voices
// rendered on the offline device against a double-precision reference of
// the combined gain, pitch and falloff.
#include <cmath>

#include "LibraryFixture.h"
#include "QJAL/src/EmitterApi.h"

namespace qjal_test {
namespace {

// Each test plays one 100 Hz sine asset on the offline device and compares 1024 rendered mono
// frames with a reference computed here in double precision. SetUp builds the samples and
// registers the asset before it starts the library. A test then sets gains, pitches and falloff,
// sends a play request, and passes the combined gain and pitch it expects to ExpectMix, which
// scales Reference by them.
constexpr int kRate = 48000;
constexpr int kFrames = 4800;

class PlaybackMixTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    for (int i = 0; i < kFrames; ++i)
      pcm_.push_back(static_cast<int16_t>(std::lround(20000.0 * std::sin(2 * M_PI * 100.0 * i / kRate))));
    // The duration is 4800 / 48000 = 0.1 s, worked out in double so it does not become an integer
    // division.
    sine_ = AddAsset("snd_sine", WavWriter::Mono16(pcm_, kRate), static_cast<double>(kFrames) / kRate);
    Start();
  }
  // The source read at `pitch` frames per output frame, linearly interpolated.
  double Reference(int frame, double pitch) const {
    const double at = frame * pitch;
    const size_t i = static_cast<size_t>(at);
    const double frac = at - static_cast<double>(i);
    // Reads one sample past i, so frame * pitch must stay below 4799. The furthest read here is
    // 1023 * 1.5 = 1534.5.
    const double a = pcm_[i] / 32768.0, b = pcm_[i + 1] / 32768.0;
    return a + (b - a) * frac;
  }
  void ExpectMix(double gain, double pitch) {
    std::vector<float> out;
    for (int block = 0; block < 4; ++block) {
      // Copied out after each call, so the check does not depend on what the next Render does with
      // the returned block.
      const float* rendered = Render(256);
      out.insert(out.end(), rendered, rendered + 256);
    }
    for (int f = 0; f < static_cast<int>(out.size()); ++f)
      ASSERT_NEAR(out[static_cast<size_t>(f)], gain * Reference(f, pitch), 1e-4) << "frame " << f;
  }
  std::vector<int16_t> pcm_;
  int32_t sine_ = -1;
};

TEST_F(PlaybackMixTest, APlainVoiceCombinesVoiceAndAssetGainAndPitch) {
  ASSERT_EQ(QJAL_AudioSetGain(sine_, 0, 0.5f), QJAL_OK);
  ASSERT_EQ(QJAL_AudioSetPitch(sine_, 0.75f), QJAL_OK);
  QJAL_PlaybackProperties request = Request(sine_);
  request.gain = 0.8;
  request.pitch = 2.0;
  ASSERT_NE(Play(request), -1);
  // Gains and pitches multiply: 0.8 * 0.5 = 0.4 and 0.75 * 2.0 = 1.5.
  ExpectMix(0.8 * 0.5, 0.75 * 2.0);
}

TEST_F(PlaybackMixTest, APositionedVoiceFallsOffByTheSelectedModel) {
  ASSERT_EQ(QJAL_EngineSetFalloffModel(QJAL_FALLOFF_LINEAR_DISTANCE_CLAMPED), QJAL_OK);
  QJAL_PlaybackProperties request = Request(sine_);
  request.type = QJAL_PLAY_AT_POSITION;
  request.x = 300.0f;
  request.falloff_ref = 100.0f;
  request.falloff_max = 1000.0f;
  request.falloff_fac = 1.0f;
  request.gain = 0.9;
  request.pitch = 0.5;
  ASSERT_NE(Play(request), -1);
  // Distance 300 lies 200 into the 900 wide range, so the falloff is 1 - 200 / 900 = 0.778 and the
  // whole gain 0.7.
  ExpectMix(0.9 * (1.0 - (300.0 - 100.0) / (1000.0 - 100.0)), 0.5);
}

TEST_F(PlaybackMixTest, AnEmitterVoiceTakesTheEmittersGainPitchAndFalloff) {
  ASSERT_EQ(QJAL_EngineSetFalloffModel(QJAL_FALLOFF_INVERSE_DISTANCE_CLAMPED), QJAL_OK);
  int32_t emitter = -1;
  ASSERT_EQ(QJAL_EmitterCreate(&emitter), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetFalloff(emitter, 100, 1000, 1), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetPosition(emitter, 0, 0, 400), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetGain(emitter, 0.5), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetPitch(emitter, 1.5), QJAL_OK);
  ASSERT_EQ(QJAL_AudioSetGain(sine_, 0, 0.5f), QJAL_OK);
  QJAL_PlaybackProperties request = Request(sine_);
  request.type = QJAL_PLAY_ON_EMITTER;
  request.emitter = emitter;
  ASSERT_NE(Play(request), -1);
  // Inverse falloff at distance 400 is 100 / 400 = 0.25, times the two gains of 0.5 gives 0.0625.
  ExpectMix(0.5 * 0.5 * 100.0 / (100.0 + (400.0 - 100.0)), 1.5);
}

}  // namespace
}  // namespace qjal_test
