// An offline output device the test renders block by block, with the mixer,
// a current context and an injected steady clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Mixing.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"
#include "QJAL/src/Timestamps.h"

namespace qjal_test {

// Each test runs between Open, which publishes a fresh mixer and current context through globals,
// and Close, which withdraws and deletes them. A test makes a buffer, hangs a source on it,
// renders a block through the device and reads single samples back with Out. Time stands still
// unless a test moves s_now, so start delays and skipped frames can be worked out exactly.
class MixTest : public ::testing::Test {
 protected:
  // Counted in nanoseconds. It is static because the clock lambda captures nothing and so cannot
  // reach a member of the test object.
  static inline int64_t s_now = 1'000'000'000;

  void SetUp() override { Open(AL_FORMAT_STEREO_FLOAT32); }
  void TearDown() override { Close(); }

  void Open(int format, int frequency = 48000) {
    s_now = 1'000'000'000;
    qjal::clock::set_source([] { return s_now; });
    g_mixerTimestamp = 0;
    g_audioTimestamp = 0;
    mixer_ = new AudioMixer;
    g_pAudioMixer = mixer_;
    device_ = new ALCdevice_offline(format, frequency);
    context_ = qjalcCreateContext(device_, nullptr);
    qjalcMakeContextCurrent(context_);
    qjalGetError();
  }
  void Close() {
    // The context stops being current before it is destroyed, and is destroyed before the device
    // it was created on.
    qjalcMakeContextCurrent(nullptr);
    qjalcDestroyContext(context_);
    delete device_;
    g_pAudioMixer = nullptr;
    delete mixer_;
    qjal::clock::set_source(nullptr);
    g_mixerTimestamp = 0;
    g_audioTimestamp = 0;
  }
  void Reopen(int format, int frequency = 48000) {
    // Ids made before a reopen belong to the destroyed context, so buffers and sources must be
    // made again.
    Close();
    Open(format, frequency);
  }

  // A buffer over samples the test keeps alive.
  template <typename T>
  uint32_t Buffer(const std::vector<T>& samples, int format, int frequency) {
    uint32_t id = 0;
    qjalGenBuffers(1, &id);
    // The size is in bytes: 48000 floats pass 192000.
    qjalBufferData(id, format, samples.data(), static_cast<int>(samples.size() * sizeof(T)), frequency);
    return id;
  }
  uint32_t StaticSource(uint32_t buffer) {
    uint32_t id = 0;
    qjalGenSources(1, &id);
    qjalSourcei(id, AL_SOURCE_TYPE, AL_STATIC);
    qjalSourcei(id, AL_BUFFER, static_cast<int>(buffer));
    return id;
  }
  // Placed relative to the listener, straight ahead at distance 1.
  uint32_t AheadSource(uint32_t buffer) {
    uint32_t id = StaticSource(buffer);
    qjalSourcei(id, AL_SOURCE_RELATIVE, 1);
    qjalSource3f(id, AL_POSITION, 0.0f, 0.0f, -1.0f);
    return id;
  }
  ALsource* Source(uint32_t id) const { return context_->FindSource(id); }
  int Channels() const { return device_->m_outputChannels; }
  float Out(int frame, int channel) const {
    // Samples are interleaved: frame 3, channel 1 of a stereo block is index 7.
    return device_->Output()[static_cast<size_t>(frame * Channels() + channel)];
  }

  AudioMixer* mixer_ = nullptr;
  ALCdevice_offline* device_ = nullptr;
  ALCcontext_struct* context_ = nullptr;
};

}  // namespace qjal_test
