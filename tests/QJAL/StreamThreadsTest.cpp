// The four decoding threads running on their own: suspension parks them all,
// a pool stopped while suspended still joins, and streamed voices survive a
// storm of starts, stops, seeks and loop changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "StreamFixture.h"

namespace qjal_test {
namespace {

constexpr int kRate = 48000;

class StreamThreadsTest : public StreamLibraryTest {
 protected:
  // Renders until the voice's source plays (its first block arrived) or 5 s pass.
  bool WaitUntilPlaying(int32_t voice) {
    // A loaded machine under a sanitizer leaves a backlog of opened-and-stopped
    // tasks after the storm; the threads drain it at their own pace, so the wait
    // is generous and ends as soon as they are done.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < give_up) {
      Render(0);
      if (StateOf(voice) == AL_PLAYING) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_F(StreamThreadsTest, SuspendReturnsWithEveryThreadParkedAndOneResumeRunsThemAgain) {
  const int32_t asset = AddAsset("snd", EncodeSine(48000, 1, kRate), 1.0, QJAL_ASSET_COMPRESSED);
  Start();
  DecodingThreadPool* pool = Engine::GetDecodingThreadPool();
  ASSERT_EQ(QJAL_Suspend(), QJAL_OK);
  EXPECT_EQ(pool->GetSuspendedCount(), DecodingThreadPool::THREAD_COUNT);
  ASSERT_EQ(QJAL_Suspend(), QJAL_OK);
  const int32_t voice = Play(asset);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  Render(0);
  EXPECT_EQ(StateOf(voice), AL_WAITING) << "parked threads decode nothing";

  ASSERT_EQ(QJAL_Unsuspend(), QJAL_OK);
  EXPECT_FALSE(Engine::IsSuspended());
  EXPECT_EQ(pool->GetSuspendedCount(), 0);
  EXPECT_TRUE(WaitUntilPlaying(voice));
}

TEST_F(StreamThreadsTest, PoolsStoppedWhileSuspendedStillJoin) {
  Start();
  ASSERT_EQ(QJAL_Suspend(), QJAL_OK);
  ASSERT_EQ(QJAL_EngineSetNumVoices(64), QJAL_OK);  // quits and restarts the pool
  EXPECT_EQ(Engine::GetQueuePoolSize(), 32u);
  ASSERT_EQ(QJAL_Unsuspend(), QJAL_OK);
  ASSERT_EQ(QJAL_Suspend(), QJAL_OK);
  EXPECT_EQ(Engine::GetDecodingThreadPool()->GetSuspendedCount(), DecodingThreadPool::THREAD_COUNT);
  EXPECT_EQ(QJAL_Quit(), QJAL_OK) << "returns instead of waiting on parked threads";
}

TEST_F(StreamThreadsTest, SixtyFourStreamedVoicesSurviveAStormOfCommands) {
  const std::vector<uint8_t> bytes = EncodeSine(24000, 2, kRate);
  const int32_t assets[] = {AddAsset("snd_memory", bytes, 0.5, QJAL_ASSET_COMPRESSED),
                            AddStreamed("snd_file.ogg", bytes, 0.5)};
  Start();
  std::mt19937 random(7);
  std::vector<int32_t> voices;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 8; ++i) {
      const int32_t pick = voices.empty() ? -1 : voices[random() % voices.size()];
      switch (random() % 5) {
        case 0:
          if (voices.size() < 64) voices.push_back(Play(assets[random() % 2]));
          break;
        case 1:
          if (pick > 0) QJAL_AudioStop(pick);
          break;
        case 2:
          if (pick > 0) QJAL_AudioSetPlaybackPosition(pick, static_cast<float>(random() % 500) / 1000.0f);
          break;
        default:
          if (pick > 0) QJAL_LoopSetState(pick, random() % 2 == 0);
          break;
      }
    }
    Render(512);
    QJAL_Tick();
    Events();
    std::erase_if(voices, [](int32_t v) { return Audio_GetNoise(v) == nullptr; });
    LogCapture::Take();
  }
  QJAL_AudioStopAll(true);
  // A loaded machine under a sanitizer leaves a backlog of opened-and-stopped
  // tasks after the storm; the threads drain it at their own pace, so the wait
  // is generous and ends as soon as they are done.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (TasksInThreads() > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(TasksInThreads(), 0u) << "every stopped voice's task finished";
  QJAL_Tick();
  std::vector<LogLine> lines = LogCapture::Take();
  for (const LogLine& line : lines) EXPECT_EQ(line.text.rfind("Error: ", 0), std::string::npos) << line.text;
}

}  // namespace
}  // namespace qjal_test
