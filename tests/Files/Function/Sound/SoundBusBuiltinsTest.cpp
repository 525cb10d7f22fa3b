// AudioBus and effect structs made through the built-ins, checked against
// the mixer's buses and effect instances.
#include <cmath>

#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/DelayEffect.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "tests/Files/Function/Sound/SoundBuiltinsFixture.h"

namespace {

// Checks the bus and effect structs a script holds against the objects the mixer keeps for them.
// Properties are written and read through the same variable access scripts use, while MixerBus and
// InstanceExists look up the mixer's side by handle, so a test sees whether a write really
// arrived. An effect struct can stand in several bus slots and owns one mixer instance for each;
// clearing a slot or collecting a bus has to release the matching instance. The tests need audio
// started, which the base SetUp does.
class SoundBusBuiltinsTest : public SoundBuiltinsTest {
 protected:
  // The kind check does not stop the test, so another kind gives null rather than a misread
  // pointer.
  QJObjectBase* Struct(const RValue& value) {
    EXPECT_EQ(value.Kind(), VALUE_OBJECT);
    return value.Kind() == VALUE_OBJECT ? value.pObj : nullptr;
  }
  // The value is recorded in read_ and released in TearDown, so a caller must not free the copy it
  // gets.
  RValue Get(QJObjectBase* object, const char* name, int index = ARRAY_INDEX_NO_INDEX) {
    RValue out;
    RValue_SetUndefined(&out);
    Variable_GetValue_Direct(object, QJObject_MemberIdOfName(name), index, &out, false, false);
    read_.push_back(out);
    return out;
  }
  void Set(QJObjectBase* object, const char* name, RValue value, int index = ARRAY_INDEX_NO_INDEX) {
    Variable_SetValue_Direct(object, QJObject_MemberIdOfName(name), index, &value);
  }
  // Gives an empty string when the write is accepted.
  std::string SetError(QJObjectBase* object, const char* name, RValue value,
                       int index = ARRAY_INDEX_NO_INDEX) {
    return ScriptErrorOf([&] { Set(object, name, value, index); });
  }
  std::string GetError(QJObjectBase* object, const char* name, int index) {
    return ScriptErrorOf([&] { Get(object, name, index); });
  }
  double Real(QJObjectBase* object, const char* name) {
    const RValue value = Get(object, name);
    return REAL_RValue_Ex(&value);
  }
  AudioBus* MixerBus(QJObjectBase* bus) {
    return g_pAudioMixer.load()->GetBusWithHandle(static_cast<AudioBusStruct*>(bus)->GetHandle());
  }
  bool InstanceExists(int32_t handle) { return g_pAudioMixer.load()->GetFxWithHandle(handle) != nullptr; }
  QJObjectBase* NewBus() { return Struct(Call("audio_bus_create")); }
  QJObjectBase* NewEffect(int type) { return Struct(Call("audio_effect_create", {Number(type)})); }
  void TearDown() override {
    // Values read from structs are released while audio is still running, before the base TearDown
    // quits it.
    for (RValue& value : read_) FREE_RValue(&value);
    read_.clear();
    SoundBuiltinsTest::TearDown();
  }

