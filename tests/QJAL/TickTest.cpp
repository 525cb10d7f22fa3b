// The tick and the lifecycle: voices free at the tick after they end, one
// end event per playback, handles across shutdown, device changes and the
// engine-wide queries.
#include "LibraryFixture.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/NullDevice.h"

namespace qjal_test {
namespace {

// Checks what the periodic tick does and what survives a shutdown or a device change. Rendering
// moves sources along and lets them finish; the tick then frees their voices and queues the end
// events, and reading the events empties the queue. The fixture starts the engine with one sound
// of 480 frames, which ends within a block or two, and one of 48000 frames, which outlasts the
// short renders here.
class TickTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    short_ = AddTone("snd_short", 480);
    long_ = AddTone("snd_long", 48000);
    Start();
  }
  int32_t short_ = -1;
  int32_t long_ = -1;
};

TEST_F(TickTest, AFinishedVoiceBecomesFreeAtTheNextTickNotBefore) {
  const int32_t first = Play(short_);
  // 960 frames are twice the sound's length, so the source has stopped while its voice is still
  // marked active.
  Render(960);
  ASSERT_EQ(StateOf(first), AL_STOPPED);
  EXPECT_TRUE(VoiceOf(first)->m_active) << "still held until the tick";
  const int32_t second = Play(short_);
  EXPECT_EQ(VoiceOf(second)->m_sourceSlot, 1) << "a request in between takes another voice";
  QJAL_Tick();
  EXPECT_FALSE(VoiceOf(first)->m_active);
  // Slot 1 is still held by the second request, so the freed slot 0 is the first one available.
  EXPECT_EQ(VoiceOf(Play(short_))->m_sourceSlot, 0);
}

TEST_F(TickTest, EachPlaybackEndsWithExactlyOneEvent) {
  const int32_t natural = Play(short_);
  const int32_t stopped = Play(long_);
  const int32_t faded = Play(long_);
  const int32_t stolenFrom = Play(long_, 1.0);
  Render(16);
  ASSERT_EQ(QJAL_EngineSetNumVoices(4), QJAL_OK);  // a fresh table of four
  auto reset = Events();
  ASSERT_EQ(reset.size(), 4u) << "the count change ends every playback as stopped, at once";
  for (const auto& e : reset) EXPECT_TRUE(e.was_stopped);
  QJAL_Tick();
  // The table change already sent these events, and the tick must not send them a second time.
  EXPECT_TRUE(Events().empty());

  // These four fill the new table, so the later request can only get a voice by taking one of
  // theirs.
  const int32_t a = Play(short_), b = Play(long_), c = Play(long_), d = Play(long_, 1.0);
  Render(16);
  ASSERT_EQ(QJAL_AudioStop(b), QJAL_OK);         // fades
  ASSERT_EQ(QJAL_AudioStopAll(false), QJAL_OK);  // b already fading: one event still
  ASSERT_EQ(QJAL_AudioStop(c), QJAL_OK);
  const int32_t thief = Play(short_, 2.0);  // steals d (a ended? not yet at the tick)
  ASSERT_NE(thief, -1);
  // 3840 frames cover the thief's 480, so it ends by itself and its event is not marked as
  // stopped.
  for (int i = 0; i < 4; ++i) {
    Render(960);
    QJAL_Tick();
  }
  std::vector<int32_t> ended;
  int stoppedCount = 0;
  for (const auto& e : Events()) {
    ended.push_back(e.voice);
    stoppedCount += e.was_stopped ? 1 : 0;
  }
  // The order of the events isn't under test. Handles rise with each play, so the sorted list
  // should match them in the order they were started, with no duplicate and none missing.
  std::sort(ended.begin(), ended.end());
  EXPECT_EQ(ended, (std::vector<int32_t>{a, b, c, d, thief}));
  EXPECT_EQ(stoppedCount, 4) << "all but the thief were stopped";
  (void)natural, (void)stopped, (void)faded, (void)stolenFrom;
}

TEST_F(TickTest, VoiceHandlesContinueAcrossShutdownAndStartUp) {
  const int32_t before = Play(short_);
  ASSERT_EQ(QJAL_Quit(), QJAL_OK);
  EXPECT_EQ(g_pAudioMixer.load(), nullptr);
  EXPECT_EQ(g_pAudioSources, nullptr);
  EXPECT_EQ(QJAL_DeviceGetNumChannels(), 0);
  int32_t rate = 0;
  EXPECT_EQ(QJAL_DeviceGetSampleRate(&rate), QJAL_ERR_NOT_INITIALISED);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio output device has not been initialised\n");
  EXPECT_EQ(QJAL_EngineGetNumSources(&rate), QJAL_ERR_NOT_INITIALISED);

  // The sound and its group are set up again because the engine is started afresh; only the handle
  // counter carries on.
  const int32_t again = AddTone("snd_again", 480);
  DefaultGroup();
  ASSERT_EQ(QJAL_Init(), QJAL_OK);
  EXPECT_EQ(Play(again), before + 1);
}

