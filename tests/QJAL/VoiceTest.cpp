// Voices: taking and stealing, stopping, state queries, gain ramps, pitch
// limits, positions and loop points, all through the library's calls.
#include <cfloat>

#include "LibraryFixture.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/TimeRampedParam.h"

namespace qjal_test {
namespace {

// Checks single voices through the public calls and compares the results with the voice table, the
// sources and the buffers behind them. Most calls take either an asset index or a voice handle,
// told apart by value, so the tests often repeat a call with both and check the different error
// for each. The voice table stays empty until the first play. Playback advances by rendering and
// gain ramps by advancing the clock, followed by a tick.
class VoiceTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    tone_ = AddTone("snd_tone", 48000);  // one second
    Start();
  }
  std::vector<std::string> Warnings() {
    std::vector<std::string> texts;
    // Taking the log also empties it, so each call returns only what was logged since the one
    // before.
    for (const LogLine& line : LogCapture::Take()) texts.push_back(line.text);
    return texts;
  }
  int32_t tone_ = -1;
};

TEST_F(VoiceTest, StealingTakesTheFirstLowestVoiceAndNeverADecodingOneForMemory) {
  std::vector<int32_t> handles;  // handles[i] plays on slot i
  // Slots 10 and 20 get priority 3 and the rest priority 5, which gives two equal lowest voices to
  // choose between.
  for (int i = 0; i < 128; ++i) handles.push_back(Play(tone_, i == 10 || i == 20 ? 3.0 : 5.0));
  ASSERT_EQ(Audio_Voices().size(), 128u);
  Render(16);  // every source playing
  auto slotOf = [](int32_t handle) { return handle == -1 ? -1 : VoiceOf(handle)->m_sourceSlot; };

  // Priorities must be strictly lower to be stolen: the two voices at 3 don't give way to a
  // request at 3.
  EXPECT_EQ(Play(tone_, 3.0), -1) << "nothing below the request's priority";
  EXPECT_EQ(slotOf(Play(tone_, 5.0)), 10) << "the first of the lowest in table order";
  EXPECT_EQ(slotOf(Play(tone_, 5.0)), 20);
  EXPECT_EQ(Play(tone_, 5.0), -1) << "128 busy at priority 5: an equal request gets nothing";
  // Slots 10 and 20 now hold voices at priority 5 as well, so every slot is equal and the first
  // one is taken.
  EXPECT_EQ(slotOf(Play(tone_, 6.0)), 0) << "all equal: the first in table order";

  CNoise* decoding = VoiceOf(handles[1]);
  decoding->m_decoding = true;  // as if it played a compressed sound
  // Priority 1 makes slot 1 the obvious victim. Slot 0 already holds the sound at 6, so passing
  // over slot 1 leads to slot 2.
  decoding->m_priority = 1.0f;
  EXPECT_EQ(slotOf(Play(tone_, 6.0)), 2) << "an in-memory request never takes a decoding voice";

  EXPECT_EQ(QJAL_AudioStop(handles[3]), QJAL_OK);
  ASSERT_TRUE(VoiceOf(handles[3])->m_stopping) << "fading";
  // Priority plays no part once a voice is fading: a request at 0 takes one that was started at 5.
  EXPECT_EQ(slotOf(Play(tone_, 0.0)), 3) << "a fading voice is stolen before any other";

  EXPECT_EQ(QJAL_AudioStop(handles[1]), QJAL_OK);
  ASSERT_TRUE(decoding->m_stopping);
  // The only fading voice is the decoding one, and no other voice has a priority below -1, so the
  // request finds nothing.
  EXPECT_EQ(Play(tone_, -1.0), -1) << "not even a fading decoding voice";
}