  std::vector<RValue> read_;  // property reads, released after the test
};

TEST_F(SoundBusBuiltinsTest, BusParametersAreClampedStoredAndSent) {
  QJObjectBase* bus = NewBus();
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(Get(bus, "bypass").Kind(), VALUE_BOOL);
  EXPECT_EQ(Get(bus, "bypass").val, 0);
  EXPECT_EQ(Real(bus, "gain"), 1.0);
  Set(bus, "gain", Number(-3));
  // Parameter 0 holds the bypass and parameter 1 the gain; a gain of -3 is clamped to 0 in the
  // struct and in the mixer alike.
  EXPECT_EQ(static_cast<AudioBusStruct*>(bus)->GetParams()[1], 0.0);
  EXPECT_EQ(MixerBus(bus)->GetGain(), 0.0);
  // A bypass is stored as a truth value: 0.7 counts as true and is kept as 1.0.
  Set(bus, "bypass", Number(0.7));
  EXPECT_EQ(static_cast<AudioBusStruct*>(bus)->GetParams()[0], 1.0);
  EXPECT_TRUE(MixerBus(bus)->GetBypassState());
}

TEST_F(SoundBusBuiltinsTest, EffectsArrayIndexesAndRefusals) {
  QJObjectBase* bus = NewBus();
  const RValue whole = Get(bus, "effects");
  ASSERT_EQ(whole.Kind(), VALUE_ARRAY);
  ASSERT_EQ(whole.pRefArray->m_length, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(whole.pRefArray->m_Array[i].Kind(), VALUE_UNDEFINED);
  // Eight slots make 0 to 7 the valid indexes, so 8 is the first one refused.
  EXPECT_EQ(GetError(bus, "effects", 8), "Invalid index 8 for array of size 8.");
  EXPECT_EQ(SetError(bus, "effects", Undefined(), 8), "Invalid index 8 for array of size 8.");
  // An index of -1 raises no error: the read gives undefined, and the write below leaves slot 0
  // empty.
  EXPECT_EQ(Get(bus, "effects", -1).Kind(), VALUE_UNDEFINED);
  QJObjectBase* delay = NewEffect(1);
  EXPECT_EQ(SetError(bus, "effects", ObjectValue(delay), -1), "");
  EXPECT_EQ(static_cast<AudioBusStruct*>(bus)->GetEffect(0), nullptr);
  const char* kWrongKind =
      "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.";
  EXPECT_EQ(SetError(bus, "effects", Number(3), 0), kWrongKind);
  // Being a struct is not enough; it has to be an effect struct.
  EXPECT_EQ(SetError(bus, "effects", ObjectValue(NewStruct()), 0), kWrongKind);
  // Without an index the write aims at the whole property, which is refused even for undefined.
  EXPECT_EQ(SetError(bus, "effects", Undefined()),
            "Cannot overwrite Struct.AudioBus.effects - access elements by index.");
}

TEST_F(SoundBusBuiltinsTest, OneEffectStructInTwoBusesMakesTwoInstances) {
  QJObjectBase* first = NewBus();
  QJObjectBase* second = NewBus();
  auto* delay = static_cast<AudioEffectStruct*>(NewEffect(1));
  Set(first, "effects", ObjectValue(delay), 0);
  Set(second, "effects", ObjectValue(delay), 0);
  // Each assignment to a bus slot appends an instance, so entry 0 belongs to the first bus and
  // entry 1 to the second.
  ASSERT_EQ(delay->Instances().size(), 2u);
  const int32_t a = delay->Instances()[0];
  const int32_t b = delay->Instances()[1];
  EXPECT_NE(a, b);
  EXPECT_EQ(MixerBus(first)->GetEffect(0)->GetHandle(), a);
  EXPECT_EQ(MixerBus(second)->GetEffect(0)->GetHandle(), b);
  // Feedback is capped at 1, so 2 reads back as 1.
  Set(delay, "feedback", Number(2));
  EXPECT_EQ(Real(delay, "feedback"), 1.0);
  // Writes reach every instance the struct made, as the library holds them.
  Set(delay, "feedback", Number(0.25));
  Set(delay, "bypass", Number(1));
  for (QJObjectBase* bus : {first, second}) {
    // Looks at the mixer's own effect, not the struct; 0.25 is exact in a float, so plain equality
    // works.
    const auto* instance = dynamic_cast<const DelayEffect*>(MixerBus(bus)->GetEffect(0).get());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetFeedback(), 0.25f);
    EXPECT_TRUE(instance->GetBypassState());
  }
  // Clearing the slot releases that bus's instance and takes it off the struct's list, while the
  // second bus keeps its own.
  Set(first, "effects", Undefined(), 0);
  EXPECT_FALSE(InstanceExists(a));
  EXPECT_TRUE(InstanceExists(b));
  EXPECT_EQ(MixerBus(first)->GetEffect(0), nullptr);
  EXPECT_EQ(delay->Instances(), std::vector<int32_t>{b});
}

TEST_F(SoundBusBuiltinsTest, EffectValuesFollowTheirRows) {
  QJObjectBase* crusher = NewEffect(0);
  // Three rules in one effect: 20.9 loses its fraction and gives 20, 1 is raised to the minimum of
  // 2, and NaN becomes 0.
  Set(crusher, "factor", Number(20.9));
  Set(crusher, "resolution", Number(1));
  Set(crusher, "mix", Number(std::nan("")));
  EXPECT_EQ(Real(crusher, "factor"), 20.0);
  EXPECT_EQ(Real(crusher, "resolution"), 2.0);
  EXPECT_EQ(Real(crusher, "mix"), 0.0);
  // These are the floats nearest 0.2 and 0.8 widened to double, so comparing with 0.2 or 0.8 would
  // fail.
  EXPECT_EQ(Real(NewEffect(1), "time"), 0.20000000298023224);
  EXPECT_EQ(Real(NewEffect(0), "mix"), 0.800000011920929);
  QJObjectBase* lpf = NewEffect(4);
  Set(lpf, "cutoff", Number(30000));
  // The ceiling is 0.45 of the device rate: 0.45 * 48000 = 21600. The floor is 10.
  EXPECT_EQ(Real(lpf, "cutoff"), 21600.0);
  Set(lpf, "cutoff", Number(5));
  EXPECT_EQ(Real(lpf, "cutoff"), 10.0);
  EXPECT_EQ(Get(lpf, "type").v32, 4);

  QJObjectBase* init = NewStruct();
  // A 0.7 given at creation leaves the bypass off, while the same 0.7 assigned afterwards turns it
  // on.
  init->Add("bypass", 0.7, MEMBER_DEFAULT);
  QJObjectBase* made = Struct(Call("audio_effect_create", {Number(2), ObjectValue(init)}));
  EXPECT_EQ(Get(made, "bypass").val, 0);
  Set(made, "bypass", Number(0.7));
  EXPECT_EQ(Get(made, "bypass").val, 1);
  // An unknown type answers undefined, but a missing type or a second argument that is no struct
  // raises an error.
  EXPECT_EQ(Call("audio_effect_create", {Number(12)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Raised("audio_effect_create", {}), "audio_effect_create requires at least 1 argument");
  EXPECT_NE(Raised("audio_effect_create", {Number(1), Number(3)}), "");
}

// The cap follows the output device's rate, not the row's 21600.
TEST_F(SoundBusBuiltinsTest, CutoffCeilingFollowsTheDeviceRate) {
  // The running library has to be quit and the engine reset before the new opener is set, so that
  // Audio_Init opens a device at 44100 Hz.
  QJAL_Quit();
  Audio_Reset();
  SetPlatformOutputOpener(
      []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 44100); });
  Audio_Init();
  QJObjectBase* lpf = NewEffect(4);
  Set(lpf, "cutoff", Number(30000));
  // 0.45 * 44100 = 19845, below the 21600 that a 48000 Hz device gives.
  EXPECT_EQ(Real(lpf, "cutoff"), 19845.0);
}

TEST_F(SoundBusBuiltinsTest, EQBandsStartFromTheirCurveOrFlat) {
  auto* eq = static_cast<EQEffectStruct*>(NewEffect(AUDIO_EFFECT_EQ));
  ASSERT_NE(eq, nullptr);
  // Made without a parameter struct, the bands start from a curve; the tolerances cover the
  // rounding of the written figures.
  EXPECT_NEAR(eq->GetBand(1)->GetParam(3), 3.98, 0.01);
  EXPECT_NEAR(eq->GetBand(2)->GetParam(3), 0.0631, 0.0001);
  EXPECT_NEAR(eq->GetBand(6)->GetParam(3), 7.94, 0.01);
  EXPECT_EQ(eq->GetBand(7)->GetParam(1), 21600.0);
  EXPECT_EQ(Get(eq, "hicut").pObj, eq->GetBand(7));
  // The manager finds the equaliser itself but not its band structs, which are reached through
  // their parent.
  EXPECT_EQ(AudioEffectStructManager::GetStruct(eq->GetBand(0)), nullptr);
  EXPECT_EQ(AudioEffectStructManager::GetStruct(eq), eq);

  // Passing a parameter struct, even an empty one, drops the starting curve: parameter 3 of bands
  // 1 to 6 is then 1.
  auto* flat = static_cast<EQEffectStruct*>(
      Struct(Call("audio_effect_create", {Number(AUDIO_EFFECT_EQ), ObjectValue(NewStruct())})));
  for (int band = 1; band <= 6; ++band) {
    SCOPED_TRACE(band);
    EXPECT_NEAR(flat->GetBand(band)->GetParam(3), 1.0, 1e-9);
  }
  QJObjectBase* init = NewStruct();
  // A plain number where a band struct belongs is not taken as a setting; parameter 1 of band 2
  // reads 500, not 5.
  init->Add("eq1", 5.0, MEMBER_DEFAULT);
  auto* numbered = static_cast<EQEffectStruct*>(
      Struct(Call("audio_effect_create", {Number(AUDIO_EFFECT_EQ), ObjectValue(init)})));
  EXPECT_EQ(numbered->GetBand(2)->GetParam(1), 500.0);

  QJObjectBase* bus = NewBus();
  Set(bus, "effects", ObjectValue(eq), 0);
  ASSERT_EQ(eq->Instances().size(), 1u);
  // Putting the equaliser in one slot gives it one instance and gives every band one of its own.
  for (int band = 0; band < kAudioEQBands; ++band) EXPECT_EQ(eq->GetBand(band)->Instances().size(), 1u);
}

TEST_F(SoundBusBuiltinsTest, WrongStructsAreTheScriptsError) {
  QJObjectBase* plain = NewStruct();
  // The message counts arguments from 1, so the struct in second place is argument 2.
  EXPECT_EQ(Raised("audio_emitter_bus", {Number(0), ObjectValue(plain)}),
            "audio_emitter_bus argument 2 incorrect type (struct) needs to be an AudioBus");
  EXPECT_NE(Raised("audio_bus_get_emitters", {ObjectValue(plain)}), "");
  EXPECT_NE(Raised("audio_bus_clear_emitters", {Number(1)}), "");
}

TEST_F(SoundBusBuiltinsTest, EmittersFollowTheirBus) {
  QJObjectBase* bus = NewBus();
  const int32_t emitter = int32_t(REAL_RValue_Ex(&Call("audio_emitter_create")));
  // A new emitter starts on the main bus until it is assigned elsewhere.
  EXPECT_EQ(Call("audio_emitter_get_bus", {Number(emitter)}).pObj, AudioBusStructManager::GetMainBusStruct());
  Call("audio_emitter_bus", {Number(emitter), ObjectValue(bus)});
  EXPECT_EQ(Call("audio_emitter_get_bus", {Number(emitter)}).pObj, bus);
  const RValue& ids = Call("audio_bus_get_emitters", {ObjectValue(bus)});
  ASSERT_EQ(ids.Kind(), VALUE_ARRAY);
  ASSERT_EQ(ids.pRefArray->m_length, 1);
  EXPECT_EQ(ids.pRefArray->m_Array[0].val, emitter);
  Call("audio_bus_clear_emitters", {ObjectValue(bus)});
  // Clearing empties the bus's list of emitters; the bus struct itself stays usable.
  EXPECT_EQ(Call("audio_bus_get_emitters", {ObjectValue(bus)}).pRefArray->m_length, 0);
  Audio_ThrowOnError(false);  // the missing emitter is reported, not raised
  EXPECT_EQ(Call("audio_emitter_get_bus", {Number(emitter + 1000)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(SoundBusBuiltinsTest, AudioBusMainIsTheMainBusStructOrUndefined) {
  // The table has to exist and have its routines installed before the name can be looked up and
  // read.
  INITIALIZE_Variable_BuiltIn();
  InitBuiltInVariableRoutines();
  const int id = Variable_BuiltIn_Find("audio_bus_main");
  RValue value;
  RValue_SetUndefined(&value);
  Variable_GetBuiltIn_Direct(nullptr, id, ARRAY_INDEX_NO_INDEX, &value);
  ASSERT_EQ(value.Kind(), VALUE_OBJECT);
  EXPECT_EQ(value.pObj, AudioBusStructManager::GetMainBusStruct());
  EXPECT_EQ(Real(value.pObj, "gain"), 1.0);
  QJAL_Quit();
  Audio_Reset();
  // Set between the reset and Audio_Init so that start-up runs without audio; the variable and
  // both create calls then answer undefined.
  g_fNoAudio = true;
  Audio_Init();
  Variable_GetBuiltIn_Direct(nullptr, id, ARRAY_INDEX_NO_INDEX, &value);
  EXPECT_EQ(value.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("audio_bus_create").Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("audio_effect_create", {Number(1)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(SoundBusBuiltinsTest, CollectorFreesDroppedBusesAndKeepsSlottedEffects) {
  AudioBusStruct* main = AudioBusStructManager::GetMainBusStruct();
  ASSERT_NE(main, nullptr);
  // Handles are carried out of the block instead of struct pointers, because the sweep frees the
  // structs.
  int32_t handle = -1;
  int32_t instance = -1;
  {
    std::vector<RValue> none;
    RValue made = CallRegistered("audio_bus_create", none);
    auto* bus = static_cast<AudioBusStruct*>(made.pObj);
    handle = bus->GetHandle();
    std::vector<RValue> type{Number(2)};
    RValue effect = CallRegistered("audio_effect_create", type);
    Set(bus, "effects", effect, 0);
    instance = static_cast<AudioEffectStruct*>(effect.pObj)->Instances()[0];
  }
  ASSERT_NE(g_pAudioMixer.load()->GetBusWithHandle(handle), nullptr);
  // Nothing reachable holds the bus now, so the sweep takes the struct, its mixer bus and the
  // instance in its slot; the main bus must survive the same sweep.
  SweepUnreachableForTest();
  EXPECT_EQ(g_pAudioMixer.load()->GetBusWithHandle(handle), nullptr);
  EXPECT_EQ(AudioBusStructManager::GetStruct(handle), nullptr);
  EXPECT_FALSE(InstanceExists(instance));
  EXPECT_EQ(AudioBusStructManager::GetMainBusStruct(), main);
  EXPECT_NE(g_pAudioMixer.load()->GetBusWithHandle(main->GetHandle()), nullptr);

  // An effect only a live bus holds survives.
  QJObjectBase* kept = NewBus();
  // Makes the bus a root, so it is the one thing that keeps the effect in slot 3 reachable.
  AddGlobalObject(kept);
  {
    std::vector<RValue> type{Number(1)};
    RValue effect = CallRegistered("audio_effect_create", type);
    Set(kept, "effects", effect, 3);
  }
  SweepUnreachableForTest();
  AudioEffectStruct* survivor = static_cast<AudioBusStruct*>(kept)->GetEffect(3);
  ASSERT_NE(survivor, nullptr);
  EXPECT_TRUE(AudioEffectStruct_IsAlive(survivor));
  // Reading a property shows that the struct still works after the sweep, not just that a pointer
  // remains in the slot.
  EXPECT_EQ(Real(survivor, "time"), 0.20000000298023224);
  RemoveGlobalObject(kept);
}

}  // namespace
