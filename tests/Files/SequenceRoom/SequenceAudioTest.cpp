// Audio tracks over the real audio front end on the offline output device:
// where a key's sound starts forward and backward, a turn restarting it, an
// invisible track silent, a finished instance stopping its sounds and
// keeping its emitters; and text tracks switching their effects.
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/SequenceRoom/TrackUpdate.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Sequence/TrackTestSupport.h"

namespace {

TEST(SequenceSoundOffsetTest, ForwardFromTheKeyBackwardFromTheLastFrameInSeconds) {
  const struct {
    int direction;
    float head, key, length, rate;
    double seconds;
  } cases[] = {
      {1, 15, 10, 40, 30, 5.0 / 30},   // five frames into the keyframe
      {-1, 45, 10, 40, 30, 4.0 / 30},  // from frame 49 back to 45
      {-1, 60, 10, 40, 30, 0},         // past the keyframe's end: not below 0
      {1, 15, 10, 40, 0, 5},           // no rate: frames as they are
      {1, 15, 10, 40, -30, 5},         // a backward rate is not divided by
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(SequenceSoundStartOffset(c.direction, c.head, c.key, c.length, c.rate), c.seconds)
        << c.direction << " " << c.head << " " << c.rate;
}

class SequenceAudioTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    Audio_Reset();
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    Audio_Init();
    // Ten seconds of 8-bit sound at 8 kHz.
    m_buffer = CreateBuffer(80000, eBuffer_Format_Fixed, 1);
    GetIBuffer(m_buffer)->SetUsedSize(80000);
    m_sound = Audio_BufferSoundCreate(m_buffer, eBuffer_U8, 8000, 0, 80000, 0);
    ASSERT_NE(m_sound, -1);
  }
  void TearDown() override {
    Audio_SoundStopAll(true);
    Audio_BufferSoundFree(m_sound);
    FreeIBuffer(m_buffer);
    g_SequenceManager.Clean();
    TrackTest::TearDown();
    QJAL_Quit();
    Audio_Reset();
    SetPlatformOutputOpener(nullptr);
  }

  // A sequence of 100 frames at 30 a second with one audio keyframe over
  // [10, 50), and a playing instance of it with its emitter made.
  void Build() {
    m_sequence = g_SequenceManager.GetNewSequence();
    m_sequence->length = 100;
    m_track = new CSequenceAudioTrack();
    auto* key = new CAudioTrackKey();
    key->soundIndex = m_sound;
    ASSERT_TRUE(m_track->keyframeStore->AddKeyframeCommon(10, 40, false, false,
                                                          Channels<CAudioTrackKey>({{0, key}})));
    m_sequence->AddTrack(m_track);
    m_playing = g_SequenceManager.GetNewInstance();
    m_playing->sequence = m_sequence->id;
    SeqStackPush onSequence(m_sequence);
    m_playing->SetupAudioEmitters(m_sequence->lastTrack);
    ASSERT_EQ(m_playing->audioInfo.size(), 1u);
  }
  CSeqTrackAudioInfo& Entry() { return m_playing->audioInfo.begin()->second; }
  // One visit of the tracks at `head`, coming from `last`.
  void Visit(float last, float head, float direction) {
    qjMatrix identity;
    qjMatrix::SetIdentity(&identity);
    SeqStackPush onSequence(m_sequence);
    HandleUpdateTracks(nullptr, m_sequence, m_playing, &m_playing->activeTracks, m_playing, head, last,
                       direction, identity, nullptr, m_sequence->lastTrack, false);
    EXPECT_EQ(g_SeqStack.count, 1);
  }

  int m_buffer = -1;
  int32_t m_sound = -1;
  CSequence* m_sequence = nullptr;
  CSequenceAudioTrack* m_track = nullptr;
  CSequenceInstance* m_playing = nullptr;
};

