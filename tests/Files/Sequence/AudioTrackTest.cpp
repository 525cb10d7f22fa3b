// Audio tracks and their audio-effect sub-tracks over the real audio front
// end (the library on the offline output device): effect kinds by role, the
// bus's slot layout and the parameter defaults before the first key; the
// emitters sequence instances make per path.
#include <algorithm>

#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Sequence/TrackTestSupport.h"

namespace {

class AudioTrackTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    Audio_Reset();
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    Audio_Init();
  }
  void TearDown() override {
    TrackTest::TearDown();
    QJAL_Quit();
    Audio_Reset();
    SetPlatformOutputOpener(nullptr);
  }

  // An audio-effect track of that role with its effect made, not yet under
  // an audio track.
  static CSequenceAudioEffectTrack* EffectTrack(int32_t role) {
    auto* track = new CSequenceAudioEffectTrack();
    track->builtinName = role;
    track->InstantiateEffect();
    return track;
  }
};

TEST_F(AudioTrackTest, RolesMakeTheirEffectKindsOnTheParentsBus) {
  const int32_t kinds[] = {0, 11, 1, 2, 8, 3, 9, 4, 7, 5, 6};
  for (int32_t role = 35; role <= 45; ++role) {
    SCOPED_TRACE(role);
    auto* audio = new CSequenceAudioTrack();
    auto* track = new CSequenceAudioEffectTrack();
    track->builtinName = role;
    audio->AddTrack(track);
    track->InstantiateEffect();
    ASSERT_NE(track->effect, nullptr);
    EXPECT_EQ(track->effect->GetType(), kinds[role - 35]);
    ASSERT_NE(audio->bus, nullptr);
    EXPECT_EQ(audio->bus->GetEffect(7), track->effect);
    AudioEffectStruct* made = track->effect;
    track->InstantiateEffect();  // once only
    EXPECT_EQ(track->effect, made);
  }
  EXPECT_EQ(ScriptErrorOf([] { AudioEffectTypeFromTrackName(34); }), "Unsupported audio effect track type");
  EXPECT_EQ(ScriptErrorOf([] { EffectTrack(46); }), "Unsupported audio effect track type");
}

TEST_F(AudioTrackTest, TheLastEffectSubTrackTakesTheTopSlot) {
  auto* audio = new CSequenceAudioTrack();
  audio->InstantiateBus();
  ASSERT_NE(audio->bus, nullptr);
  for (int slot = 0; slot <= 4; ++slot) audio->bus->SetEffect(slot, Audio_EffectStructCreate(2, nullptr));
  CSequenceAudioEffectTrack* e1 = EffectTrack(38);
  CSequenceAudioEffectTrack* e2 = EffectTrack(38);
  CSequenceAudioEffectTrack* e3 = EffectTrack(38);
  audio->AddTrack(e1);
  audio->AddTrack(new CSequenceRealTrack());  // not an effect: skipped
  audio->AddTrack(e2);
  audio->AddTrack(e3);
  audio->UpdateBusLayout();
  EXPECT_EQ(audio->bus->GetEffect(7), e3->effect);
  EXPECT_EQ(audio->bus->GetEffect(6), e2->effect);
  EXPECT_EQ(audio->bus->GetEffect(5), e1->effect);
  for (int slot = 0; slot <= 4; ++slot) EXPECT_EQ(audio->bus->GetEffect(slot), nullptr) << slot;
}

TEST_F(AudioTrackTest, NineEffectSubTracksFillEightSlotsThenRaise) {
  auto* audio = new CSequenceAudioTrack();
  std::vector<CSequenceAudioEffectTrack*> effects;
  for (int i = 0; i < 9; ++i) {
    effects.push_back(EffectTrack(38));
    audio->AddTrack(effects.back());
  }
  EXPECT_EQ(ScriptErrorOf([&] { audio->UpdateBusLayout(); }),
            "Failed to assign effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n");
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(audio->bus->GetEffect(slot), effects[size_t(slot) + 1]->effect);
}

