// The whole library started by QJAL_Init on an offline output device the test
// renders block by block, with a steady clock the test moves and every log
// line captured. Assets are registered before Start(), as the host does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "CoreFixture.h"
#include "QJAL/src/AudioSources.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/Listener.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/Timestamps.h"
#include "QJAL/src/VoiceApi.h"
#include "WavWriter.h"

namespace qjal_test {

// A plain request at unit gain and pitch with no offset.
inline QJAL_PlaybackProperties PlainRequest(int32_t sound, double priority = 0.0) {
  QJAL_PlaybackProperties r{};
  r.type = QJAL_PLAY_PLAIN;
  r.sound = sound;
  r.priority = priority;
  r.gain = 1.0;
  r.offset = -1.0;
  r.pitch = 1.0;
  r.listener_mask = 1;
  r.falloff_max = 1.0f;
  r.falloff_fac = 1.0f;
  r.emitter = -1;
  return r;
}

class LibraryTest : public ::testing::Test {
 protected:
  static inline int64_t s_now = 0;
  static inline int s_format = AL_FORMAT_MONO_FLOAT32;
  static inline int s_rate = 48000;

  void SetUp() override {
    s_now = 1'000'000'000;
    s_format = AL_FORMAT_MONO_FLOAT32;
    s_rate = 48000;
    qjal::clock::set_source([] { return s_now; });
    LogCapture::Install();
    SetPlatformOutputOpener([]() -> ALCdevice_struct* { return new ALCdevice_offline(s_format, s_rate); });
    DefaultGroup();
  }
  void TearDown() override {
    QJAL_Quit();
    void* image = nullptr;  // images the test owns, released by the shutdown
    while (QJAL_GroupPopUnloadQueue(&image) == QJAL_OK) {
    }
    Audio_SetFallOffModelIndex(0);  // both outlive a shutdown by design
    g_GlobalListenerMask = 1;
    DeviceListener::s_deviceIsInitial = 1;  // later devices need no catching up
    DeviceListener::s_deviceUnchanged = 1;
    SetPlatformOutputOpener(nullptr);
    LogCapture::Uninstall();
    qjal::clock::set_source(nullptr);
    g_mixerTimestamp = 0;
    g_audioTimestamp = 0;
    qjalGetError();
  }

  void Start() {
    ASSERT_EQ(QJAL_Init(), QJAL_OK);
    LogCapture::Take();
  }
  // Group 0, made before start-up as the host makes it; a shutdown destroys it.
  static void DefaultGroup() {
    int32_t group = -1;
    ASSERT_EQ(QJAL_GroupCreate("audiogroup_default", &group), QJAL_OK);
    ASSERT_EQ(group, 0);
  }
  void Advance(int64_t ms) { s_now += ms * 1'000'000; }
  ALCdevice_offline* Device() const { return static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr()); }
  const float* Render(int frames) { return Device()->Render(frames); }

  // A group-0 asset over a block (u32 size + bytes) the fixture keeps alive.
  int32_t AddAsset(const char* name, const std::vector<uint8_t>& image, double duration,
                   int32_t kind = QJAL_ASSET_WAV) {
    auto block = std::make_unique<std::vector<uint8_t>>(AssetBlock(image));
    QJAL_Asset record{
        name, nullptr, kind, 1.0f, 0, static_cast<int32_t>(blocks_.size()), static_cast<float>(duration)};
    int32_t id = -1;
    EXPECT_EQ(QJAL_AudioCreate(&record, &id), QJAL_OK);
    EXPECT_EQ(QJAL_WADLoadAssetAudioData(0, record.data_index, block->data()), QJAL_OK);
    blocks_.push_back(std::move(block));
    return id;
  }
  // A mono 16-bit WAV asset of constant value at `rate`.
  int32_t AddTone(const char* name, int frames, int16_t value = 16384, uint32_t rate = 48000) {
    return AddAsset(name, WavWriter::Mono16(std::vector<int16_t>(static_cast<size_t>(frames), value), rate),
                    static_cast<double>(frames) / rate);
  }

  static QJAL_PlaybackProperties Request(int32_t sound, double priority = 0.0) {
    return PlainRequest(sound, priority);
  }
  int32_t Play(const QJAL_PlaybackProperties& request) {
    int32_t handle = -2;
    EXPECT_EQ(QJAL_AudioPlay(&request, &handle), QJAL_OK);
    return handle;
  }
  int32_t Play(int32_t sound, double priority = 0.0) { return Play(Request(sound, priority)); }

  // The voice that played a handle, live or not.
  static CNoise* VoiceOf(int32_t handle) {
    for (CNoise* voice : Audio_Voices()) {
      if (voice->m_handle == handle) return voice;
    }
    return nullptr;
  }
  static ALsource* SourceOf(int32_t handle) {
    CNoise* voice = VoiceOf(handle);
    ALCcontext_struct* context = qjalcGetCurrentContext();
    return voice && context ? context->FindSource(voice->SourceName()) : nullptr;
  }
  static int StateOf(int32_t handle) {
    ALsource* source = SourceOf(handle);
    return source ? source->state : 0;
  }

  std::vector<QJAL_EndOfPlaybackEvent> Events();

  // Core buffers beyond the two blocks of every pooled buffer queue.
  static size_t AssetBuffers() {
    size_t n = 0;
    for (ALbuffer* b = qjalcGetCurrentContext()->bufferHead; b; b = b->listNext) ++n;
    return n - 2 * static_cast<size_t>(Engine::GetQueuePoolSize());
  }

 private:
  std::vector<std::unique_ptr<std::vector<uint8_t>>> blocks_;
};

inline std::vector<QJAL_EndOfPlaybackEvent> LibraryTest::Events() {
  std::vector<QJAL_EndOfPlaybackEvent> events;
  QJAL_EndOfPlaybackEvent e{};
  while (QJAL_PopEndOfPlaybackEvent(&e) == QJAL_OK) events.push_back(e);
  return events;
}

}  // namespace qjal_test
