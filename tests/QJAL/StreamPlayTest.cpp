// Compressed, decode-on-load and file-streamed assets playing through the
// whole library, with the decoders ticked on the test's thread by
// QJAL_SubTick: output equal to a plain buffer of the same samples, seeks,
// damaged data, and no allocation while a voice streams.
#include <gtest/gtest.h>
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/VorbisStream.h"
#include "StreamFixture.h"

namespace qjal_test {
namespace {

constexpr int kRate = 48000;
constexpr int kChunk = 1024;

class StreamPlayTest : public StreamLibraryTest {
 protected:
  void SetUp() override {
    Engine::SetThreadMode(THREAD_MODE_CALLER);
    StreamLibraryTest::SetUp();
  }
  void TearDown() override {
    StreamLibraryTest::TearDown();
    Engine::SetThreadMode(Engine::THREAD_MODE);
  }

  // Plays the asset and renders `frames` frames in chunks, decoding between them.
  std::vector<float> RenderVoice(int32_t asset, int frames) {
    const int32_t voice = Play(asset);
    EXPECT_GT(voice, 0);
    QJAL_SubTick();
    std::vector<float> out;
    for (int done = 0; done < frames; done += kChunk) {
      const float* mix = Render(kChunk);
      out.insert(out.end(), mix, mix + kChunk);
      QJAL_SubTick();
    }
    QJAL_AudioStop(voice);
    QJAL_SubTick();
    QJAL_Tick();
    return out;
  }
};

TEST_F(StreamPlayTest, EveryCompressedKindSoundsLikeItsDecodedSamples) {
  const int frames = 30000;  // crosses three blocks of 8192 frames and the end
  const std::vector<uint8_t> bytes = EncodeSine(frames, 1, kRate);
  const std::vector<int16_t> decoded = DecodeVorbis(bytes);
  ASSERT_EQ(decoded.size(), static_cast<size_t>(frames));
  const double seconds = static_cast<double>(frames) / kRate;
  const int32_t plain = AddAsset("snd_plain", WavWriter::Mono16(decoded, kRate), seconds);
  const int32_t compressed = AddAsset("snd_compressed", bytes, seconds, QJAL_ASSET_COMPRESSED);
  const int32_t onLoad = AddAsset("snd_on_load", bytes, seconds, QJAL_ASSET_DECODE_ON_LOAD);
  const int32_t streamed = AddStreamed("snd_streamed.ogg", bytes, seconds);
  Start();

  const int rendered = frames + 4 * kChunk;
  const std::vector<float> reference = RenderVoice(plain, rendered);
  float loudest = 0.0f;
  for (float v : reference) loudest = std::max(loudest, std::fabs(v));
  ASSERT_GT(loudest, 0.3f);
  const struct {
    const char* name;
    int32_t asset;
  } kinds[] = {{"compressed", compressed}, {"decoded on load", onLoad}, {"streamed", streamed}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::vector<float> out = RenderVoice(kind.asset, rendered);
    ASSERT_EQ(out.size(), reference.size());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], reference[i], 1e-4) << "frame " << i;
    EXPECT_EQ(TasksInThreads(), 0u) << "the stopped voice's task is collected";
  }
  EXPECT_EQ(Engine::GetQueuePoolSize(), 64u) << "every queue went back to the pool";
}

// Every sample of the data as stb_vorbis, a decoder independent of the
// library's, gives it (interleaved); empty when it does not open.
std::vector<int16_t> IndependentDecode(const std::vector<uint8_t>& bytes, int& channels) {
  int rate = 0;
  short* samples = nullptr;
  const int frames =
      stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &samples);
  std::vector<int16_t> out;
  if (frames > 0) out.assign(samples, samples + static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::free(samples);
  return out;
}