TEST_F(SequenceAudioTest, AKeyStartsWhereTheHeadIsInItsDirection) {
  Build();
  const struct {
    float last, head, direction;
    float seconds;
  } cases[] = {{14, 15, 1, 5.0f / 30}, {46, 45, -1, 4.0f / 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    Audio_SoundStopAll(true);
    Entry().soundIndex = -1;
    Visit(c.last, c.head, c.direction);
    const int32_t voice = Entry().soundIndex;
    ASSERT_NE(voice, -1);
    EXPECT_TRUE(Audio_SoundIsPlaying(voice));
    EXPECT_NEAR(Audio_SoundGetPlaybackPosition(voice), c.seconds, 1e-3);
    EXPECT_EQ(Entry().direction, int32_t(c.direction));
    EXPECT_EQ(m_playing->activeTracks->values.soundIndex, voice);
    EXPECT_EQ(m_playing->activeTracks->values.emitterIndex, Entry().emitterIndex);
  }
}

TEST_F(SequenceAudioTest, TurningRestartsAndLeavingTheKeyframeStops) {
  Build();
  Visit(19, 20, 1);
  const int32_t forward = Entry().soundIndex;
  ASSERT_NE(forward, -1);
  Visit(20, 21, 1);
  EXPECT_EQ(Entry().soundIndex, forward) << "still playing: only updated";
  Visit(21, 20.5f, -1);
  EXPECT_NE(Entry().soundIndex, forward) << "a turn restarts it";
  EXPECT_NE(Entry().soundIndex, -1);
  EXPECT_FALSE(Audio_SoundIsPlaying(forward));
  EXPECT_EQ(Entry().direction, -1);
  const int32_t emitter = Entry().emitterIndex;
  Visit(20.5f, 60, 1);
  EXPECT_EQ(Entry().soundIndex, -1) << "outside its keyframe";
  EXPECT_EQ(Entry().emitterIndex, emitter);
}

TEST_F(SequenceAudioTest, AnInvisibleTrackIsSilentAndAFinishedInstanceStopsButKeepsItsEmitters) {
  Build();
  m_track->SetTag(new TagInvisible());
  Visit(19, 20, 1);
  EXPECT_EQ(Entry().soundIndex, -1);
  EXPECT_EQ(m_playing->activeTracks->values.soundIndex, -1);
  m_track->RemoveTag(TRACK_TAG_INVISIBLE);
  Visit(20, 21, 1);
  const int32_t voice = Entry().soundIndex;
  ASSERT_NE(voice, -1);
  m_playing->finished = true;
  Visit(21, 21, 1);
  EXPECT_EQ(Entry().soundIndex, -1);
  EXPECT_FALSE(Audio_SoundIsPlaying(voice));
  EXPECT_TRUE(Audio_EmitterExists(Entry().emitterIndex));
}

// A text track whose keyframe covers the head switches its effects from the
// node's text values; without one they are left as they were.
TEST_F(TrackTest, TextEffectsSwitchFromTheValuesGivenUnderAKeyframe) {
  auto* text = new CSequenceTextTrack();
  ASSERT_TRUE(text->keyframeStore->AddKeyframeCommon(0, 10, false, false, new ChannelMap<CTextTrackKey>()));
  const struct {
    int32_t role;
    float value;
    bool effects, glow, outline, shadow;
  } cases[] = {
      {TRACK_ROLE_TEXT_SHADOW_SOFTNESS, 2, true, false, false, true},
      {TRACK_ROLE_TEXT_SHADOW_SOFTNESS, 0, false, false, false, false},
      {TRACK_ROLE_TEXT_SHADOW_OFFSET, 3, true, false, false, true},
      {TRACK_ROLE_TEXT_GLOW_END, 5, true, true, false, false},
      {TRACK_ROLE_TEXT_OUTLINE_DIST, 1, true, false, true, false},
      {TRACK_ROLE_TEXT_OUTLINE_DIST, 0, false, false, false, false},
      {TRACK_ROLE_TEXT_THICKNESS, 1, true, false, false, false},
      {TRACK_ROLE_PARAGRAPH_SPACING, 4, false, false, false, false},  // not a text-effect role
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    TrackEval values;
    values.setMask = TrackRoleBit(c.role);
    TextEffects& fx = *values.textEffects;
    fx.shadowSoftness = fx.shadowOffsetX = fx.glowEnd = fx.outlineDist = fx.thickness = c.value;
    fx.glowEnabled = fx.outlineEnabled = fx.dropShadowEnabled = true;  // stale switches
    fx.effectsEnabled = true;
    HandleTextTrackUpdate(values, text, 5, 10);
    EXPECT_EQ(fx.effectsEnabled, c.effects);
    if (c.role == TRACK_ROLE_PARAGRAPH_SPACING) continue;  // stops before the switches
    EXPECT_EQ(fx.glowEnabled, c.glow);
    EXPECT_EQ(fx.outlineEnabled, c.outline);
    EXPECT_EQ(fx.dropShadowEnabled, c.shadow);
  }
  TrackEval outside;
  outside.setMask = TrackRoleBit(TRACK_ROLE_TEXT_SHADOW_SOFTNESS);
  outside.textEffects->shadowSoftness = 2;
  HandleTextTrackUpdate(outside, text, 20, 30);
  EXPECT_FALSE(outside.textEffects->dropShadowEnabled) << "no keyframe at the head: left as it was";
  outside.textEffects->effectsEnabled = true;
  HandleTextTrackUpdate(outside, text, 20, 30);
  EXPECT_TRUE(outside.textEffects->effectsEnabled);
}

}  // namespace