TEST_F(AudioTrackTest, PushingTakesTheHighestFreeSlot) {
  auto* audio = new CSequenceAudioTrack();
  std::vector<AudioEffectStruct*> pushed;
  for (int i = 0; i < 8; ++i) {
    pushed.push_back(Audio_EffectStructCreate(2, nullptr));
    audio->PushEffectStruct(pushed.back());
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(audio->bus->GetEffect(7 - i), pushed[size_t(i)]);
  audio->bus->SetEffect(6, nullptr);
  AudioEffectStruct* late = Audio_EffectStructCreate(2, nullptr);
  audio->PushEffectStruct(late);
  EXPECT_EQ(audio->bus->GetEffect(6), late);
  EXPECT_EQ(ScriptErrorOf([&] { audio->PushEffectStruct(Audio_EffectStructCreate(2, nullptr)); }),
            "Failed to push effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n");
}

// The parameter ramps from its default at frame 0 to the first key; channel
// 0 (bypass) switches at the key instead, and whole-number parameters are
// rounded down on the way.
TEST_F(AudioTrackTest, BeforeTheFirstKeyTheParameterStartsFromItsDefault) {
  struct Case {
    int32_t role;
    int channel;
    float keyValue, frame, expected;
  };
  const AudioParamDescriptor* crusher = nullptr;
  int rows = 0;
  crusher = AudioEffect_ParamDescriptors(0, rows);
  ASSERT_GE(rows, 3);
  ASSERT_STREQ(crusher[2].name, "factor");
  ASSERT_EQ(crusher[2].fallback, 20);
  ASSERT_TRUE(crusher[2].integer);
  const Case cases[] = {
      {38, 1, 1.5f, 0, 0.5f},                            // gain: default 0.5
      {38, 1, 1.5f, 5, 1},                               // halfway to the key
      {38, 1, 1.5f, 10, 1.5f}, {38, 1, 1.5f, 40, 1.5f},  // after the last point
      {38, 0, 1, 5, 0},                                  // bypass holds its default until the key
      {38, 0, 1, 10, 1},       {35, 2, 25, 3, 21},       // bitcrusher factor from 20: 21.5 rounded down
      {35, 2, 25, 5, 22},      {34, 1, 3, 5, 2},         // the bus: gain from 1
      {34, 0, 1, 5, 0},                                  // bus bypass from 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.role << "/" << c.channel << " at " << c.frame);
    auto* audio = new CSequenceAudioTrack();
    auto* track = new CSequenceAudioEffectTrack();
    track->builtinName = c.role;
    track->interpolation = TRACK_INTERPOLATION_LINEAR;
    audio->AddTrack(track);
    if (c.role != BUILTIN_TRACK_AUDIO_BUS) track->InstantiateEffect();
    auto* key = new CAudioEffectTrackKey();
    key->value = c.keyValue;
    ASSERT_TRUE(track->keyframeStore->AddKeyframe(10, 5, false, false,
                                                  Channels<CAudioEffectTrackKey>({{c.channel, key}})));
    float value = -1;
    ASSERT_TRUE(track->evaluate(c.channel, c.frame, 30, &value));
    EXPECT_FLOAT_EQ(value, c.expected);
  }
}

TEST_F(AudioTrackTest, SteppedEffectTracksGiveTheDefaultBeforeTheFirstKey) {
  auto* track = new CSequenceAudioEffectTrack();
  track->builtinName = BUILTIN_TRACK_AUDIO_BUS;
  auto* key = new CAudioEffectTrackKey();
  key->value = 3;
  ASSERT_TRUE(
      track->keyframeStore->AddKeyframe(10, 5, false, false, Channels<CAudioEffectTrackKey>({{1, key}})));
  float value = -1;
  ASSERT_TRUE(track->getValue(1, 5, 30, &value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(track->getValue(1, 12, 30, &value));
  EXPECT_EQ(value, 3);
}

// A first key at frame 0 seen from before it: the ramp from (0, default)
// to the key has no width, and the default holds rather than 0 / 0.
TEST_F(AudioTrackTest, ARampOfNoWidthHoldsItsStartValue) {
  auto* track = new CSequenceAudioEffectTrack();
  track->builtinName = BUILTIN_TRACK_AUDIO_BUS;
  track->interpolation = TRACK_INTERPOLATION_LINEAR;
  auto* key = new CAudioEffectTrackKey();
  key->value = 3;
  ASSERT_TRUE(
      track->keyframeStore->AddKeyframe(0, 4, false, false, Channels<CAudioEffectTrackKey>({{1, key}})));
  float value = -1;
  ASSERT_TRUE(track->getValue(1, -2, 30, &value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(track->getValue(1, 2, 30, &value));
  EXPECT_EQ(value, 3);
}

}  // namespace

// --- Emitters of sequence instances ---------------------------------------------------------
namespace {

// A sequence with an audio track of one keyframe holding one key per sound.
CSequence* AudioSequence(std::vector<int> sounds) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  auto* track = new CSequenceAudioTrack();
  auto* map = new ChannelMap<CAudioTrackKey>();
  int channel = 0;
  for (int sound : sounds) {
    auto* key = new CAudioTrackKey();
    key->channel = channel;
    key->soundIndex = sound;
    map->Insert(channel++, key);
  }
  track->keyframeStore->AddKeyframeCommon(0, 1, false, false, map);
  sequence->AddTrack(track);
  return sequence;
}

std::vector<int32_t> Emitters(const CSequenceInstance* instance) {
  std::vector<int32_t> list;
  for (const auto& [path, info] : instance->audioInfo) list.push_back(info.emitterIndex);
  return list;
}

TEST_F(AudioTrackTest, EachPathOfEachInstanceGetsOneEmitterUntilTheInstanceIsFreed) {
  g_SequenceManager.Clean();
  CSequence* inner = AudioSequence({3, -1});  // a key without a sound makes none
  CSequence* outer = AudioSequence({4});
  auto* subs = new CSequenceSequenceTrack();
  auto* map = new ChannelMap<CSequenceTrackKey>();
  for (int channel : {0, 1, 2}) {
    auto* key = new CSequenceTrackKey();
    key->channel = channel;
    key->sequenceIndex = channel < 2 ? inner->id : outer->id;  // inner twice, itself once
    map->Insert(channel, key);
  }
  subs->keyframeStore->AddKeyframeCommon(0, 1, false, false, map);
  outer->AddTrack(subs);
  CSequenceInstance* a = g_SequenceManager.GetNewInstance();
  CSequenceInstance* b = g_SequenceManager.GetNewInstance();
  for (CSequenceInstance* instance : {a, b}) {
    instance->sequence = outer->id;
    SeqStackPush onSequence(outer);
    instance->SetupAudioEmitters(outer->lastTrack);
    instance->SetupAudioEmitters(outer->lastTrack);  // once per path
  }
  EXPECT_EQ(g_SeqStack.count, 0);
  std::vector<int32_t> all = Emitters(a);
  ASSERT_EQ(all.size(), 3u);  // its own key, the inner key under two keys
  const std::vector<int32_t> second = Emitters(b);
  ASSERT_EQ(second.size(), 3u);
  all.insert(all.end(), second.begin(), second.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::unique(all.begin(), all.end()), all.end()) << "no emitter is shared";
  for (int32_t emitter : all) EXPECT_TRUE(Audio_EmitterExists(emitter));
  b->StopAllSoundsAndKeepEmitters();  // a finished instance keeps its emitters
  g_SequenceManager.FreeInstance(a);
  for (int32_t emitter : second) EXPECT_TRUE(Audio_EmitterExists(emitter));
  int freed = 0;
  for (int32_t emitter : all) freed += Audio_EmitterExists(emitter) ? 0 : 1;
  EXPECT_EQ(freed, 3);
  g_SequenceManager.Clean();
  for (int32_t emitter : second) EXPECT_FALSE(Audio_EmitterExists(emitter));
}

}  // namespace
