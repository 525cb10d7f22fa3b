// Voice mixing through the offline device: resampled output against a
// double-precision reference, gain ramps, start delay, fades and formats.
#include <cmath>
#include <vector>

#include "MixFixture.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/Formats.h"

namespace qjal_test {
namespace {

// Most tests here play a source through the offline device and compare rendered samples with
// values worked out by hand or in double precision. Constant input is the main tool: the output
// then equals the input times the gain in force at that frame, so a ramp, a late start or a
// skipped frame shows up directly. A source straight ahead reaches both stereo channels at
// cos(pi/4), about 0.7071, which is the factor behind many of the expected numbers. Where the
// exact output bytes or an untouched buffer matter, a test calls aluMixData itself on its own
// array.
std::vector<int16_t> Sine(int frames, double hz, double rate, double amplitude) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    pcm[static_cast<size_t>(i)] =
        static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * hz * i / rate)));
  return pcm;
}

TEST_F(MixTest, SineAt44100RendersAsTheLinearReferenceAt48000) {
  std::vector<int16_t> pcm = Sine(44100, 440.0, 44100.0, 0.5);
  uint32_t id = AheadSource(Buffer(pcm, AL_FORMAT_MONO16, 44100));
  qjalSourcePlay(id);

  // Reference: 14-bit fixed-point positions, linear interpolation in double,
  // the straight-ahead stereo gain cos(pi/4).
  const int64_t step = 44100LL * 16384 / 48000;  // 15052
  const double gain = std::cos(M_PI / 4);
  // The position runs on across blocks, so a mixer that lost the fraction at a block boundary
  // would drift away from the reference.
  int64_t position = 0;  // in 1/16384 frames
  for (int block = 0; block < 6; ++block) {
    device_->Render(512);
    for (int k = 0; k < 512; ++k, position += step) {
      // The high bits pick the frame and the low 14 bits the fraction. After two steps the
      // position is 30104, which gives index 1 and t = 13720 / 16384, about 0.837.
      const int64_t index = position >> 14;
      const double t = static_cast<double>(position & 16383) / 16384.0;
      const double a = pcm[static_cast<size_t>(index)] / 32768.0;
      const double b = pcm[static_cast<size_t>(index + 1)] / 32768.0;
      const double expected = (a + (b - a) * t) * gain;
      ASSERT_NEAR(Out(k, 0), expected, 1e-4) << "block " << block << " frame " << k;
      ASSERT_NEAR(Out(k, 1), expected, 1e-4) << "block " << block << " frame " << k;
    }
  }
  // 3072 frames at 15052 each come to 46239744, and shifting by 14 leaves source frame 2822.
  EXPECT_EQ(Source(id)->playPosition, static_cast<uint32_t>(position >> 14));
}

std::vector<float> Constant(int frames, float value) {
  return std::vector<float>(static_cast<size_t>(frames), value);
}

TEST_F(MixTest, FirstMixIsConstantAndAGainChangeRampsAcrossOneRender) {
  std::vector<float> dc = Constant(48000, 0.5f);
  uint32_t id = AheadSource(Buffer(dc, AL_FORMAT_MONO_FLOAT32, 48000));
  qjalSourcePlay(id);
  device_->Render(256);
  const float start = Out(0, 0);
  EXPECT_FLOAT_EQ(start, 0.5f * 0.70710677f);
  // Exact equality proves that the first mix starts at its target gain instead of ramping up from
  // silence.
  for (int k = 0; k < 256; ++k) ASSERT_EQ(Out(k, 0), start) << k;

  qjalSourcef(id, AL_GAIN, 0.25f);
  device_->Render(256);
  // The gain falls from 0.3536 to 0.0884 over 256 frames, so each step is about -0.00104.
  const float delta = Out(1, 0) - Out(0, 0);
  EXPECT_LT(delta, 0.0f);
  EXPECT_FLOAT_EQ(Out(0, 0), start) << "the ramp starts where the last render ended";
  for (int k = 1; k < 256; ++k) ASSERT_NEAR(Out(k, 0) - Out(k - 1, 0), delta, 1e-6) << k;
  // Frame 0 still has the old gain, so frame 255 has taken 255 of the 256 steps and is one delta
  // short.
  EXPECT_NEAR(Out(255, 0) + delta, start * 0.25f, 1e-6) << "and would reach the target on the next frame";

  device_->Render(256);
  for (int k = 0; k < 256; ++k) ASSERT_FLOAT_EQ(Out(k, 0), start * 0.25f) << k;
}

