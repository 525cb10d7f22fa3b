// Sync groups: sample-aligned tracks, the state machine with its refusals,
// ticks that notice ended voices, and the engine's slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "QJAL/src/SyncGroup.h"
#include "QJAL/src/SyncGroupApi.h"
#include "VorbisFixture.h"

namespace qjal_test {
namespace {

// Exercises sync groups through the library's C calls and checks the outcome in the rendered
// samples, the voice table and the log. The helpers build sawtooth assets and groups, read a
// group's state, and cut rendered output at its first non-zero sample. Audio advances when a test
// renders, while a group notices that its voices have ended at QJAL_Tick, so the tests render past
// an end or a fade, tick, and then read the state. Refused requests still return QJAL_OK, which
// makes the captured log part of what is checked.
class SyncGroupTest : public LibraryTest {
 protected:
  // A sawtooth, so a track one sample late shows in the mix.
  int32_t AddSaw(const char* name, int frames) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    // Adding 1 keeps every sample above zero, so the onset search can't skip the first frame.
    // Neighbouring samples differ by 97 until the wrap: frame 206 holds 19983 and frame 207 holds
    // 80. Two such tracks can sum to 40000, beyond the 16-bit range, so an exact doubling also
    // needs a float mix that isn't clipped.
    for (int i = 0; i < frames; ++i) pcm[static_cast<size_t>(i)] = static_cast<int16_t>(1 + (i * 97) % 20000);
    return AddAsset(name, WavWriter::Mono16(pcm, 48000), frames / 48000.0);
  }
  static int32_t Group(const std::vector<int32_t>& sounds, bool loop = false) {
    int32_t group = -1, track = -1;
    // The helper returns a value, so it can't use ASSERT; a failed create shows as an expectation
    // failure and leaves the handle at -1.
    EXPECT_EQ(QJAL_SyncGroupCreate(loop, &group), QJAL_OK);
    for (int32_t sound : sounds) EXPECT_EQ(QJAL_SyncGroupAddSound(group, sound, &track), QJAL_OK);
    return group;
  }
  // Reads the internal state, which tells STOPPING and PAUSED apart where the public query gives a
  // bool. The lookup result is dereferenced unchecked, so the handle must belong to an existing
  // group.
  static int32_t State(int32_t group) { return Engine::GetSyncGroup(group)->GetState(); }
  static bool Playing(int32_t group) {
    bool playing = false;
    EXPECT_EQ(QJAL_SyncGroupIsPlaying(group, &playing), QJAL_OK);
    return playing;
  }
  // The mix from the first sounding frame on.
  std::vector<float> RenderFromOnset(int frames) {
    std::vector<float> out;
    // Renders whole blocks of 480, so a length that isn't a multiple is rounded up; 14400 frames
    // take 30 blocks.
    for (int done = 0; done < frames; done += 480) {
      const float* mix = Render(480);
      out.insert(out.end(), mix, mix + 480);
    }
    // The comparison with zero is exact, and silence after the sound is kept. If nothing sounded,
    // onset reaches the end and the result is empty, which the callers' size checks catch.
    size_t onset = 0;
    while (onset < out.size() && out[onset] == 0.0f) ++onset;
    return std::vector<float>(out.begin() + static_cast<long>(onset), out.end());
  }
  int32_t saw_ = -1, twin_ = -1;
};

TEST_F(SyncGroupTest, TwoIdenticalTracksRenderWithoutASampleOfDifference) {
  saw_ = AddSaw("snd_saw", 9600);
  twin_ = AddSaw("snd_twin", 9600);
  Start();
  const int32_t single = Group({saw_});
  ASSERT_EQ(QJAL_SyncGroupPlay(single), QJAL_OK);
  // The 9600 frames of sound are followed by up to 4800 of silence, enough for the voice to end
  // before the tick looks at it.
  const std::vector<float> alone = RenderFromOnset(14400);
  QJAL_Tick();
  ASSERT_EQ(State(single), SyncGroup::STOPPED) << "its voice ended";

  const int32_t pair = Group({saw_, twin_});
  ASSERT_EQ(QJAL_SyncGroupPlay(pair), QJAL_OK);
  const std::vector<float> both = RenderFromOnset(14400);
  // Guards against comparing two silent renders, which would trivially match. The next check keeps
  // both[i] within bounds in the loop.
  ASSERT_GT(alone.size(), 9000u);
  ASSERT_GE(both.size(), alone.size());
  size_t differences = 0;
  // Doubling a float is exact, so no tolerance is needed. A twin starting one sample late would
  // add a neighbour 97 steps away and be counted almost everywhere.
  for (size_t i = 0; i < alone.size(); ++i) differences += both[i] != 2.0f * alone[i] ? 1 : 0;
  EXPECT_EQ(differences, 0u);
}

// A decoding track has to wait for its first block; the anchor holds the
// plain track back until then, so both still start on the same sample.
TEST_F(SyncGroupTest, APlainAndADecodingTrackStartTogether) {
  Engine::SetThreadMode(THREAD_MODE_CALLER);  // the test decodes through QJAL_SubTick
  const int frames = 9600;
  const std::vector<uint8_t> bytes = EncodeSine(frames, 1, 48000);
  // The plain track is made from the decoder's own output, so both tracks carry the same signal
  // and the pair should be twice the plain track alone, whatever the lossy encoding changed.
  const std::vector<int16_t> decoded = DecodeVorbis(bytes);
  const double seconds = frames / 48000.0;
  saw_ = AddAsset("snd_plain", WavWriter::Mono16(decoded, 48000), seconds);
  twin_ = AddAsset("snd_compressed", bytes, seconds, QJAL_ASSET_COMPRESSED);
  Start();
  const auto renderDecoding = [this](int32_t group) {
    EXPECT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
    std::vector<float> out;
    // Decoding happens after each rendered block, so the compressed track has nothing to play in
    // the first one. The 30 blocks give 14400 frames, leaving 4800 beyond the sound for that wait.
    for (int i = 0; i < 30; ++i) {
      const float* mix = Render(480);
      out.insert(out.end(), mix, mix + 480);
      QJAL_SubTick();
    }
    size_t onset = 0;
    while (onset < out.size() && out[onset] == 0.0f) ++onset;
    // Lets the group notice its ended voices before the lambda runs again with the next group.
    QJAL_Tick();
    return std::vector<float>(out.begin() + static_cast<long>(onset), out.end());
  };
  const std::vector<float> alone = renderDecoding(Group({saw_}));
  const std::vector<float> both = renderDecoding(Group({saw_, twin_}));
  // The mode is engine-wide, so it is put back before the ASSERT below, which would leave the test
  // on failure.
  Engine::SetThreadMode(Engine::THREAD_MODE);
  const size_t n = std::min(alone.size(), both.size());
  ASSERT_GT(n, 9600u) << "the whole sound is compared";
  size_t differences = 0;
  // The two tracks reach the mixer by different paths, so a small tolerance is allowed. At 1e-6 it
  // is still far below one 16-bit step, about 3e-5.
  for (size_t i = 0; i < n; ++i) differences += std::fabs(both[i] - 2.0f * alone[i]) > 1e-6f ? 1 : 0;
  EXPECT_EQ(differences, 0u);
}

TEST_F(SyncGroupTest, StopFadesAPlayingGroupAndPlayRestartsAStoppingOne) {
  saw_ = AddSaw("snd_saw", 48000);
  twin_ = AddSaw("snd_twin", 48000);
  Start();
  const int32_t group = Group({saw_, twin_});
  float position = -1.0f;
  ASSERT_EQ(QJAL_SyncGroupGetPlaybackPosition(group, &position), QJAL_OK);
  EXPECT_EQ(position, 0.0f) << "a stopped group";
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  // Ten blocks are 4800 frames, 0.1 seconds into a one-second sound, so the later position of zero
  // can only come from a restart.
  for (int i = 0; i < 10; ++i) Render(480);
  ASSERT_EQ(QJAL_SyncGroupGetPlaybackPosition(group, &position), QJAL_OK);
  EXPECT_GT(position, 0.0f);
  const int32_t firstVoice = Audio_Voices()[0]->m_handle;

  ASSERT_EQ(QJAL_SyncGroupStop(group), QJAL_OK);
  EXPECT_EQ(State(group), SyncGroup::STOPPING);
  EXPECT_FALSE(Playing(group));
  // Nothing was rendered since the stop, so the fade has had no frames to run through and the tick
  // must leave the group stopping.
  QJAL_Tick();
  EXPECT_EQ(State(group), SyncGroup::STOPPING) << "the fade has not ended";
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  EXPECT_EQ(State(group), SyncGroup::PLAYING);
  ASSERT_EQ(QJAL_SyncGroupGetPlaybackPosition(group, &position), QJAL_OK);
  EXPECT_EQ(position, 0.0f) << "from the beginning";
  EXPECT_GT(Audio_Voices()[0]->m_handle, firstVoice) << "on fresh voices";
  EXPECT_TRUE(LogCapture::Take().empty());
  int stopped = 0;
  QJAL_Tick();
  // Only the two voices of the first play have ended. Those of the second are still live and add
  // no event.
  for (const QJAL_EndOfPlaybackEvent& e : Events()) stopped += e.was_stopped ? 1 : 0;
  EXPECT_EQ(stopped, 2) << "the first play's tracks end as stopped";
}

TEST_F(SyncGroupTest, APausedGroupCountsAsPlayingAndStopsAtOnce) {
  saw_ = AddSaw("snd_saw", 48000);
  Start();
  const int32_t group = Group({saw_});
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  Render(480);
  ASSERT_EQ(QJAL_SyncGroupPause(group), QJAL_OK);
  bool paused = false;
  ASSERT_EQ(QJAL_SyncGroupIsPaused(group, &paused), QJAL_OK);
  EXPECT_TRUE(paused);
  // The playing query also answers true for a paused group, so a caller needs the paused query to
  // tell them apart.
  EXPECT_TRUE(Playing(group));
  ASSERT_EQ(QJAL_SyncGroupStop(group), QJAL_OK);
  // A playing group passes through STOPPING while it fades; a paused one goes straight to STOPPED,
  // and its voice is released without a tick.
  EXPECT_EQ(State(group), SyncGroup::STOPPED);
  EXPECT_FALSE(Audio_Voices()[0]->m_active);
}

TEST_F(SyncGroupTest, PauseAllAndResumeAllReachSyncGroups) {
  saw_ = AddSaw("snd_saw", 48000);
  Start();
  const int32_t group = Group({saw_});
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  ASSERT_EQ(QJAL_AudioPauseAll(), QJAL_OK);
  EXPECT_EQ(State(group), SyncGroup::PAUSED);
  ASSERT_EQ(QJAL_AudioResumeAll(), QJAL_OK);
  EXPECT_EQ(State(group), SyncGroup::PLAYING);
  EXPECT_TRUE(LogCapture::Take().empty());
}

TEST_F(SyncGroupTest, EachRefusalLogsOnceAndChangesNothing) {
  saw_ = AddSaw("snd_saw", 48000);
  Start();
  const int32_t empty = Group({});
  const int32_t stopped = Group({saw_});
  const int32_t playing = Group({saw_});
  ASSERT_EQ(QJAL_SyncGroupPlay(playing), QJAL_OK);
  // The three groups are shared between the rows, which works only because a refusal leaves the
  // group as it was.
  const struct {
    const char* text;
    int32_t group;
    qjal_result_t (*call)(int32_t);
  } cases[] = {
      {"Error: Cannot play a sync group that contains no tracks\n", empty, QJAL_SyncGroupPlay},
      {"Error: Cannot pause a sync group that isn't playing\n", stopped, QJAL_SyncGroupPause},
      {"Error: Cannot resume a sync group that isn't paused\n", stopped, QJAL_SyncGroupResume},
      {"Error: Cannot stop a sync group that isn't playing\n", stopped, QJAL_SyncGroupStop},
      {"Error: Cannot play a sync group that isn't stopped\n", playing, QJAL_SyncGroupPlay},
      {"Error: Cannot resume a sync group that isn't paused\n", playing, QJAL_SyncGroupResume},
      {"Error: Cannot add assets to a sync group that isn't stopped\n", playing,
       [](int32_t g) {
         int32_t track = -1;
         // The sound is checked before the group, so sound 0 must be a loaded asset for the call
         // to get as far as the group's state.
         return QJAL_SyncGroupAddSound(g, 0, &track);
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    const int32_t before = State(row.group);
    const size_t tracks = Engine::GetSyncGroup(row.group)->GetSize();
    // The refusal is not in the return value: the call reports success and only the log line
    // tells.
    EXPECT_EQ(row.call(row.group), QJAL_OK);
    const auto lines = LogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, row.text);
    EXPECT_EQ(lines[0].level, QJAL_LOG_ERROR);
    EXPECT_EQ(State(row.group), before);
    EXPECT_EQ(Engine::GetSyncGroup(row.group)->GetSize(), tracks);
  }
}

TEST_F(SyncGroupTest, ATrackAddedWhileStoppingEndsAtTheNextTick) {
  saw_ = AddSaw("snd_saw", 48000);
  twin_ = AddSaw("snd_twin", 48000);
  Start();
  const int32_t group = Group({saw_});
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  Render(480);
  ASSERT_EQ(QJAL_SyncGroupStop(group), QJAL_OK);
  int32_t track = -1;
  // Adding is accepted while the group is stopping, but the new track has no voice until the next
  // play. It must not hold up the change to STOPPED.
  ASSERT_EQ(QJAL_SyncGroupAddSound(group, twin_, &track), QJAL_OK);
  EXPECT_EQ(track, 1);
  // This renders 32000 frames, which with the 480 before stays short of the sound's 48000. The
  // voice therefore ends by its fade and not by running out.
  for (int i = 0; i < 20; ++i) Render(1600);  // past the fade
  QJAL_Tick();
  EXPECT_EQ(State(group), SyncGroup::STOPPED);
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  EXPECT_EQ(State(group), SyncGroup::PLAYING) << "both tracks play now";
}

// A track that ended frees its voice at the tick, and a plain request may
// take it while the group's other track plays on.
TEST_F(SyncGroupTest, TheGroupLeavesAVoiceItsEndedTrackGaveUp) {
  saw_ = AddSaw("snd_short", 480);
  twin_ = AddSaw("snd_long", 48000);
  const int32_t other = AddSaw("snd_other", 48000);
  Start();
  const int32_t group = Group({saw_, twin_});
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  // 1920 frames run well past the 480 of the short track and leave the long one playing.
  for (int i = 0; i < 4; ++i) Render(480);
  QJAL_Tick();
  ASSERT_EQ(State(group), SyncGroup::PLAYING) << "the long track plays on";
  const int32_t plain = Play(other);
  ASSERT_EQ(VoiceOf(plain)->m_sourceSlot, 0) << "the short track's voice, taken again";
  Render(480);
  // The order matters: pause needs a playing group, resume a paused one and stop a playing one, so
  // each call really acts instead of being refused.
  const struct {
    const char* name;
    qjal_result_t (*call)(int32_t);
  } calls[] = {
      {"pause", QJAL_SyncGroupPause}, {"resume", QJAL_SyncGroupResume}, {"stop", QJAL_SyncGroupStop}};
  for (const auto& row : calls) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(row.call(group), QJAL_OK);
    // The group's ended track once used this voice. A group call that went by the slot alone would
    // pause or stop the plain sound here.
    EXPECT_TRUE(VoiceOf(plain)->IsLive());
    EXPECT_EQ(StateOf(plain), AL_PLAYING);
  }
  EXPECT_EQ(State(group), SyncGroup::STOPPING);
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);  // force-stops the stopping group first
  EXPECT_EQ(StateOf(plain), AL_PLAYING);
}