TEST_F(StreamPlayTest, StereoClipsOfEveryKindMatchAnIndependentDecodeOnBothChannels) {
  constexpr int kStereoRate = 44100;
  constexpr int kFrames = 70000;
  s_format = AL_FORMAT_STEREO_FLOAT32;
  s_rate = kStereoRate;
  // A different sine on each channel, so a swapped or mixed pair shows.
  const std::vector<uint8_t> bytes = EncodeSine(kFrames, 2, kStereoRate);
  int channels = 0;
  const std::vector<int16_t> reference = IndependentDecode(bytes, channels);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(reference.size(), static_cast<size_t>(kFrames) * 2);
  const double seconds = static_cast<double>(kFrames) / kStereoRate;
  const int32_t compressed = AddAsset("snd_compressed", bytes, seconds, QJAL_ASSET_COMPRESSED);
  const int32_t onLoad = AddAsset("snd_on_load", bytes, seconds, QJAL_ASSET_DECODE_ON_LOAD);
  const int32_t streamed = AddStreamed("snd_streamed.ogg", bytes, seconds);
  Start();

  // A plain voice plays a stereo sound at 1/sqrt(2) on each side.
  const double scale = 1.0 / (32768.0 * std::sqrt(2.0));
  const struct {
    const char* name;
    int32_t asset;
    bool loop;
  } kinds[] = {{"compressed", compressed, false},
               {"decoded on load", onLoad, false},
               {"streamed", streamed, false},
               {"compressed, three loops", compressed, true},
               {"streamed, three loops", streamed, true}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QJAL_PlaybackProperties request = PlainRequest(kind.asset);
    request.loop = kind.loop;
    const int32_t voice = Play(request);
    ASSERT_GT(voice, 0);
    QJAL_SubTick();
    const int frames = kind.loop ? 3 * kFrames : kFrames + 2 * kChunk;
    std::vector<float> out;
    for (int done = 0; done < frames; done += kChunk) {
      const float* mix = Render(kChunk);
      out.insert(out.end(), mix, mix + 2 * kChunk);
      QJAL_SubTick();
    }
    // A stopped voice fades out: rendered away before the next kind plays.
    QJAL_AudioStop(voice);
    for (int i = 0; i < 4; ++i) {
      QJAL_SubTick();
      Render(kChunk);
    }
    QJAL_Tick();
    // The resampler needs the frame after the one it plays: a voice that
    // ends has none for its very last frame, which stays silent; a loop
    // takes it from the start again.
    const int played = kind.loop ? frames : kFrames - 1;
    for (int f = 0; f < frames; ++f) {
      const int source = kind.loop ? f % kFrames : (f < played ? f : kFrames);
      for (int c = 0; c < 2; ++c) {
        const size_t at = static_cast<size_t>(f) * 2 + static_cast<size_t>(c);
        const double expected =
            source < kFrames ? reference[static_cast<size_t>(source) * 2 + static_cast<size_t>(c)] * scale
                             : 0.0;
        ASSERT_NEAR(out[at], expected, 1e-4) << "frame " << f << " channel " << c;
      }
    }
  }
}

TEST_F(StreamPlayTest, ASeekThrowsTheDecodedBlocksAwayAndDecodesFromThere) {
  const std::vector<uint8_t> bytes = EncodeSine(96000, 1, kRate);
  const int32_t asset = AddAsset("snd", bytes, 2.0, QJAL_ASSET_COMPRESSED);
  Start();
  const int32_t voice = Play(asset);
  QJAL_SubTick();
  Render(kChunk);
  ASSERT_EQ(QJAL_AudioSetPlaybackPosition(voice, 1.5f), QJAL_OK);
  BufferQueue* queue = SourceOf(voice)->bufferQueue;
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->GetFilledBuffer(), nullptr) << "the seek reclaimed the filled blocks";
  QJAL_SubTick();
  Render(0);
  float position = 0.0f;
  ASSERT_EQ(QJAL_AudioGetPlaybackPosition(voice, &position), QJAL_OK);
  EXPECT_FLOAT_EQ(position, 1.5f);
  Render(kChunk);
  ASSERT_EQ(QJAL_AudioGetPlaybackPosition(voice, &position), QJAL_OK);
  EXPECT_FLOAT_EQ(position, 1.5f + static_cast<float>(kChunk) / kRate);
}