TEST_F(VoiceTest, NoVoicesAfterTheCountDropsToZeroAndTheSameCountLogsNothing) {
  EXPECT_EQ(QJAL_EngineSetNumVoices(128), QJAL_OK);
  // Asking for the count already in force does nothing, not even log.
  EXPECT_TRUE(LogCapture::Take().empty());
  int32_t handle = Play(tone_);
  ASSERT_NE(handle, -1);
  // A negative count is treated as zero, as the logged message shows.
  ASSERT_EQ(QJAL_EngineSetNumVoices(-4), QJAL_OK);
  auto lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Setting audio channel count to 0\n");
  EXPECT_EQ(lines[0].level, QJAL_LOG_NOTE);
  EXPECT_TRUE(Audio_Voices().empty());
  EXPECT_EQ(Play(tone_), -1);
  int32_t sources = -1;
  ASSERT_EQ(QJAL_EngineGetNumSources(&sources), QJAL_OK);
  EXPECT_EQ(sources, 0) << "exactly the old table's sources were deleted";
  QJAL_Tick();
  auto events = Events();
  ASSERT_EQ(events.size(), 1u) << "the dropped voice ends once, as stopped";
  // The voice had not ended by itself, so losing its table entry counts as a stop.
  EXPECT_TRUE(events[0].was_stopped);

  ASSERT_EQ(QJAL_EngineSetNumVoices(200), QJAL_OK);
  ASSERT_EQ(QJAL_EngineGetNumSources(&sources), QJAL_OK);
  EXPECT_EQ(sources, 200);
  EXPECT_NE(Play(tone_), -1);
}

TEST_F(VoiceTest, StoppingTwiceOrAfterTheEndIsSilent) {
  const int32_t shortTone = tone_;
  int32_t handle = Play(shortTone);
  // Gets the source playing, so the first stop starts a fade and the second one meets a voice that
  // is already fading.
  Render(16);
  EXPECT_EQ(QJAL_AudioStop(handle), QJAL_OK);
  EXPECT_EQ(QJAL_AudioStop(handle), QJAL_OK);
  // 64000 frames exceed the sound's 48000, so the voice is over whichever comes first, fade or
  // end.
  for (int i = 0; i < 40; ++i) Render(1600);  // past the end and the fade
  QJAL_Tick();
  EXPECT_EQ(QJAL_AudioStop(handle), QJAL_OK);
  EXPECT_TRUE(LogCapture::Take().empty());
  // Starts as true so that a query which wrote nothing would be noticed.
  bool state = true;
  EXPECT_EQ(QJAL_AudioIsPlaying(handle, &state), QJAL_OK);
  EXPECT_FALSE(state);
  // For a handle that has ended, the playing and exists queries answer false with success, while
  // the paused query reports an error.
  EXPECT_EQ(QJAL_AudioIsPaused(handle, &state), QJAL_ERR_INVALID_INSTANCE);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing sound instance\n");
  EXPECT_EQ(QJAL_AudioExists(handle, &state), QJAL_OK);
  EXPECT_FALSE(state);
}

TEST_F(VoiceTest, PauseAndResumeByHandleAndByAsset) {
  int32_t a = Play(tone_), b = Play(tone_);
  Render(16);
  bool paused = false;
  ASSERT_EQ(QJAL_AudioPause(a), QJAL_OK);
  EXPECT_EQ(QJAL_AudioIsPaused(a, &paused), QJAL_OK);
  EXPECT_TRUE(paused);
  EXPECT_EQ(QJAL_AudioIsPaused(b, &paused), QJAL_OK);
  EXPECT_FALSE(paused);
  EXPECT_EQ(QJAL_AudioIsPaused(tone_, &paused), QJAL_OK);
  EXPECT_TRUE(paused) << "an asset is paused when one of its voices is";
  // Pausing by asset reaches every voice of it; the first was already paused, and that is no
  // error.
  ASSERT_EQ(QJAL_AudioPause(tone_), QJAL_OK);
  EXPECT_EQ(StateOf(b), AL_PAUSED);
  ASSERT_EQ(QJAL_AudioResumeAll(), QJAL_OK);
  EXPECT_EQ(StateOf(a), AL_PLAYING);
  EXPECT_EQ(StateOf(b), AL_PLAYING);
  EXPECT_EQ(QJAL_AudioPause(400000), QJAL_ERR_INVALID_INSTANCE);
}