TEST_F(MixTest, FadeRampsToSilenceInOneRenderThenEnds) {
  std::vector<float> dc = Constant(48000, 1.0f);
  uint32_t id = AheadSource(Buffer(dc, AL_FORMAT_MONO_FLOAT32, 48000));
  qjalSourcePlay(id);
  device_->Render(128);
  // Starting at 9 shows that the call really wrote the 0: the fade is pending and the source has
  // not stopped yet.
  uint8_t stoppedNow = 9;
  qjalSourceFade(id, &stoppedNow);
  EXPECT_EQ(stoppedNow, 0);
  device_->Render(128);
  EXPECT_GT(Out(0, 0), Out(127, 0));
  // After 127 of 128 steps, 1/128 of the starting level is left, about 0.0055.
  EXPECT_NEAR(Out(127, 0), 0.70710677f / 128, 1e-6);
  int state = 0;
  qjalGetSourcei(id, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(MixTest, SourceStartedBetweenRendersMixesFromItsStartFrame) {
  std::vector<float> dc = Constant(48000, 1.0f);
  uint32_t id = AheadSource(Buffer(dc, AL_FORMAT_MONO_FLOAT32, 48000));
  device_->Render(512);                  // the latest render finished at s_now
  g_audioTimestamp = s_now + 5'000'000;  // the tick that started it, 5 ms later
  qjalSourcePlay(id);
  device_->Render(512);
  // 5 ms at 48 kHz is 240 frames of silence, which leaves 512 - 240 = 272 frames to play in this
  // block.
  for (int k = 0; k < 240; ++k) ASSERT_EQ(Out(k, 0), 0.0f) << k;
  EXPECT_GT(Out(240, 0), 0.0f);
  EXPECT_EQ(Source(id)->playPosition, 272u) << "it advanced by the frames it actually played";
}

TEST_F(MixTest, ADeviceMadeAfterAChangeSkipsTheFramesThatFellDue) {
  std::vector<float> dc = Constant(48000, 1.0f);
  uint32_t id = AheadSource(Buffer(dc, AL_FORMAT_MONO_FLOAT32, 48000));
  qjalSourcePlay(id);
  device_->Render(480);  // playing; the latest mix finished at s_now
  ASSERT_EQ(Source(id)->playPosition, 480u);
  // The replacement device's first render comes 30 ms later: 1440 frames
  // were due, 480 of them are this render's, 960 are skipped.
  device_->m_needsResync = 1;
  // The carried fraction is static and outlives a device, so it is cleared to make 30 ms come to
  // exactly 1440 frames.
  DeviceListener::s_frameFrac = 0.0;
  s_now += 30'000'000;
  device_->Render(480);
  EXPECT_EQ(Source(id)->playPosition, 480u + 960u + 480u);
  EXPECT_EQ(device_->m_needsResync, 0);
}

TEST_F(MixTest, SixteenBitOutputClampsAtFullScale) {
  Reopen(AL_FORMAT_STEREO16);
  // A second device stands in for the fixture's own so that the mix can be written straight into
  // small local arrays.
  ALCdevice_struct device;
  device.m_format = AL_FORMAT_MONO16;
  device.initPanning();
  qjalcSetContextsDevice(context_, &device);
  // Scaled by 32768, 1.0 would be 32768 and has to clamp to 32767, while -1.0 fits exactly and 0.5
  // gives 16384.
  std::vector<float> samples = {1.0f, -1.0f, 0.5f, -0.00003f};
  uint32_t id = StaticSource(Buffer(samples, AL_FORMAT_MONO_FLOAT32, 48000));
  qjalSourcei(id, AL_NO_SPATIALISATION, 1);
  qjalSourcePlay(id);
  int16_t out[4] = {1, 1, 1, 1};
  aluMixData(&device, out, 4, true);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  EXPECT_EQ(out[2], 16384);
  EXPECT_EQ(out[3], 0) << "truncated toward zero";

  // An 8-bit device gets unsigned samples rather than an unwritten buffer.
  device.m_format = AL_FORMAT_MONO8;
  // The panning set-up depends on m_format, so it is run again after the format changes.
  device.initPanning();
  qjalSourceStop(id);
  qjalSourcei(id, AL_BUFFER, static_cast<int>(context_->bufferHead->id));
  qjalSourcePlay(id);
  uint8_t bytes[4] = {7, 7, 7, 7};
  aluMixData(&device, bytes, 4, true);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 0);
  // Unsigned 8-bit samples centre on 128, so 0.5 becomes 128 + 64 = 192.
  EXPECT_EQ(bytes[2], 192);
  EXPECT_EQ(bytes[3], 128);
  // The local device dies when this test returns, before TearDown destroys the context, so the
  // context must point back at the fixture's device first.
  qjalcSetContextsDevice(context_, device_);
}

TEST_F(MixTest, StereoSourcesFoldIntoEveryLayout) {
  std::vector<float> lr;
  for (int i = 0; i < 64; ++i) {
    lr.push_back(0.5f);
    lr.push_back(-0.25f);
  }
  // Expected levels follow the output slot order. Mono and the centre get 0.707 * 0.5 - 0.707 *
  // 0.25, about 0.177, the low-frequency slot stays silent, and the last two slots of 7.1 carry
  // half the front level.
  const struct {
    int format;
    std::vector<float> frame;
  } cases[] = {
      {AL_FORMAT_MONO_FLOAT32, {0.707f * 0.5f - 0.707f * 0.25f}},
      {AL_FORMAT_STEREO_FLOAT32, {0.5f, -0.25f}},
      {AL_FORMAT_QUAD32, {0.5f, -0.25f, 0.5f, -0.25f}},
      {AL_FORMAT_51CHN32, {0.5f, -0.25f, 0.707f * 0.5f - 0.707f * 0.25f, 0.0f, 0.5f, -0.25f}},
      {AL_FORMAT_71CHN32, {0.5f, -0.25f, 0.707f * 0.5f - 0.707f * 0.25f, 0.0f, 0.5f, -0.25f, 0.25f, -0.125f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Reopen(c.format);
    uint32_t id = StaticSource(Buffer(lr, AL_FORMAT_STEREO_FLOAT32, 48000));
    qjalSourcei(id, AL_NO_SPATIALISATION, 1);
    qjalSourcePlay(id);
    device_->Render(16);
    ASSERT_EQ(Channels(), static_cast<int>(c.frame.size()));
    for (int ch = 0; ch < Channels(); ++ch)
      EXPECT_NEAR(Out(3, ch), c.frame[static_cast<size_t>(ch)], 1e-6) << ch;
  }
}

TEST_F(MixTest, UnmixableFormatIsLoggedAndSkipped) {
  std::vector<double> samples(16, 0.5);
  uint32_t id = StaticSource(Buffer(samples, AL_FORMAT_MONO_DOUBLE, 48000));
  qjalSourcePlay(id);
  device_->Render(8);
  int state = 0;
  qjalGetSourcei(id, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING) << "it stays playing and is never heard";
  EXPECT_EQ(Out(0, 0), 0.0f);
}

TEST_F(MixTest, NothingRendersWithoutMixerOrContext) {
  // The 7.0 fill shows whether the mix returned early: even a silent render would have overwritten
  // it with zeros.
  std::vector<float> out(8, 7.0f);
  g_pAudioMixer = nullptr;
  aluMixData(device_, out.data(), 4, true);
  EXPECT_EQ(out[0], 7.0f);
  // With the mixer back in place, the missing context is the one thing that can stop the second
  // call.
  g_pAudioMixer = mixer_;
  qjalcMakeContextCurrent(nullptr);
  aluMixData(device_, out.data(), 4, true);
  EXPECT_EQ(out[0], 7.0f);
  qjalcMakeContextCurrent(context_);
}

}  // namespace
}  // namespace qjal_test
