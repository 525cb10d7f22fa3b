// End-of-playback events: ordering rules of the manager, and a source's end
// travelling from the render thread of the null device to the event queue.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "LibraryFixture.h"
#include "MixFixture.h"
#include "QJAL/src/AudioSources.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/NullDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/VoiceApi.h"
#include "WavWriter.h"

namespace qjal_test {
namespace {

// Feeds playbacks, stoppages and finishes straight into an EndOfPlaybackManager and checks the
// events that come out, then runs one real voice to its end on the null device. The manager is
// told of playbacks and stoppages by source slot but of finishes by mixer source name, and the
// names_ table joins the two. Nothing reaches the event queue until QJAL_Tick, so reports made
// between two ticks are settled together. Both globals point into the fixture and are cleared
// before it is destroyed.
class EndOfPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pAudioSources = &names_;
    g_EndOfPlaybackManager = &manager_;
  }
  void TearDown() override {
    g_EndOfPlaybackManager = nullptr;
    g_pAudioSources = nullptr;
  }
  // Pops until the call returns something other than QJAL_OK, so the queue is empty afterwards and
  // a second Drain shows only newer events.
  std::vector<QJAL_EndOfPlaybackEvent> Drain() {
    QJAL_Tick();  // moves finished playbacks to the event queue
    std::vector<QJAL_EndOfPlaybackEvent> events;
    QJAL_EndOfPlaybackEvent e{};
    while (QJAL_PopEndOfPlaybackEvent(&e) == QJAL_OK) events.push_back(e);
    return events;
  }
  // Takes names, not slots: a playback registered on slot 0 is finished with 11.
  void Finished(std::vector<unsigned> names) { manager_.QueueFinishedSources(names); }

  std::vector<unsigned> names_ = {11, 12, 13};  // source slot -> mixer source name
  EndOfPlaybackManager manager_;
};

TEST_F(EndOfPlaybackTest, StopAndFinishInOneTickGiveOneStoppedEvent) {
  manager_.RegisterPlayback(0, 400001, 5);
  manager_.RegisterStoppage(0);
  // Both reports concern the single playback of slot 0. The stoppage came first and decides
  // was_stopped; the finish must not add a second event.
  Finished({11});
  auto events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].voice, 400001);
  EXPECT_EQ(events[0].asset, 5);
  EXPECT_TRUE(events[0].was_stopped);
}

TEST_F(EndOfPlaybackTest, PlaybacksOfOneSourceComeOutInOrder) {
  manager_.RegisterPlayback(1, 400001, 1);
  // No tick separates this finish from the next playback on the same source, so it has to be
  // matched with 400001 and not with the newer 400002.
  Finished({12});  // the first ends naturally
  manager_.RegisterPlayback(1, 400002, 1);
  manager_.RegisterStoppage(1);
  auto events = Drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].voice, 400001);
  EXPECT_FALSE(events[0].was_stopped);
  EXPECT_EQ(events[1].voice, 400002);
  EXPECT_TRUE(events[1].was_stopped);
}

TEST_F(EndOfPlaybackTest, ReportsBeyondThePlaybacksAreDropped) {
  Finished({13});  // nothing registered on it
  manager_.RegisterStoppage(2);
  EXPECT_TRUE(Drain().empty());
  manager_.RegisterPlayback(2, 400003, 0);
  // Two finishes for one playback: the first ends it and the second finds nothing left to end.
  Finished({13, 13});
  EXPECT_EQ(Drain().size(), 1u);

  // The slot cannot be turned into a name without the table, so the playback is not recorded and
  // the later finish of 11 matches nothing.
  g_pAudioSources = nullptr;  // no table: nothing registers
  manager_.RegisterPlayback(0, 400004, 0);
  g_pAudioSources = &names_;
  Finished({11});
  EXPECT_TRUE(Drain().empty());
}

TEST_F(EndOfPlaybackTest, ResetReportsEveryPendingPlaybackAsStopped) {
  // Slot 2 is registered first, yet its name 13 sorts after 11, so 400010 has to come out last.
  manager_.RegisterPlayback(2, 400010, 0);
  manager_.RegisterPlayback(0, 400011, 0);
  manager_.RegisterPlayback(0, 400012, 0);
  manager_.Reset();
  auto events = Drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].voice, 400011) << "ascending source names, oldest first";
  EXPECT_EQ(events[1].voice, 400012);
  EXPECT_EQ(events[2].voice, 400010);
  for (const auto& e : events) EXPECT_TRUE(e.was_stopped);
}