TEST_F(VoiceTest, GainIsClampedAndRampsReachTheSourceAtTheTick) {
  int32_t handle = Play(tone_);
  float gain = -1.0f;
  ASSERT_EQ(QJAL_AudioSetGain(handle, 0, -3.0f), QJAL_OK);
  ASSERT_EQ(QJAL_AudioGetGain(handle, &gain), QJAL_OK);
  EXPECT_EQ(gain, 0.0f);
  EXPECT_EQ(SourceOf(handle)->targetGain, 0.0f) << "an immediate set reaches the source at once";

  // Puts the gain back to 1 so that the ramp has a known start: 250 of 500 milliseconds towards 0
  // gives 0.5.
  ASSERT_EQ(QJAL_AudioSetGain(handle, 0, 1.0f), QJAL_OK);
  ASSERT_EQ(QJAL_AudioSetGain(handle, 500, 0.0f), QJAL_OK);
  ASSERT_EQ(QJAL_AudioSetGain(handle, 500, 0.0f), QJAL_OK);
  // The second set replaces the ramp in progress instead of adding another that would compete for
  // the same value.
  EXPECT_EQ(RampingParams_Count(), 1u) << "two sets leave one ramp entry";
  Advance(250);
  QJAL_Tick();
  ASSERT_EQ(QJAL_AudioGetGain(handle, &gain), QJAL_OK);
  EXPECT_FLOAT_EQ(gain, 0.5f);
  EXPECT_FLOAT_EQ(SourceOf(handle)->targetGain, 0.5f);
  Advance(250);
  QJAL_Tick();
  EXPECT_EQ(SourceOf(handle)->targetGain, 0.0f) << "exactly the target in the first tick after the end";
  // A finished ramp leaves the list at the tick that writes its final value.
  EXPECT_EQ(RampingParams_Count(), 0u);

  ASSERT_EQ(QJAL_AudioSetGain(tone_, 1000, 0.5f), QJAL_OK);  // the asset's gain multiplies in
  ASSERT_EQ(QJAL_AudioSetGain(handle, 0, 0.5f), QJAL_OK);
  Advance(1000);
  QJAL_Tick();
  // The asset's ramp has reached 0.5 and the voice's own gain is 0.5, so the source gets 0.25.
  EXPECT_FLOAT_EQ(SourceOf(handle)->targetGain, 0.25f);
  EXPECT_EQ(QJAL_AudioSetGain(99, 0, 1.0f), QJAL_ERR_INVALID_INDEX);
  // Small numbers are looked up as assets and large ones as voices, which is why these two calls
  // fail with different errors.
  EXPECT_EQ(QJAL_AudioSetGain(handle + 1, 0, 1.0f), QJAL_ERR_INVALID_INSTANCE);
}

TEST_F(VoiceTest, PitchProductsAreLimitedWithOneWarning) {
  int32_t handle = Play(tone_);
  ASSERT_EQ(QJAL_AudioSetPitch(tone_, 10.0f), QJAL_OK);
  // Drops whatever the asset's change logged, so the count below covers the voice's change alone.
  LogCapture::Take();
  ASSERT_EQ(QJAL_AudioSetPitch(handle, 30.0f), QJAL_OK);
  // The asset's 10 times the voice's 30 is 300, and the limit applies to that product, not to
  // either factor.
  EXPECT_EQ(SourceOf(handle)->pitch, 256.0f);
  auto lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Warning: Source pitch was clipped to 256.000000\n");

  CNoise* voice = VoiceOf(handle);
  voice->m_decoding = true;  // as a compressed voice
  voice->m_pitch = 0.5f;
  // 10 times 0.5 is 5, fine for a sound in memory but above the limit of 4 for a decoding one.
  // That is why a second line explains the lower limit.
  EXPECT_EQ(AudioPropsCalc::CalcPitch(voice), 4.0f);
  lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Warning: Source pitch was clipped to 4.000000\n");
  EXPECT_EQ(lines[1].text, "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n");
  EXPECT_EQ(lines[1].level, QJAL_LOG_NOTE);

  float pitch = 0.0f;
  ASSERT_EQ(QJAL_AudioSetPitch(handle, -1.0f), QJAL_OK);
  ASSERT_EQ(QJAL_AudioGetPitch(handle, &pitch), QJAL_OK);
  // A pitch of zero or less is never stored; the smallest positive normal float takes its place.
  EXPECT_EQ(pitch, FLT_MIN);
}

TEST_F(VoiceTest, AnAssetAnswersItsPitchWithNoVoices) {
  ASSERT_EQ(QJAL_AudioSetPitch(tone_, 2.0f), QJAL_OK);
  // Starting the engine creates no voices, so the pitch has to come from the asset itself.
  ASSERT_TRUE(Audio_Voices().empty());
  float pitch = 0.0f;
  ASSERT_EQ(QJAL_AudioGetPitch(tone_, &pitch), QJAL_OK);
  EXPECT_EQ(pitch, 2.0f);
}

