// Emitters, the listener, falloff models and the routing of emitters to
// buses, through the library's calls.
#include "LibraryFixture.h"
#include "QJAL/src/AudioBus.h"
#include "QJAL/src/EmitterApi.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/MixerApi.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace qjal_test {
namespace {

// Drives emitters and the listener through the C calls of a started library, then compares what
// those calls report with the sources and the context underneath. Tests create emitters, play one
// shared tone on them through PlayOn and look up the source behind the returned handle. Some
// settings reach a source within the call, while position and velocity wait for QJAL_Tick, so the
// place where a test ticks or renders is part of what it checks. Bus tests follow the link from
// emitter to bus in both directions, including what happens when a bus goes away.
class EmitterTest : public LibraryTest {
 protected:
  // The base SetUp comes first because it installs the clock, the offline device and group 0,
  // which the tone is loaded into. The tone lasts one second: 48000 frames at 48000 per second.
  void SetUp() override {
    LibraryTest::SetUp();
    tone_ = AddTone("snd_tone", 48000);
    Start();
  }
  int32_t NewEmitter() {
    int32_t handle = -1;
    EXPECT_EQ(QJAL_EmitterCreate(&handle), QJAL_OK);
    return handle;
  }
  // Only the type and the emitter differ from a plain request, so gain and pitch stay at 1 and
  // anything else heard comes from the emitter.
  int32_t PlayOn(int32_t emitter) {
    QJAL_PlaybackProperties r = Request(tone_);
    r.type = QJAL_PLAY_ON_EMITTER;
    r.emitter = emitter;
    return Play(r);
  }
  int32_t tone_ = -1;
};

TEST_F(EmitterTest, AFreedIndexIsReusedWithResetValues) {
  const int32_t first = NewEmitter();
  EXPECT_EQ(NewEmitter(), 1);
  ASSERT_EQ(QJAL_EmitterSetGain(first, 0.25), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetPosition(first, 1, 2, 3), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterFree(first), QJAL_OK);
  bool exists = true;
  ASSERT_EQ(QJAL_EmitterExists(first, &exists), QJAL_OK);
  EXPECT_FALSE(exists);
  EXPECT_EQ(QJAL_EmitterSetGain(first, 1.0), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio emitter\n");

  // Index 0 is the only gap, so reuse must return it; a fresh index would be 2. The gain of 0.25
  // and the position (1, 2, 3) must not survive.
  EXPECT_EQ(NewEmitter(), 0);
  // The nines make sure that the zeros checked below were written by the call.
  float gain = 0.0f, xyz[3] = {9, 9, 9};
  ASSERT_EQ(QJAL_EmitterGetGain(0, &gain), QJAL_OK);
  EXPECT_EQ(gain, 1.0f);
  ASSERT_EQ(QJAL_EmitterGetPosition(0, xyz), QJAL_OK);
  EXPECT_EQ(xyz[0], 0.0f);
  EXPECT_EQ(xyz[2], 0.0f);
  int32_t highest = 0, count = 0, inUse = 0;
  ASSERT_EQ(QJAL_EngineGetNumEmitters(&highest, &count, &inUse), QJAL_OK);
  // The highest value is an index and the count is a number of slots: indices 0 and 1 give 1 and
  // 2.
  EXPECT_EQ(highest, 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(inUse, 2);
  // Asking about a negative index succeeds and answers false, unlike the setter above, which fails
  // on an index without an emitter.
  ASSERT_EQ(QJAL_EmitterExists(-1, &exists), QJAL_OK);
  EXPECT_FALSE(exists);
}

TEST_F(EmitterTest, FreeingAnEmitterFadesItsVoices) {
  const int32_t emitter = NewEmitter();
  const int32_t a = PlayOn(emitter), b = PlayOn(emitter);
  Render(16);
  ASSERT_EQ(QJAL_AudioStop(b), QJAL_OK);  // already fading: left alone
  ASSERT_EQ(QJAL_EmitterFree(emitter), QJAL_OK);
  EXPECT_EQ(StateOf(a), AL_FADING);
  EXPECT_TRUE(VoiceOf(a)->m_stopping);
  // 1600 frames are about 33 ms, far short of the one-second tone, so the voices can only have
  // ended through their fades.
  Render(1600);
  QJAL_Tick();
  EXPECT_FALSE(VoiceOf(a)->m_active) << "free once the fade ended";
  EXPECT_EQ(VoiceOf(a)->m_emitter, nullptr);
  auto events = Events();
  // One event for each voice: b was stopped and then met the freeing of its emitter, yet it is
  // reported once.
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(EmitterTest, FalloffReachesSourcesAtOncePositionAtTheTick) {
  const int32_t emitter = NewEmitter();
  const int32_t handle = PlayOn(emitter);
  ALsource* source = SourceOf(handle);
  ASSERT_EQ(QJAL_EmitterSetFalloff(emitter, 10, 500, 2), QJAL_OK);
  // No tick lies between the setter and these checks, so the values must have been written inside
  // the call.
  EXPECT_EQ(source->referenceDistance, 10.0f);
  EXPECT_EQ(source->maxDistance, 500.0f);
  EXPECT_EQ(source->rolloffFactor, 2.0f);
  ASSERT_EQ(QJAL_EmitterSetPosition(emitter, 5, 6, 7), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetVelocity(emitter, 1, 1, 1), QJAL_OK);
  EXPECT_EQ(source->position[0], 0.0f);
  QJAL_Tick();
  EXPECT_EQ(source->position[0], 5.0f);
  EXPECT_EQ(source->position[2], 7.0f);
  EXPECT_EQ(source->velocity[1], 1.0f);

  ASSERT_EQ(QJAL_EmitterSetGain(emitter, -2.0), QJAL_OK);
  EXPECT_EQ(source->targetGain, 0.0f) << "gain is raised to 0 and reaches the source at once";
  ASSERT_EQ(QJAL_EmitterSetPitch(emitter, 2.0), QJAL_OK);
  EXPECT_EQ(source->pitch, 2.0f);
  // 6 sets two bits and leaves out bit 0, so the request's own mask of 1 cannot pass for it.
  ASSERT_EQ(QJAL_EmitterSetListenerMask(emitter, 6), QJAL_OK);
  EXPECT_EQ(source->listenerMask, 6u);
  int32_t mask = 0;
  ASSERT_EQ(QJAL_AudioGetListenerMask(handle, &mask), QJAL_OK);
  EXPECT_EQ(mask, 6);
}

TEST_F(EmitterTest, ListenerCallsCheckTheListenerThenTheIndex) {
  EXPECT_EQ(QJAL_ListenerSetPosition(1, 0, 0, 0), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio listener\n");
  QJAL_ListenerData data{};
  ASSERT_EQ(QJAL_ListenerGetData(0, &data), QJAL_OK);
  EXPECT_EQ(data.at[2], 1.0f) << "start-up faces +z";
  EXPECT_EQ(data.up[1], 1.0f);
  ASSERT_EQ(QJAL_ListenerSetPosition(0, 3, 4, 5), QJAL_OK);
  EXPECT_EQ(qjalcGetCurrentContext()->listenerPosition[0], 0.0f);
  QJAL_Tick();
  EXPECT_EQ(qjalcGetCurrentContext()->listenerPosition[0], 3.0f) << "the core hears of it at the tick";
  ASSERT_EQ(QJAL_ListenerSetGain(0, -1.0), QJAL_OK);
  EXPECT_EQ(qjalcGetCurrentContext()->listenerGain, 0.0f) << "the gain goes at once";
  QJAL_ListenerInfo info{};
  ASSERT_EQ(QJAL_ListenerGetInfo(0, &info), QJAL_OK);
  EXPECT_STREQ(info.name, "default");

  // The same call with the same bad index now gives another error, which shows that the check for
  // a listener comes before the check of the index.
  ASSERT_EQ(QJAL_Quit(), QJAL_OK);
  EXPECT_EQ(QJAL_ListenerSetPosition(1, 0, 0, 0), QJAL_ERR_NOT_INITIALISED) << "no listener is found first";
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio listener has not been initialised\n");
}

TEST_F(EmitterTest, FalloffModelsSelectTheCoreModel) {
  EXPECT_EQ(QJAL_EngineSetFalloffModel(9), QJAL_ERR_INVALID_VALUE);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Value does not map to an audio falloff model\n");
  EXPECT_EQ(qjalcGetCurrentContext()->distanceModel, AL_INVERSE_DISTANCE) << "unchanged";
  ASSERT_EQ(QJAL_EngineSetFalloffModel(QJAL_FALLOFF_LINEAR_DISTANCE_CLAMPED), QJAL_OK);
  EXPECT_EQ(qjalcGetCurrentContext()->distanceModel, AL_LINEAR_DISTANCE_CLAMPED);

  // Model 4 with R 100, M 1000, F 1, heard through the mix.
  const int32_t emitter = NewEmitter();
  ASSERT_EQ(QJAL_EmitterSetFalloff(emitter, 100, 1000, 1), QJAL_OK);
  // The expected factor is 1 - F * (d - R) / (M - R), with d first held between R and M. 550 gives
  // 1 - 450 / 900 = 0.5, 50 counts as 100 and gives 1, and 2000 counts as 1000 and gives 0.
  const struct { double distance, factor; } cases[] = {{550, 0.5}, {50, 1.0}, {2000, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    // This loop never ticks, so the new voice has to pick up the emitter's position as it starts.
    ASSERT_EQ(QJAL_EmitterSetPosition(emitter, c.distance, 0, 0), QJAL_OK);
    const int32_t handle = PlayOn(emitter);
    EXPECT_EQ(SourceOf(handle)->distanceModel, AL_LINEAR_DISTANCE_CLAMPED);
    Render(64);
    // The first block is thrown away and the last frame of the second is read, which keeps the
    // start of the voice out of the measurement. At 550 the result is 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(Render(64)[63], 0.5 * c.factor, 1e-4) << "a tone of 0.5";
    // Without this the next case would hear the earlier voice mixed in.
    ASSERT_EQ(QJAL_AudioStopAll(true), QJAL_OK);
  }
  ASSERT_EQ(QJAL_EngineSetFalloffModel(QJAL_FALLOFF_NONE), QJAL_OK);  // kept across start-ups otherwise
}

TEST_F(EmitterTest, DestroyingABusMovesItsEmittersToMain) {
  const int32_t a = NewEmitter(), b = NewEmitter(), c = NewEmitter();
  int32_t bus = -1, main = -1;
  ASSERT_EQ(QJAL_BusCreate(&bus), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterGetBus(a, &main), QJAL_OK);
  // c is linked before a on purpose, so that the ascending ids expected further down cannot come
  // from the order of linking.
  ASSERT_EQ(QJAL_EmitterSetBus(c, bus), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetBus(a, bus), QJAL_OK);
  const int32_t voice = PlayOn(a);
  EXPECT_EQ(SourceOf(voice)->bus, g_pAudioMixer.load()->GetBusWithHandle(bus))
      << "voices follow their emitter";
  int32_t count = 0;
  ASSERT_EQ(QJAL_BusGetNumEmitters(main, &count), QJAL_OK);
  // Only b is still on main; a and c come back when their bus is freed, which makes 3.
  EXPECT_EQ(count, 1);

  ASSERT_EQ(QJAL_BusFree(bus), QJAL_OK);
  ASSERT_EQ(QJAL_BusGetNumEmitters(main, &count), QJAL_OK);
  EXPECT_EQ(count, 3);
  int32_t ids[3] = {-1, -1, -1};
  // The call takes no length, so the array must have room for as many ids as
  // QJAL_BusGetNumEmitters reports.
  ASSERT_EQ(QJAL_BusGetEmitterIds(main, ids), QJAL_OK);
  EXPECT_EQ(ids[0], a);
  EXPECT_EQ(ids[1], b);
  EXPECT_EQ(ids[2], c) << "ascending, whatever the link order";
  EXPECT_EQ(SourceOf(voice)->bus, g_pAudioMixer.load()->GetMainBus());

  EXPECT_EQ(QJAL_BusClearEmitters(main), QJAL_ERR_INVALID_REQUEST);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Cannot clear emitters on the main audio bus\n");
  // The handle of the freed bus must no longer resolve, and the emitter stays where it is.
  EXPECT_EQ(QJAL_EmitterSetBus(a, bus), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Handle did not map to an existing audio bus\n");
  EXPECT_EQ(QJAL_BusGetEmitterIds(main, nullptr), QJAL_ERR_NULL_PARAMETER);
}

TEST_F(EmitterTest, ClearingABusMovesEveryEmitterToMain) {
  const int32_t a = NewEmitter(), b = NewEmitter();
  int32_t bus = -1;
  ASSERT_EQ(QJAL_BusCreate(&bus), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetBus(a, bus), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterSetBus(b, bus), QJAL_OK);
  ASSERT_EQ(QJAL_EmitterFree(b), QJAL_OK);
  int32_t count = -1;
  ASSERT_EQ(QJAL_BusGetNumEmitters(bus, &count), QJAL_OK);
  EXPECT_EQ(count, 1) << "a freed emitter goes back to main";
  ASSERT_EQ(QJAL_BusClearEmitters(bus), QJAL_OK);
  ASSERT_EQ(QJAL_BusGetNumEmitters(bus, &count), QJAL_OK);
  EXPECT_EQ(count, 0);
  int32_t now = -1;
  ASSERT_EQ(QJAL_EmitterGetBus(a, &now), QJAL_OK);
  EXPECT_EQ(now, g_pAudioMixer.load()->GetMainBus()->GetHandle());
}

}  // namespace
}  // namespace qjal_test