TEST_F(SyncGroupTest, ALoopingGroupPlaysOnAndAPlainOneStopsWithItsVoices) {
  saw_ = AddSaw("snd_saw", 960);
  Start();
  const int32_t plain = Group({saw_}), looping = Group({saw_}, true);
  ASSERT_EQ(QJAL_SyncGroupPlay(plain), QJAL_OK);
  ASSERT_EQ(QJAL_SyncGroupPlay(looping), QJAL_OK);
  // 4800 frames are five times the sound's 960, so only looping can keep a voice going.
  for (int i = 0; i < 10; ++i) Render(480);
  QJAL_Tick();
  EXPECT_EQ(State(plain), SyncGroup::STOPPED);
  EXPECT_EQ(State(looping), SyncGroup::PLAYING);
}

TEST_F(SyncGroupTest, APlayThatFailsPartWayReleasesTheVoicesItTook) {
  saw_ = AddSaw("snd_saw", 48000);
  twin_ = AddSaw("snd_twin", 48000);
  Start();
  // With a single voice the first track gets it and the second finds none, which makes the play
  // fail halfway.
  ASSERT_EQ(QJAL_EngineSetNumVoices(1), QJAL_OK);
  const int32_t group = Group({saw_, twin_});
  ASSERT_EQ(QJAL_SyncGroupPlay(group), QJAL_OK);
  const auto lines = LogCapture::Take();
  ASSERT_FALSE(lines.empty());
  // The failed play still returned QJAL_OK. Only the last line is compared because changing the
  // voice count logs a note of its own.
  EXPECT_EQ(lines.back().text, "Error: Failed to play sync group - could not acquire voice for channel\n");
  EXPECT_EQ(State(group), SyncGroup::STOPPED);
  ASSERT_EQ(Audio_Voices().size(), 1u);
  EXPECT_FALSE(Audio_Voices()[0]->m_active) << "the first track's voice was given back";
  EXPECT_NE(Play(saw_), -1) << "and a plain request can take it";
  QJAL_Tick();
  const auto events = Events();
  // The one event belongs to the voice that was given back; the plain sound is still live.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].was_stopped);
}

