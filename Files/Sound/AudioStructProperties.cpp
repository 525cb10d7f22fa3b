// The script properties of AudioBus and of the effect structs: bus reads
// ask the mixer, effect reads give the stored values, and every write goes
// through the struct's clamped SetParam.
#include <vector>

#include "Files/Code/Conversions.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Connects script property reads and writes to the bus and effect structs. The script engine calls
// a getter or setter with the struct as self; StructOf checks its kind before casting, and a
// mismatch makes the call do nothing. Getters replace result, while setters pass the converted
// value to the struct's SetParam or SetEffect. The two list builders at the end pair property
// names with these routines, matching table positions to parameter and band numbers.
template <typename T, int32_t Kind>
T* StructOf(CInstance* self) {
  auto* object = reinterpret_cast<QJObjectBase*>(self);
  return object != nullptr && object->m_kind == Kind ? static_cast<T*>(object) : nullptr;
}
AudioBusStruct* BusOf(CInstance* self) { return StructOf<AudioBusStruct, OBJECT_KIND_AUDIO_BUS>(self); }
AudioEffectStruct* EffectOf(CInstance* self) {
  return StructOf<AudioEffectStruct, OBJECT_KIND_AUDIO_EFFECT>(self);
}

// Reads the raw 64-bit integer without converting, so the index must already be stored as one. The
// sentinel means the property was used whole, without brackets.
bool HasSlotIndex(const RValue* index) {
  return index != nullptr && index->v64 != int64_t(ARRAY_INDEX_NO_INDEX);
}

void SetBoolValue(RValue& result, bool truth) {
  // Releases what result held before the new value overwrites it.
  FREE_RValue(&result);
  RValue_SetBool(&result, truth);
}
void SetRealValue(RValue& result, double number) {
  FREE_RValue(&result);
  RValue_SetReal(&result, number);
}
// An empty slot or band reaches the script as undefined.
void SetEffectResult(RValue& result, AudioEffectStruct* effect) {
  FREE_RValue(&result);
  if (effect != nullptr)
    RValue_SetObject(&result, effect);
  else
    RValue_SetUndefined(&result);
}

// Gives all the routines one signature, so they fit the same property tables. Setters find the new
// value in arguments[0].
#define AUDIO_PROPERTY(name)                                                   \
  void name([[maybe_unused]] RValue& result, CInstance* self, CInstance*, int, \
            [[maybe_unused]] RValue* arguments)

// --- AudioBus ------------------------------------------------------------------------
AUDIO_PROPERTY(AudioBus_prop_GetBypass) {
  if (AudioBusStruct* bus = BusOf(self)) SetBoolValue(result, Audio_BusGetParameter(bus, 0) != 0.0);
}
AUDIO_PROPERTY(AudioBus_prop_SetBypass) {
  if (AudioBusStruct* bus = BusOf(self)) bus->SetParam(0, BOOL_RValue(&arguments[0]) ? 1.0 : 0.0);
}
AUDIO_PROPERTY(AudioBus_prop_GetGain) {
  if (AudioBusStruct* bus = BusOf(self)) SetRealValue(result, Audio_BusGetParameter(bus, 1));
}
AUDIO_PROPERTY(AudioBus_prop_SetGain) {
  if (AudioBusStruct* bus = BusOf(self)) bus->SetParam(1, REAL_RValue_Ex(&arguments[0]));
}

// Checks only the upper end: 7 passes, 8 raises an error and -1 passes. Both callers therefore
// test for negatives themselves; a read then gives undefined and a write does nothing. The 7 must
// follow kAudioBusSlots if the slot count changes.
bool SlotInRange(int64_t index) {
  if (index <= 7) return true;
  QJError("Invalid index %d for array of size %d.", int(index), kAudioBusSlots);
  return false;
}

// A copy: writing into the array read whole leaves the bus alone.
AUDIO_PROPERTY(AudioBus_prop_GetEffects) {
  AudioBusStruct* bus = BusOf(self);
  if (bus == nullptr) return;
  if (HasSlotIndex(arguments)) {
    const int64_t index = arguments[0].v64;
    if (SlotInRange(index)) SetEffectResult(result, index >= 0 ? bus->GetEffect(int(index)) : nullptr);
    return;
  }
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(kAudioBusSlots);
  array->m_Owner = g_CurrentArrayOwner;
  for (int slot = 0; slot < kAudioBusSlots; ++slot) {
    if (AudioEffectStruct* effect = bus->GetEffect(slot))
      RValue_SetObject(&array->m_Array[slot], effect);
    else
      RValue_SetUndefined(&array->m_Array[slot]);
  }
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}

