// Buses: summing into main, bypass, gain stages, frozen effect state, the
// bus and effect calls, decibels and the debug copy of the mix.
#include <cmath>
#include <limits>

#include "MixFixture.h"
#include "QJAL/src/DebugSignal.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/MixerApi.h"

namespace qjal_test {
namespace {

// Output is mono float, so one output sample is the plain sum of the voices after their gains and
// can be compared with a worked-out level.
class BusTest : public MixTest {
 protected:
  void SetUp() override {
    MixTest::SetUp();
    Reopen(AL_FORMAT_MONO_FLOAT32);
  }
  // A DC source of `level` with unit gain on the given bus (null: main).
  uint32_t Voice(float level, AudioBus* bus) {
    // The fixture keeps the samples for the whole test. Growing the outer vector moves the inner
    // ones without moving their storage, so pointers to earlier samples stay valid.
    samples_.emplace_back(4096, level);
    uint32_t id = StaticSource(Buffer(samples_.back(), AL_FORMAT_MONO_FLOAT32, 48000));
    // Spatialisation is off so that the level reaches the bus without any gain that depends on
    // position.
    qjalSourcei(id, AL_NO_SPATIALISATION, 1);
    if (bus) qjalSourcePtr(id, AL_BUS, bus);
    qjalSourcePlay(id);
    return id;
  }
  AudioBus* NewBus() {
    int32_t handle = -1;
    // EXPECT rather than ASSERT, because the ASSERT macros return void and cannot be used in a
    // function that returns a value.
    EXPECT_EQ(QJAL_BusCreate(&handle), QJAL_OK);
    return mixer_->GetBusWithHandle(handle);
  }
  // Bus handles are never reused in a process, so main is 0 only for the
  // first mixer made.
  int32_t Main() const { return mixer_->GetMainBus()->GetHandle(); }
  // Reads the last of 32 frames, so a change that ramps inside the block has had time to arrive.
  // Tests that care about the first frame call Render themselves and read Out(0, 0).
  float Level() {
    device_->Render(32);
    return Out(31, 0);
  }
  std::vector<std::vector<float>> samples_;
};

TEST_F(BusTest, BusesSumIntoMainWithTheirBypassAndGain) {
  AudioBus* bus = NewBus();
  CEmitter emitter;
  // A bus is only processed while an emitter is linked to it; without this its gain and bypass
  // would have no effect. The voices reach the bus through their sources, not through the emitter.
  mixer_->LinkEmitterToBus(&emitter, bus);
  Voice(0.25f, nullptr);
  Voice(0.5f, bus);
  EXPECT_FLOAT_EQ(Level(), 0.75f);

  // Only the bus voice is scaled: 0.25 + 0.5 * 0.5 = 0.5.
  ASSERT_EQ(QJAL_BusSetParameter(bus->GetHandle(), QJAL_BUS_GAIN, 0.5), QJAL_OK);
  device_->Render(32);
  EXPECT_FLOAT_EQ(Out(0, 0), 0.5f) << "a bus gain applies from the very next frame";
  EXPECT_FLOAT_EQ(Out(31, 0), 0.5f);

  // The bus gain is still 0.5 but is skipped, so the sum is 0.25 + 0.5 again.
  ASSERT_EQ(QJAL_BusSetParameter(bus->GetHandle(), QJAL_BUS_BYPASS, 1.0), QJAL_OK);
  EXPECT_FLOAT_EQ(Level(), 0.75f) << "a bypassed bus passes its dry sum";

  // Main scales the whole sum, 2 * 0.75 = 1.5. The float output is not clamped to 1.
  ASSERT_EQ(QJAL_BusSetParameter(Main(), QJAL_BUS_GAIN, 2.0), QJAL_OK);
  EXPECT_FLOAT_EQ(Level(), 1.5f);
  ASSERT_EQ(QJAL_BusSetParameter(Main(), QJAL_BUS_BYPASS, 1.0), QJAL_OK);
  EXPECT_FLOAT_EQ(Level(), 0.75f) << "bypassing main skips its gain too";
}

TEST_F(BusTest, ABusWithoutEmittersIsSummedButNotProcessed) {
  AudioBus* bus = NewBus();
  Voice(0.5f, bus);
  // Set directly on the bus and ignored until an emitter is linked: the level stays at 0.5, then
  // drops to 0.5 * 0.1 = 0.05.
  bus->SetGain(0.1);
  EXPECT_FLOAT_EQ(Level(), 0.5f);
  CEmitter emitter;
  mixer_->LinkEmitterToBus(&emitter, bus);
  EXPECT_FLOAT_EQ(Level(), 0.05f);
}

TEST_F(BusTest, GainEffectInASlotScalesTheBus) {
  // For the gain effect, parameter 0 is the bypass switch and parameter 1 the linear gain.
  const double params[2] = {0.0, 0.5};
  int32_t fx = -1;
  ASSERT_EQ(QJAL_EffectCreate(QJAL_EFFECT_GAIN, params, &fx), QJAL_OK);
  ASSERT_EQ(QJAL_BusSetEffect(Main(), 3, fx), QJAL_OK);
  // The start value is neither a valid handle nor the -1 of an empty slot, so the read must have
  // written it.
  int32_t read = -7;
  EXPECT_EQ(QJAL_BusGetEffect(Main(), 3, &read), QJAL_OK);
  EXPECT_EQ(read, fx);
  Voice(1.0f, nullptr);
  EXPECT_FLOAT_EQ(Level(), 0.5f);
  EXPECT_EQ(QJAL_EffectSetParam(fx, 1, 0.25), QJAL_OK);
  EXPECT_EQ(QJAL_EffectSetParam(fx, 9, 1.0), QJAL_OK) << "an unknown index is ignored";
  EXPECT_FLOAT_EQ(Level(), 0.25f);
  EXPECT_EQ(QJAL_EffectSetParam(fx, 0, 1.0), QJAL_OK);
  EXPECT_FLOAT_EQ(Level(), 1.0f) << "bypassed";

  // Freed from the map, the slot keeps it alive; cleared, it is gone.
  EXPECT_EQ(QJAL_EffectFree(fx), QJAL_OK);
  // Freeing removes the handle from lookup at once, so parameters can no longer be set, yet the
  // slot still reports the same handle until it is cleared.
  EXPECT_EQ(QJAL_EffectSetParam(fx, 1, 0.5), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Handle did not map to an existing audio effect\n");
  EXPECT_EQ(QJAL_BusGetEffect(Main(), 3, &read), QJAL_OK);
  EXPECT_EQ(read, fx);
  EXPECT_EQ(QJAL_BusClearEffect(Main(), 3), QJAL_OK);
  EXPECT_EQ(QJAL_BusGetEffect(Main(), 3, &read), QJAL_OK);
  EXPECT_EQ(read, -1);
}

TEST_F(BusTest, CallsReportTheListedCodesAndTexts) {
  int32_t handle = 0;
  double value = 0;
  // The calls run in row order while this array is being built, so by the time the loops start
  // only the last error text is left. Slot 8 is past the end and gives code 7, while slot -1 is
  // reported as an empty slot with code 4.
  const struct {
    const char* name;
    qjal_result_t code;
    qjal_result_t expected;
    const char* text;
  } cases[] = {
      {"create null", QJAL_BusCreate(nullptr), 3, "A given parameter was nullptr\n"},
      {"free main", QJAL_BusFree(0), 4, "Cannot free main audio bus\n"},
      {"free missing", QJAL_BusFree(999), 5, "Handle did not map to an existing audio bus\n"},
      {"get unknown parameter", QJAL_BusGetParameter(Main(), 2, &value), 4,
       "Attempted to get unknown bus parameter\n"},
      {"set unknown parameter", QJAL_BusSetParameter(Main(), 5, 1), 4,
       "Attempted to set unknown bus parameter\n"},
      {"get missing bus", QJAL_BusGetParameter(999, 0, &value), 5,
       "Handle did not map to an existing audio bus\n"},
      {"clear slot 8", QJAL_BusClearEffect(Main(), 8), 7, "Attempted to clear a non-existent effect slot\n"},
      {"clear empty slot", QJAL_BusClearEffect(Main(), 2), 4, "Attempted to clear an empty bus slot\n"},
      {"clear negative slot", QJAL_BusClearEffect(Main(), -1), 4, "Attempted to clear an empty bus slot\n"},
      {"set missing effect", QJAL_BusSetEffect(Main(), 0, 123456), 5,
       "Handle did not map to an existing audio effect\n"},
      {"unknown effect type", QJAL_EffectCreate(99, nullptr, &handle), 5,
       "Handle did not map to an existing audio effect\n"},
      {"lin to db null", QJAL_LinToDb(1.0, nullptr), 3, "A given parameter was nullptr\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, c.expected) << c.name;
  // Texts are checked call by call, as each call overwrites the last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "create null") QJAL_BusCreate(nullptr);
    if (std::string(c.name) == "clear slot 8") QJAL_BusClearEffect(Main(), 8);
    if (std::string(c.name) == "clear empty slot") QJAL_BusClearEffect(Main(), 2);
    if (std::string(c.name) == "free main")
      QJAL_BusFree(0);
    else
      continue;
    EXPECT_STREQ(QJAL_GetErrorMsg(), c.text);
  }
  int32_t slotRead = 5;
  // Reading a slot that does not exist succeeds and yields -1, unlike clearing it, which is an
  // error.
  EXPECT_EQ(QJAL_BusGetEffect(Main(), 8, &slotRead), QJAL_OK);
  EXPECT_EQ(slotRead, -1);
  EXPECT_EQ(QJAL_BusSetEffect(Main(), 8, 123456), QJAL_ERR_INVALID_INDEX)
      << "the effect is checked before the slot";
  // The handle started at 0. The refused QJAL_EffectCreate in the table wrote the -1, so a failed
  // create does not leave the old value behind.
  EXPECT_EQ(handle, -1);
}

TEST_F(BusTest, GainRoundTripsAsSinglePrecision) {
  AudioBus* bus = NewBus();
  ASSERT_EQ(QJAL_BusSetParameter(bus->GetHandle(), QJAL_BUS_GAIN, 0.1), QJAL_OK);
  double value = 0;
  ASSERT_EQ(QJAL_BusGetParameter(bus->GetHandle(), QJAL_BUS_GAIN, &value), QJAL_OK);
  // The gain goes in as a double but is stored as a float, so the value read back is 0.1f widened,
  // which differs from the double 0.1. The comparison is exact on purpose.
  EXPECT_EQ(value, static_cast<double>(0.1f));
  ASSERT_EQ(QJAL_BusGetParameter(bus->GetHandle(), QJAL_BUS_BYPASS, &value), QJAL_OK);
  EXPECT_EQ(value, 0.0);
}

TEST_F(BusTest, DestroyingABusMovesItsEmittersToMain) {
  AudioBus* bus = NewBus();
  CEmitter a, b;
  mixer_->LinkEmitterToMainBus(&a);
  // An emitter belongs to one bus at a time: linking it here takes it off main, which is why main
  // counts 0 below.
  mixer_->LinkEmitterToBus(&a, bus);
  mixer_->LinkEmitterToBus(&b, bus);
  mixer_->LinkEmitterToBus(&b, bus);  // already there: nothing
  int32_t count = 0;
  ASSERT_EQ(QJAL_BusGetNumEmitters(bus->GetHandle(), &count), QJAL_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(QJAL_BusGetNumEmitters(Main(), &count), QJAL_OK);
  EXPECT_EQ(count, 0);
  // The handle is copied first, because the bus pointer must not be used once the bus is freed.
  int32_t handle = bus->GetHandle();
  ASSERT_EQ(QJAL_BusFree(handle), QJAL_OK);
  EXPECT_EQ(mixer_->GetBusWithHandle(handle), nullptr);
  ASSERT_EQ(QJAL_BusGetNumEmitters(Main(), &count), QJAL_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(a.GetBus(), mixer_->GetMainBus());
}

TEST_F(BusTest, DestroyingABusMovesSourcesRoutedToItToMain) {
  AudioBus* bus = NewBus();
  const uint32_t playing = Voice(0.5f, bus);
  // This source never plays, so freeing the bus has to reach idle sources as well as those being
  // mixed.
  const uint32_t idle = StaticSource(Buffer(std::vector<float>(64, 0.25f), AL_FORMAT_MONO_FLOAT32, 48000));
  qjalSourcePtr(idle, AL_BUS, bus);
  EXPECT_FLOAT_EQ(Level(), 0.5f);
  ASSERT_EQ(QJAL_BusFree(bus->GetHandle()), QJAL_OK);
  EXPECT_EQ(Source(playing)->bus, mixer_->GetMainBus())
      << "a source left on the freed bus mixes into freed memory";
  EXPECT_EQ(Source(idle)->bus, mixer_->GetMainBus());
  EXPECT_FLOAT_EQ(Level(), 0.5f) << "the voice keeps playing, now through main";
}

TEST_F(BusTest, ANanGainSilencesTheBusInsteadOfPoisoningTheMix) {
  AudioBus* bus = NewBus();
  CEmitter emitter;
  mixer_->LinkEmitterToBus(&emitter, bus);
  Voice(0.25f, nullptr);
  Voice(0.5f, bus);
  // NaN is accepted with QJAL_OK and clamped, not refused. The mix is then 0.25 + 0.5 * 0 = 0.25.
  ASSERT_EQ(QJAL_BusSetParameter(bus->GetHandle(), QJAL_BUS_GAIN, std::nan("")), QJAL_OK);
  EXPECT_EQ(bus->GetGain(), 0.0) << "a NaN clamps to the minimum";
  EXPECT_FLOAT_EQ(Level(), 0.25f) << "main still carries its own voice";
  // Both the bypass and the gain are NaN. If the NaN counted as bypass on, the effect would be
  // skipped and the level would stay at 0.25.
  const double params[2] = {std::nan(""), std::nan("")};
  int32_t fx = -1;
  ASSERT_EQ(QJAL_EffectCreate(QJAL_EFFECT_GAIN, params, &fx), QJAL_OK);
  ASSERT_EQ(QJAL_BusSetEffect(Main(), 0, fx), QJAL_OK);
  EXPECT_FLOAT_EQ(Level(), 0.0f) << "a NaN effect gain is 0 too, and its NaN bypass is off";
}

TEST(QjalMixerApi, CallsWithoutAMixer) {
  // These tests use no fixture and depend on no earlier test having left a mixer behind.
  ASSERT_EQ(g_pAudioMixer.load(), nullptr);
  int32_t handle = 0;
  EXPECT_EQ(QJAL_BusFree(0), QJAL_ERR_INVALID_REQUEST)
      << "the main bus is refused even before the mixer exists";
  // With no mixer there is nothing to free, so freeing a bus or an effect succeeds, while creating
  // one needs the mixer and fails.
  EXPECT_EQ(QJAL_BusFree(3), QJAL_OK);
  EXPECT_EQ(QJAL_BusCreate(&handle), QJAL_ERR_NOT_INITIALISED);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio mixer has not been initialised\n");
  EXPECT_EQ(QJAL_EffectFree(3), QJAL_OK);
}

TEST(QjalMixerApi, DecibelConversions) {
  double v = 0;
  ASSERT_EQ(QJAL_LinToDb(1.0, &v), QJAL_OK);
  EXPECT_EQ(v, 0.0);
  // Zero has no finite level in decibels. The result is minus infinity with QJAL_OK, not an error.
  ASSERT_EQ(QJAL_LinToDb(0.0, &v), QJAL_OK);
  EXPECT_EQ(v, -std::numeric_limits<double>::infinity());
  // The conversion is 10^(dB / 20): 10^(-6.0206 / 20) is about 0.5. The tolerance allows for the
  // rounded input.
  ASSERT_EQ(QJAL_DbToLin(-6.0206, &v), QJAL_OK);
  EXPECT_NEAR(v, 0.5, 1e-5);
  ASSERT_EQ(QJAL_LinToDb(0.3, &v), QJAL_OK);
  double back = 0;
  ASSERT_EQ(QJAL_DbToLin(v, &back), QJAL_OK);
  EXPECT_NEAR(back, 0.3, 1e-15);
}

TEST(QjalDebugSignal, StoresPublishOnlyWhileNothingIsAcquired) {
  DebugSignal signal;
  EXPECT_EQ(signal.Acquire().GetNumFrames(), 0) << "empty before the first store";
  signal.Release();
  AudioBuffer mix;
  mix.ExpandToFit(1, 2);
  mix.Write(0, 0, 1.0f);
  signal.Store(mix);
  // Acquire returns a reference, not a copy, so it may be read only until the matching Release.
  const AudioBuffer& first = signal.Acquire();
  EXPECT_EQ(first.Read(0, 0), 1.0f);
  mix.Write(0, 0, 2.0f);
  // The reader still holds the published buffer, so this store and the next go to the other one
  // and stay unpublished.
  signal.Store(mix);
  mix.Write(0, 0, 3.0f);
  signal.Store(mix);  // overwrites the unpublished buffer
  EXPECT_EQ(first.Read(0, 0), 1.0f) << "the reader's buffer is never written";
  signal.Release();
  // Release alone does not publish the 3 that was stored meanwhile. It takes a new store with no
  // reader to make newer samples visible.
  EXPECT_EQ(signal.Acquire().Read(0, 0), 1.0f) << "nothing published while it was held";
  signal.Release();
  mix.Write(0, 0, 4.0f);
  signal.Store(mix);  // released: this one publishes
  EXPECT_EQ(signal.Acquire().Read(0, 0), 4.0f);
  signal.Release();
}

TEST_F(BusTest, DebugModeKeepsACopyOfTheFinalMix) {
  Engine::GetInst();
  Engine::SetDebugMode(true);
  Voice(0.25f, nullptr);
  device_->Render(16);
  device_->Render(16);
  const AudioBuffer& copy = Engine::AcquireDebugSignal();
  // After two renders of 16 frames the copy holds 16, not 32: each block replaces the last instead
  // of being appended.
  EXPECT_EQ(copy.GetNumFrames(), 16);
  EXPECT_FLOAT_EQ(copy.Read(0, 15), 0.25f);
  // The copy must not be read past this point, and it is released before the engine that owns the
  // signal is freed.
  Engine::ReleaseDebugSignal();
  Engine::FreeInst();
}

}  // namespace
}  // namespace qjal_test
