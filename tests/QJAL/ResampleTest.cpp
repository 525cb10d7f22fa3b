// Resampling steps: 44.1 kHz to 48 kHz across loop ends and into queued
// buffers, checked against the fixed-point walk done here independently;
// and a warmed-up render allocates nothing.
#include <cstdint>
#include <vector>

#include "MixFixture.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJAL.h"

namespace qjal_test {
namespace {

class ResampleTest : public MixTest {
 protected:
  void SetUp() override {
    MixTest::SetUp();
    Reopen(AL_FORMAT_MONO_FLOAT32);  // one slot at gain 1: the output is the interpolated value
  }
  // Samples whose value is base + their index, so the output shows the position read.
  static std::vector<float> Ramp(int frames, float base) {
    std::vector<float> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = base + static_cast<float>(i);
    return v;
  }
  uint32_t Unpanned(uint32_t id) {
    qjalSourcei(id, AL_NO_SPATIALISATION, 1);
    return id;
  }
};

constexpr uint32_t kStep = 15052;  // (int)(44100 / 48000 * 16384)

TEST_F(ResampleTest, LoopEndCrossedInsideARenderContinuesFromTheLoopStart) {
  std::vector<float> data = Ramp(1000, 0.0f);
  uint32_t buffer = Buffer(data, AL_FORMAT_MONO_FLOAT32, 44100);
  uint32_t id = Unpanned(StaticSource(buffer));
  qjalSourcei(id, AL_LOOPING, 1);
  qjalSourced(id, AL_LOOP_START, 100.0 / 44100);
  qjalSourced(id, AL_LOOP_END, 300.0 / 44100);
  qjalSourcePlay(id);

  uint32_t index = 0, fraction = 0;
  for (int block = 0; block < 4; ++block) {
    device_->Render(256);
    for (int k = 0; k < 256; ++k) {
      const uint32_t partner = index + 1 >= 300 ? 100 : index + 1;
      const float t = static_cast<float>(fraction) / 16384.0f;
      const float expected = static_cast<float>(partner) * t + static_cast<float>(index) * (1.0f - t);
      ASSERT_NEAR(Out(k, 0), expected, 1e-3) << "block " << block << " frame " << k;
      const uint32_t sum = fraction + kStep;
      uint32_t next = index + (sum >> 14);
      if (next >= 300 && index < 300) next = next - 300 + 100;
      index = next;
      fraction = sum & 16383;
    }
    EXPECT_EQ(Source(id)->playPosition, index) << "advance agrees with what the resampler read";
    EXPECT_EQ(Source(id)->positionFraction, fraction);
  }
}

TEST_F(ResampleTest, CrossesIntoTheNextQueuedBufferWithinARender) {
  std::vector<float> first = Ramp(200, 0.0f);
  std::vector<float> second = Ramp(2000, 1000.0f);
  uint32_t id = 0;
  qjalGenSources(1, &id);
  Unpanned(id);
  qjalSourcei(id, AL_SOURCE_TYPE, AL_STREAMING);
  int buffers[2] = {static_cast<int>(Buffer(first, AL_FORMAT_MONO_FLOAT32, 44100)),
                    static_cast<int>(Buffer(second, AL_FORMAT_MONO_FLOAT32, 44100))};
  qjalSourceQueueBuffers(id, 2, buffers);
  qjalSourcePlay(id);
  device_->Render(512);

  // A continuous walk over both buffers: value = position, with the second
  // buffer's values offset by 1000 - 200.
  auto value = [](uint32_t i) {
    return i < 200 ? static_cast<float>(i) : static_cast<float>(i - 200 + 1000);
  };
  uint32_t index = 0, fraction = 0;
  for (int k = 0; k < 512; ++k) {
    const float t = static_cast<float>(fraction) / 16384.0f;
    const float expected = value(index + 1) * t + value(index) * (1.0f - t);
    ASSERT_NEAR(Out(k, 0), expected, 1e-2) << k;
    const uint32_t sum = fraction + kStep;
    index += sum >> 14;
    fraction = sum & 16383;
  }
  EXPECT_EQ(Source(id)->currentBuffer->id, static_cast<uint32_t>(buffers[1]));
  EXPECT_EQ(Source(id)->playPosition, index - 200);
  int queued = 0;
  qjalGetSourcei(id, AL_BUFFERS_QUEUED, &queued);
  EXPECT_EQ(queued, 1);
}

TEST_F(ResampleTest, AtTheOutputsRateFramesAreCopiedAcrossLoopsAndQueuedBuffers) {
  // A loop of 16-bit stereo (converted while copied), and a stream of two
  // queued buffers, both at the device's 48 kHz: output frame k is source
  // frame k exactly, wraps and buffer changes included.
  std::vector<int16_t> stereo(2 * 600);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>(i * 10 - 4000);
  Reopen(AL_FORMAT_STEREO_FLOAT32);
  uint32_t looped = StaticSource(Buffer(stereo, AL_FORMAT_STEREO16, 48000));
  qjalSourcei(looped, AL_NO_SPATIALISATION, 1);
  qjalSourcei(looped, AL_LOOPING, 1);
  qjalSourced(looped, AL_LOOP_START, 100.0 / 48000);
  qjalSourced(looped, AL_LOOP_END, 300.0 / 48000);
  qjalSourcePlay(looped);
  uint32_t index = 0;
  for (int block = 0; block < 3; ++block) {
    device_->Render(256);
    for (int k = 0; k < 256; ++k) {
      for (int c = 0; c < 2; ++c)
        ASSERT_FLOAT_EQ(Out(k, c), static_cast<float>(stereo[index * 2 + c]) / 32768.0f)
            << "block " << block << " frame " << k << " channel " << c;
      index = index + 1 == 300 ? 100 : index + 1;
    }
    EXPECT_EQ(Source(looped)->playPosition, index);
  }

  Reopen(AL_FORMAT_MONO_FLOAT32);
  std::vector<float> first = Ramp(200, 0.0f), second = Ramp(2000, 1000.0f);
  uint32_t stream = 0;
  qjalGenSources(1, &stream);
  Unpanned(stream);
  qjalSourcei(stream, AL_SOURCE_TYPE, AL_STREAMING);
  int buffers[2] = {static_cast<int>(Buffer(first, AL_FORMAT_MONO_FLOAT32, 48000)),
                    static_cast<int>(Buffer(second, AL_FORMAT_MONO_FLOAT32, 48000))};
  qjalSourceQueueBuffers(stream, 2, buffers);
  qjalSourcePlay(stream);
  device_->Render(512);
  for (int k = 0; k < 512; ++k)
    ASSERT_EQ(Out(k, 0), k < 200 ? static_cast<float>(k) : static_cast<float>(k - 200 + 1000)) << k;
  EXPECT_EQ(Source(stream)->playPosition, 312u);
}

TEST_F(ResampleTest, DataRunningOutMidRenderAddsNothingAfterIt) {
  std::vector<float> data(100, 1.0f);
  uint32_t id = Unpanned(StaticSource(Buffer(data, AL_FORMAT_MONO_FLOAT32, 48000)));
  qjalSourcePlay(id);
  device_->Render(256);
  EXPECT_EQ(Out(98, 0), 1.0f);
  EXPECT_EQ(Out(99, 0), 0.0f) << "the frame that found no next data is not counted";
  EXPECT_EQ(Out(200, 0), 0.0f);
  int state = 0;
  qjalGetSourcei(id, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_STOPPED);
}

std::atomic<int> g_allocations{0};

TEST_F(ResampleTest, AWarmedUpRenderAllocatesNothingFromTheLibrary) {
  static const qjal_alloc_fns_t counting = {[](size_t n) {
                                              ++g_allocations;
                                              return std::calloc(1, n);
                                            },
                                            [](size_t, size_t n) {
                                              ++g_allocations;
                                              return std::calloc(1, n);
                                            },
                                            [](void* p) { std::free(p); }};
  std::vector<int16_t> mono(48000, 100);
  std::vector<int16_t> stereo(96000, 100);
  for (int i = 0; i < 8; ++i) {
    qjalSourcePlay(AheadSource(Buffer(mono, AL_FORMAT_MONO16, 44100)));
    qjalSourcePlay(StaticSource(Buffer(stereo, AL_FORMAT_STEREO16, 48000)));
  }
  AudioBus* bus = mixer_->GetBusWithHandle(mixer_->CreateBus());
  (void)bus;
  device_->Render(512);  // warm-up sizes every buffer
  device_->Render(512);

  // The allocator hooks swap while no library thread runs (the offline device has none);
  // blocks from the default allocator are freed by the same system free.
  ASSERT_EQ(QJAL_SetAllocatorFunctions(&counting), QJAL_OK);
  g_allocations = 0;
  for (int i = 0; i < 20; ++i) device_->Render(512);
  EXPECT_EQ(g_allocations.load(), 0);
  QJAL_SetAllocatorFunctions(nullptr);
}

}  // namespace
}  // namespace qjal_test