TEST_F(SyncGroupTest, ChangingTheVoiceCountStopsPlayingGroupsAndTheyPlayAgain) {
  saw_ = AddSaw("snd_saw", 48000);
  Start();
  const int32_t playing = Group({saw_}), stopping = Group({saw_});
  ASSERT_EQ(QJAL_SyncGroupPlay(playing), QJAL_OK);
  ASSERT_EQ(QJAL_SyncGroupPlay(stopping), QJAL_OK);
  Render(480);
  ASSERT_EQ(QJAL_SyncGroupStop(stopping), QJAL_OK);
  ASSERT_EQ(State(stopping), SyncGroup::STOPPING);
  ASSERT_EQ(QJAL_EngineSetNumVoices(4), QJAL_OK);  // frees every voice the groups held
  EXPECT_EQ(State(playing), SyncGroup::STOPPED);
  // The fading group is stopped at once too, without waiting for a tick, because the voice it was
  // fading no longer exists.
  EXPECT_EQ(State(stopping), SyncGroup::STOPPED);
  QJAL_Tick();
  ASSERT_EQ(QJAL_SyncGroupPlay(playing), QJAL_OK);
  ASSERT_EQ(QJAL_SyncGroupPlay(stopping), QJAL_OK);
  EXPECT_TRUE(Playing(playing));
  EXPECT_TRUE(Playing(stopping));
  ASSERT_EQ(QJAL_SyncGroupStop(playing), QJAL_OK);
}