TEST_F(VoiceTest, PositionsOfAssetsAndWaitingVoices) {
  // The position must be below the duration, so even the exact end is refused and the stored
  // position stays unchanged.
  EXPECT_EQ(QJAL_AudioSetPlaybackPosition(tone_, 1.0f), QJAL_ERR_INVALID_VALUE) << "exactly the duration";
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio playback position cannot be greater than its duration\n");
  ASSERT_EQ(QJAL_AudioSetPlaybackPosition(tone_, 0.5f), QJAL_OK);
  float seconds = -1.0f;
  ASSERT_EQ(QJAL_AudioGetPlaybackPosition(tone_, &seconds), QJAL_OK);
  EXPECT_EQ(seconds, 0.5f);
  EXPECT_EQ(QJAL_AudioSetPlaybackPosition(200003, 0.1f), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio queues do not support seek operations\n");
  // A negative number is reported as a missing voice, not as a bad asset index.
  EXPECT_EQ(QJAL_AudioGetPlaybackPosition(-3, &seconds), QJAL_ERR_INVALID_INSTANCE);

  int32_t handle = Play(tone_);
  ASSERT_EQ(QJAL_AudioGetPlaybackPosition(handle, &seconds), QJAL_OK);
  EXPECT_EQ(seconds, 0.5f) << "a waiting voice without an offset reports the asset's start";
  ASSERT_EQ(QJAL_AudioSetPlaybackPosition(handle, 0.25f), QJAL_OK);
  ASSERT_EQ(StateOf(handle), AL_WAITING);
  ASSERT_EQ(QJAL_AudioGetPlaybackPosition(handle, &seconds), QJAL_OK);
  // The voice hasn't started, so the position is kept with it and overrides the asset's 0.5.
  EXPECT_EQ(seconds, 0.25f);
  Render(4800);
  ASSERT_EQ(QJAL_AudioGetPlaybackPosition(handle, &seconds), QJAL_OK);
  // 4800 frames are 0.1 seconds, added to the 0.25 where the voice began.
  EXPECT_NEAR(seconds, 0.35f, 1e-4) << "a playing voice reports its source";
}

// One step in a sequence: which end of the loop to set, the value asked for, the value expected
// back, and the warning if it was clipped.
struct LoopCase {
  const char* call;
  double value;
  double stored;
  const char* warning;  // null: none
};

TEST_F(VoiceTest, LoopPointsAreClippedWithTheirWarningsForAssetsAndVoices) {
  // The rows run in order and build on each other. The end clipped from 3 to 1 is then set to
  // 0.75, which is what limits the start of 0.9; the start of 0.5 later holds up the end of 0.25.
  const LoopCase cases[] = {
      {"end", 0.0, 0.0, nullptr},
      {"end", -1.0, 0.0,
       "Warning: Loop end (-1.000000) was clipped to 0.000000 as it cannot be less than the loop start "
       "(0.000000)\n"},
      {"end", 3.0, 1.0,
       "Warning: Loop end (3.000000) was clipped to 1.000000 as it cannot be greater than the duration\n"},
      {"end", 0.75, 0.75, nullptr},
      {"start", 0.9, 0.75,
       "Warning: Loop start (0.900000) was clipped to 0.750000 as it cannot be greater than the loop end "
       "(0.750000)\n"},
      {"start", -0.5, 0.0,
       "Warning: Loop start was clipped to 0.000000 as it cannot be negative (-0.500000)\n"},
      {"start", 0.5, 0.5, nullptr},
      {"end", 0.25, 0.5,
       "Warning: Loop end (0.250000) was clipped to 0.500000 as it cannot be less than the loop start "
       "(0.500000)\n"},
  };
  int32_t handle = Play(tone_);
  // A voice keeps its own loop points, so after the voice's run the asset still begins from its
  // defaults and the same table applies.
  for (int32_t sound : {handle, tone_}) {
    for (const LoopCase& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << (sound == tone_ ? "asset " : "voice ") << c.call << " " << c.value);
      const bool end = std::string(c.call) == "end";
      ASSERT_EQ(end ? QJAL_LoopSetEnd(sound, c.value) : QJAL_LoopSetStart(sound, c.value), QJAL_OK);
      double stored = -9.0;
      ASSERT_EQ(end ? QJAL_LoopGetEnd(sound, &stored) : QJAL_LoopGetStart(sound, &stored), QJAL_OK);
      EXPECT_DOUBLE_EQ(stored, c.stored);
      auto lines = Warnings();
      ASSERT_EQ(lines.size(), c.warning ? 1u : 0u);
      if (c.warning) {
        EXPECT_EQ(lines[0], c.warning);
      }
    }
  }
  double end = 0.0;
  ASSERT_EQ(QJAL_LoopGetEnd(handle, &end), QJAL_OK);
  EXPECT_DOUBLE_EQ(end, 0.5) << "an asset's loop change reaches its voices";
  // Start and end are both 0.5 seconds, or frame 24000. An empty loop could never advance, so the
  // end is one frame later.
  EXPECT_EQ(SourceOf(handle)->currentBuffer->loopEnd, 24001u) << "the core keeps a loop one frame long";

  QJAL_Asset unknown{"snd_unknown", nullptr, QJAL_ASSET_WAV, 1.0f, 0, 99, -1.0f};
  int32_t id = -1;
  ASSERT_EQ(QJAL_AudioCreate(&unknown, &id), QJAL_OK);
  // Without a valid duration there is no upper limit to clip against, so the call fails instead of
  // clipping.
  EXPECT_EQ(QJAL_LoopSetEnd(id, 1.0), QJAL_ERR_FAILED);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio asset did not have a valid duration\n");
  EXPECT_EQ(QJAL_LoopSetStart(77, 1.0), QJAL_ERR_INVALID_INDEX);
  EXPECT_EQ(QJAL_LoopSetStart(handle + 100, 1.0), QJAL_ERR_INVALID_INSTANCE);
}