TEST_F(StreamPlayTest, DamagedDataStopsTheVoiceWithOneStoppedEventAfterTheNextTick) {
  std::vector<uint8_t> bytes = EncodeSine(96000, 1, kRate);
  bytes[static_cast<size_t>(PageOffset(bytes, 3)) + 40] ^= 0xFF;
  const int32_t asset = AddAsset("snd_damaged", bytes, 2.0, QJAL_ASSET_COMPRESSED);
  Start();
  const int32_t voice = Play(asset);
  for (int i = 0; i < 200 && TasksInThreads() > 0; ++i) {
    QJAL_SubTick();
    Render(kChunk);
  }
  ASSERT_EQ(TasksInThreads(), 0u) << "the task failed";
  EXPECT_TRUE(LogCapture::Take().empty()) << "nothing is logged before collection";

  ASSERT_EQ(QJAL_Tick(), QJAL_OK);
  std::vector<LogLine> lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, QJAL_LOG_ERROR);
  EXPECT_EQ(lines[0].text, std::string("Error: ") + VorbisStream::TranslateCode(OV_HOLE));
  EXPECT_EQ(Audio_GetNoise(voice), nullptr) << "the voice is stopped";
  EXPECT_TRUE(Events().empty()) << "the stop is processed by the next tick";

  Render(kChunk);
  ASSERT_EQ(QJAL_Tick(), QJAL_OK);
  std::vector<QJAL_EndOfPlaybackEvent> events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].voice, voice);
  EXPECT_TRUE(events[0].was_stopped);
  Render(kChunk);
  QJAL_Tick();
  EXPECT_TRUE(Events().empty());
}

TEST_F(StreamPlayTest, ADecodedSoundWithoutARendererFormatKeepsNoBuffer) {
  const int32_t asset =
      AddAsset("snd_three", EncodeSine(4000, 3, kRate), 4000.0 / kRate, QJAL_ASSET_DECODE_ON_LOAD);
  Start();  // decodes on load; three channels have no renderer format, and the samples are freed
  EXPECT_FALSE(Audio_GetSound(asset)->HasValidBuffer());
  EXPECT_EQ(AssetBuffers(), 0u);
}

TEST_F(StreamPlayTest, AVoiceCountChangeReleasesTheFilesOfStreamsStillOpen) {
  const std::vector<uint8_t> bytes = EncodeSine(96000, 1, kRate);
  const int32_t asset = AddStreamed("snd_open.ogg", bytes, 2.0);
  CountingFiles::Install();
  Start();
  const int32_t voice = Play(asset);
  QJAL_SubTick();
  ASSERT_EQ(StateOf(voice), AL_WAITING);
  ASSERT_EQ(CountingFiles::opened, 1);
  // The stop message is still queued when the pool quits and destroys the task.
  ASSERT_EQ(QJAL_EngineSetNumVoices(16), QJAL_OK);
  EXPECT_EQ(CountingFiles::closed, 1);
  EXPECT_EQ(TasksInThreads(), 0u);
  CountingFiles::Uninstall();
}

TEST_F(StreamPlayTest, AStreamingVoiceAllocatesNothing) {
  CountingAllocator::Install();
  const std::vector<uint8_t> bytes = EncodeSine(96000, 1, kRate);
  const int32_t asset = AddAsset("snd", bytes, 2.0, QJAL_ASSET_COMPRESSED);
  Start();
  const int32_t voice = Play(asset);
  QJAL_SubTick();
  Render(kChunk);
  CountingAllocator::allocations = 0;
  for (int i = 0; i < 60; ++i) {  // 1.3 s: eight blocks decoded and played
    QJAL_SubTick();
    Render(kChunk);
  }
  EXPECT_EQ(CountingAllocator::allocations, 0);
  EXPECT_EQ(StateOf(voice), AL_PLAYING);
  CountingAllocator::Uninstall();
}

}  // namespace
}  // namespace qjal_test