TEST_F(EndOfPlaybackTest, PopReportsNothingPendingWithoutTouchingTheText) {
  // A known text is put in place so that a pop which wrote any message of its own would be
  // noticed.
  qjal::error::set(QJAL_ERR_FAILED, "earlier\n");
  QJAL_EndOfPlaybackEvent e{};
  EXPECT_EQ(QJAL_PopEndOfPlaybackEvent(&e), QJAL_NOTHING_PENDING);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "earlier\n");
  EXPECT_EQ(QJAL_PopEndOfPlaybackEvent(nullptr), QJAL_ERR_NULL_PARAMETER);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "A given parameter was nullptr\n");
}

TEST(QjalEngine, QueuePoolFollowsTheVoiceCountAndSuspendIsIdempotent) {
  // The expected sizes equal the voice count up to 32 and then the larger of 32 and half the
  // count: 65 halves to 32, and 200 gives 100.
  const struct {
    uint64_t voices, queues;
  } cases[] = {{16, 16}, {32, 32}, {63, 32}, {64, 32}, {65, 32}, {200, 100}};
  for (const auto& c : cases) {
    Engine::SetVoiceCount(c.voices);
    EXPECT_EQ(Engine::GetQueuePoolSize(), c.queues) << c.voices;
    EXPECT_EQ(Engine::GetVoiceCount(), c.voices);
  }
  // Suspending is a flag and not a counter: after two calls a single Unsuspend is enough.
  Engine::Suspend();
  Engine::Suspend();
  EXPECT_TRUE(Engine::IsSuspended());
  Engine::Unsuspend();
  EXPECT_FALSE(Engine::IsSuspended());
  Engine::FreeInst();
}

// The null device renders on its own thread as an injected clock moves on
// by a millisecond at every reading: no test time passes waiting.
std::atomic<int64_t> g_steppingNow{0};
// fetch_add returns the old value, so the step is added again to give the new time. The counter is
// atomic because the render thread and the test thread may both read the clock.
int64_t SteppingClock() { return g_steppingNow.fetch_add(1'000'000) + 1'000'000; }

TEST(QjalEndOfPlayback, AVoiceEndReachesTheQueueFromTheRenderThread) {
  qjal::clock::set_source(SteppingClock);
  SetPlatformOutputOpener([]() -> ALCdevice_struct* { return nullptr; });  // the null device renders
  // 2000 frames last about 41.7 ms, or some 42 steps of the clock. The block is declared here so
  // that it lives until after QJAL_Quit.
  std::vector<uint8_t> block = AssetBlock(WavWriter::Mono16(std::vector<int16_t>(2000, 1000), 48000));
  QJAL_Asset record{"snd", nullptr, QJAL_ASSET_WAV, 1.0f, 0, 0, 2000 / 48000.0f};
  int32_t asset = -1, group = -1;
  ASSERT_EQ(QJAL_GroupCreate("audiogroup_default", &group), QJAL_OK);
  ASSERT_EQ(QJAL_AudioCreate(&record, &asset), QJAL_OK);
  ASSERT_EQ(QJAL_WADLoadAssetAudioData(0, 0, block.data()), QJAL_OK);
  ASSERT_EQ(QJAL_Init(), QJAL_OK);

  const QJAL_PlaybackProperties request = PlainRequest(asset);
  int32_t voice = -1;
  ASSERT_EQ(QJAL_AudioPlay(&request, &voice), QJAL_OK);
  ASSERT_NE(voice, -1);

  std::vector<QJAL_EndOfPlaybackEvent> events;
  // The limit uses the real clock, since the stepping one runs ahead with every reading. It only
  // stops a hang if the event never comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  QJAL_EndOfPlaybackEvent e{};
  while (events.empty() && std::chrono::steady_clock::now() < deadline) {
    QJAL_Tick();
    while (QJAL_PopEndOfPlaybackEvent(&e) == QJAL_OK) events.push_back(e);
    std::this_thread::yield();
  }
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].voice, voice);
  EXPECT_EQ(events[0].asset, asset);
  EXPECT_FALSE(events[0].was_stopped);

  // The library is shut down before the clock source is taken away, so the null device does not
  // change clocks while it renders.
  QJAL_Quit();
  qjal::clock::set_source(nullptr);
  SetPlatformOutputOpener(nullptr);
}

}  // namespace
}  // namespace qjal_test