// The core keeps one loop section per buffer, and every voice of a loaded
// asset plays from the asset's one buffer: a voice's loop point is written
// there, so every voice of the asset sounding at the time loops by it, while
// the asset's own points stay as they were and the next voice started puts
// them back.
TEST_F(VoiceTest, AVoicesLoopPointIsWrittenIntoItsAssetsSharedBuffer) {
  const int32_t first = Play(tone_);
  const int32_t second = Play(tone_);
  ALbuffer* shared = SourceOf(first)->currentBuffer;
  ASSERT_NE(shared, nullptr);
  // Both sources point to the same buffer, so the change made through the first handle below also
  // alters the loop of the second.
  ASSERT_EQ(SourceOf(second)->currentBuffer, shared);
  ASSERT_EQ(QJAL_LoopSetStart(first, 0.25), QJAL_OK);
  ASSERT_EQ(QJAL_LoopSetEnd(first, 0.75), QJAL_OK);
  // At 48000 frames per second, 0.25 seconds is frame 12000 and 0.75 seconds is frame 36000.
  EXPECT_EQ(shared->loopStart, 12000u);
  EXPECT_EQ(shared->loopEnd, 36000u);
  double seconds = -1.0;
  ASSERT_EQ(QJAL_LoopGetStart(first, &seconds), QJAL_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.25);
  ASSERT_EQ(QJAL_LoopGetStart(tone_, &seconds), QJAL_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.0) << "the asset's own point is not the voice's";
  ASSERT_EQ(QJAL_LoopGetEnd(tone_, &seconds), QJAL_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.0);

  const int32_t third = Play(tone_);
  ASSERT_EQ(SourceOf(third)->currentBuffer, shared);
  EXPECT_EQ(shared->loopStart, 0u) << "a new voice starts from the asset's points";
  // The asset's end point is stored as 0, which stands for the whole sound, so the buffer gets its
  // full 48000 frames.
  EXPECT_EQ(shared->loopEnd, 48000u);
}

TEST_F(VoiceTest, LoopStateOnlyForLiveVoices) {
  int32_t handle = Play(tone_);
  ASSERT_EQ(QJAL_LoopSetState(handle, true), QJAL_OK);
  bool looping = false;
  ASSERT_EQ(QJAL_LoopGetState(handle, &looping), QJAL_OK);
  EXPECT_TRUE(looping);
  EXPECT_EQ(SourceOf(handle)->looping, 1);
  // Unlike the loop points, the loop state can't be asked of an asset: its index is treated as an
  // unknown voice.
  EXPECT_EQ(QJAL_LoopGetState(tone_, &looping), QJAL_ERR_INVALID_INSTANCE) << "voice handles only";
  int32_t asset = -1;
  ASSERT_EQ(QJAL_AudioGetIdFromVoice(handle, &asset), QJAL_OK);
  EXPECT_EQ(asset, tone_);
}

}  // namespace
}  // namespace qjal_test