TEST_F(SyncGroupTest, AddingChecksTheSoundBeforeTheGroup) {
  saw_ = AddSaw("snd_saw", 480);
  QJAL_Asset record{"snd_elsewhere", nullptr, QJAL_ASSET_WAV, 1.0f, 3, 0, 1.0f};
  int32_t unloaded = -1, track = -1;
  ASSERT_EQ(QJAL_AudioCreate(&record, &unloaded), QJAL_OK);
  Start();
  const struct {
    int32_t group, sound;
    qjal_result_t result;
    // Every row names group 9, which doesn't exist, so a sound error can only appear if the sound
    // is checked first. The group error surfaces in the last row, where the sound is good.
    const char* text;
  } cases[] = {
      {9, 77, QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio asset\n"},
      {9, unloaded, QJAL_ERR_INVALID_REQUEST, "Audio group for asset has not been loaded\n"},
      {9, saw_, QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio sync group\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(QJAL_SyncGroupAddSound(row.group, row.sound, &track), row.result);
    EXPECT_STREQ(QJAL_GetErrorMsg(), row.text);
  }
  // No group has been created in this test, so getting the null error shows that the out pointer
  // is checked before the group is looked up.
  EXPECT_EQ(QJAL_SyncGroupAddSound(0, saw_, nullptr), QJAL_ERR_NULL_PARAMETER);
}

TEST_F(SyncGroupTest, AFreedHandleIsReused) {
  Start();
  const int32_t first = Group({}), second = Group({});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ASSERT_EQ(QJAL_SyncGroupFree(0), QJAL_OK);
  EXPECT_EQ(QJAL_SyncGroupFree(0), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio sync group\n");
  EXPECT_EQ(QJAL_SyncGroupPlay(-1), QJAL_ERR_INVALID_INDEX);
  // Handle 1 is still in use, so the new group fills the freed slot 0 instead of being appended as
  // 2.
  EXPECT_EQ(Group({}), 0);
}

}  // namespace
}  // namespace qjal_test