// The index is in arguments[1] here, after the value, whereas the getter finds it in arguments[0].
// Only single slots can be written.
AUDIO_PROPERTY(AudioBus_prop_SetEffects) {
  AudioBusStruct* bus = BusOf(self);
  if (bus == nullptr) return;
  if (!HasSlotIndex(&arguments[1])) {
    QJError("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
    return;
  }
  const int64_t index = arguments[1].v64;
  if (!SlotInRange(index)) return;
  const RValue& value = arguments[0];
  AudioEffectStruct* effect = nullptr;
  // The object's own kind is checked before the cast. A struct of another kind falls through to
  // the next test and raises the error, since it isn't undefined either.
  if (value.Kind() == VALUE_OBJECT && value.pObj != nullptr &&
      value.pObj->m_kind == OBJECT_KIND_AUDIO_EFFECT) {
    effect = static_cast<AudioEffectStruct*>(value.pObj);
  } else if (value.Kind() != VALUE_UNDEFINED) {
    QJError("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
    return;
  }
  // For undefined, effect is still null here, which empties the slot.
  if (index >= 0) bus->SetEffect(int(index), effect);
}

// --- Effects -------------------------------------------------------------------------
AUDIO_PROPERTY(AudioEffect_prop_GetType) {
  if (AudioEffectStruct* effect = EffectOf(self)) {
    FREE_RValue(&result);
    RValue_SetInt32(&result, effect->GetType());
  }
}
AUDIO_PROPERTY(AudioEffect_prop_GetBypass) {
  if (AudioEffectStruct* effect = EffectOf(self)) SetBoolValue(result, effect->GetParam(0) != 0.0);
}
AUDIO_PROPERTY(AudioEffect_prop_SetBypass) {
  if (AudioEffectStruct* effect = EffectOf(self)) effect->SetParam(0, BOOL_RValue(&arguments[0]) ? 1.0 : 0.0);
}
// A property routine gets no parameter number, so the number is compiled in, one function per
// index.
template <int Index>
AUDIO_PROPERTY(AudioEffect_prop_GetParam) {
  if (AudioEffectStruct* effect = EffectOf(self)) SetRealValue(result, effect->GetParam(Index));
}
// Scripts' values reach the effects in single precision.
template <int Index>
AUDIO_PROPERTY(AudioEffect_prop_SetParam) {
  // For example, 0.1 arrives at SetParam as about 0.1000000015, and the clamp then works on that
  // value.
  if (AudioEffectStruct* effect = EffectOf(self))
    effect->SetParam(Index, double(float(REAL_RValue_Ex(&arguments[0]))));
}
template <int Band>
AUDIO_PROPERTY(EQ_prop_GetBand) {
  AudioEffectStruct* effect = EffectOf(self);
  // The type must be tested before the cast, because only the EQ kind has bands. For other effects
  // result stays as it was.
  if (effect != nullptr && effect->GetType() == AUDIO_EFFECT_EQ)
    SetEffectResult(result, static_cast<EQEffectStruct*>(effect)->GetBand(Band));
}

#undef AUDIO_PROPERTY

// Position i serves descriptor row i, with bypass at 0. Both tables end at index 6, so an effect
// kind with more than seven rows needs longer tables here.
constexpr TRoutine kParamGetters[] = {AudioEffect_prop_GetBypass,   AudioEffect_prop_GetParam<1>,
                                      AudioEffect_prop_GetParam<2>, AudioEffect_prop_GetParam<3>,
                                      AudioEffect_prop_GetParam<4>, AudioEffect_prop_GetParam<5>,
                                      AudioEffect_prop_GetParam<6>};
constexpr TRoutine kParamSetters[] = {AudioEffect_prop_SetBypass,   AudioEffect_prop_SetParam<1>,
                                      AudioEffect_prop_SetParam<2>, AudioEffect_prop_SetParam<3>,
                                      AudioEffect_prop_SetParam<4>, AudioEffect_prop_SetParam<5>,
                                      AudioEffect_prop_SetParam<6>};
constexpr TRoutine kBandGetters[] = {EQ_prop_GetBand<0>, EQ_prop_GetBand<1>, EQ_prop_GetBand<2>,
                                     EQ_prop_GetBand<3>, EQ_prop_GetBand<4>, EQ_prop_GetBand<5>,
                                     EQ_prop_GetBand<6>, EQ_prop_GetBand<7>};
// The order is the band number: "eq1" is band 2 and "hicut" is band 7. It must match kBandGetters.
constexpr const char* kBandProperties[] = {"locut", "loshelf", "eq1",     "eq2",
                                           "eq3",   "eq4",     "hishelf", "hicut"};

}  // namespace

PropListEntry* AudioBus_Properties(int& count) {
  static PropListEntry list[] = {{"bypass", AudioBus_prop_GetBypass, AudioBus_prop_SetBypass},
                                 {"gain", AudioBus_prop_GetGain, AudioBus_prop_SetGain},
                                 {"effects", AudioBus_prop_GetEffects, AudioBus_prop_SetEffects}};
  // Must equal the number of entries in the list above.
  count = 3;
  return list;
}

// Builds each kind's list on first use and returns the same one afterwards, so the pointer stays
// valid. type indexes the array unchecked and must be 0 to 11.
PropListEntry* AudioEffect_Properties(int32_t type, int& count) {
  static std::vector<PropListEntry> lists[kAudioEffectKinds];
  std::vector<PropListEntry>& list = lists[type];
  if (list.empty()) {
    list.push_back({"type", AudioEffect_prop_GetType, nullptr});
    // count first holds the number of descriptor rows and is replaced by the full list length at
    // the end. A kind with 4 rows reports 5 entries because of "type"; the EQ adds 8 bands on top.
    const AudioParamDescriptor* rows = AudioEffect_ParamDescriptors(type, count);
    for (int i = 0; i < count; ++i) list.push_back({rows[i].name, kParamGetters[i], kParamSetters[i]});
    if (type == AUDIO_EFFECT_EQ) {
      for (int band = 0; band < kAudioEQBands; ++band)
        list.push_back({kBandProperties[band], kBandGetters[band], nullptr});
    }
  }
  count = int(list.size());
  return list.data();
}