TEST_F(TickTest, ADeviceChangeReopensTheDefaultDeviceAtItsRate) {
  const int32_t handle = Play(long_);
  Render(16);
  // These set what the next opened device reports. The open device is replaced at the tick that
  // follows the notification.
  s_format = AL_FORMAT_STEREO_FLOAT32;
  s_rate = 44100;
  DeviceListener::DeviceUpdated();
  QJAL_Tick();
  int32_t rate = 0;
  ASSERT_EQ(QJAL_DeviceGetSampleRate(&rate), QJAL_OK);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(QJAL_DeviceGetNumChannels(), 2);
  Advance(100);  // the new device first catches up with the frames due since the last mix
  const float* out = Render(64);
  // The output is now interleaved stereo, so 64 frames are 128 values and index 126 is the left
  // sample of the last frame.
  EXPECT_GT(out[126], 0.1f) << "the voice plays on through the new device";
  EXPECT_TRUE(VoiceOf(handle)->IsLive());
  QJAL_Tick();
  EXPECT_EQ(QJAL_DeviceGetNumChannels(), 2) << "a change is handled once";
}

TEST_F(TickTest, ASuspendedTickDoesNothing) {
  const int32_t handle = Play(short_);
  Render(960);
  ASSERT_EQ(QJAL_Suspend(), QJAL_OK);
  QJAL_Tick();
  EXPECT_TRUE(VoiceOf(handle)->m_active);
  EXPECT_TRUE(Events().empty());
  ASSERT_EQ(QJAL_Unsuspend(), QJAL_OK);
  // The ended voice was only postponed: the first tick after resuming frees it and sends its
  // single event.
  QJAL_Tick();
  EXPECT_FALSE(VoiceOf(handle)->m_active);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(TickTest, AvailabilityIsFalseOnTheNullDevice) {
  bool available = false;
  ASSERT_EQ(QJAL_EngineIsAvailable(&available), QJAL_OK);
  EXPECT_TRUE(available);
  ASSERT_EQ(QJAL_Quit(), QJAL_OK);
  ASSERT_EQ(QJAL_EngineIsAvailable(&available), QJAL_OK);
  EXPECT_FALSE(available);
  SetPlatformOutputOpener([]() -> ALCdevice_struct* { return nullptr; });  // nothing opens
  // Starting up succeeds even though no device opens, because the null device takes its place.
  // Callers must ask for availability to learn that nothing will be heard.
  ASSERT_EQ(QJAL_Init(), QJAL_OK);
  ASSERT_NE(dynamic_cast<ALCdevice_null*>(QJAL_DeviceGetPtr()), nullptr);
  ASSERT_EQ(QJAL_EngineIsAvailable(&available), QJAL_OK);
  EXPECT_FALSE(available);
}

TEST_F(TickTest, DebugInfoDescribesEverySource) {
  const int32_t handle = Play(long_);
  Render(480);
  int32_t n = 0;
  ASSERT_EQ(QJAL_EngineGetNumSources(&n), QJAL_OK);
  ASSERT_EQ(n, 128);
  // The call receives only a pointer, so the array must hold one entry for every source counted
  // above.
  std::vector<QJAL_DebugInfo> info(static_cast<size_t>(n));
  ASSERT_EQ(QJAL_EngineGetDebugInfo(info.data()), QJAL_OK);
  const QJAL_DebugInfo& first = info[0];
  EXPECT_EQ(static_cast<uint32_t>(first.source), VoiceOf(handle)->SourceName());
  EXPECT_STREQ(first.buffer_name, "snd_long");
  EXPECT_EQ(first.state, 2);
  EXPECT_EQ(first.gain, 65535);
  EXPECT_EQ(first.position_samples, 480);
  // 480 frames at 48000 per second make 0.01 seconds.
  EXPECT_FLOAT_EQ(first.position_seconds, 0.01f);
  EXPECT_STREQ(info[1].buffer_name, "none");
  EXPECT_EQ(info[1].buffer, -1);

  QJAL_DebugSignal signal{};
  EXPECT_EQ(QJAL_EngineAcquireDebugSignal(&signal), QJAL_ERR_INVALID_REQUEST);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Debug mode is not enabled\n");
  ASSERT_EQ(QJAL_EngineSetDebugMode(true), QJAL_OK);
  Render(32);
  Render(32);
  ASSERT_EQ(QJAL_EngineAcquireDebugSignal(&signal), QJAL_OK);
  // Two blocks were rendered, yet the signal holds 32 frames and not 64: it covers a single block.
  EXPECT_EQ(signal.frames, 32);
  EXPECT_EQ(signal.channels, 1);
  EXPECT_FLOAT_EQ(signal.samples[0], 0.5f);
  EXPECT_EQ(QJAL_EngineReleaseDebugSignal(), QJAL_OK);
}

}  // namespace
}  // namespace qjal_test
