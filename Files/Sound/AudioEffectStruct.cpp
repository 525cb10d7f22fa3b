// Effect structs: the parameter tables, the clamped writes that reach every
// instance, instance making and freeing, and the EQ with its eight bands.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/SlotTable.h"
#include "Files/Sound/AudioGuard.h"
#include "Files/Sound/AudioStructs.h"
#include "QJAL/src/MixerApi.h"

namespace {

// Stands for no upper limit, so that open-ended parameters go through the same clamp as the
// others.
constexpr double kLargest = DBL_MAX;
// Row 0 of each kind below, so index 0 means bypass whatever the effect.
constexpr AudioParamDescriptor kBypass{"bypass", 0, 1, 0, true};

// What sets one effect type apart: its script class names and its parameter rows. A row's position
// is the parameter index used by SetParam and by the library.
struct EffectKind {
  const char* className;
  const char* prototypeName;
  std::vector<AudioParamDescriptor> rows;
  bool frequencyRule;  // row 1 is a frequency capped by the device's rate
};

// The position in the table is the effect type, so entries cannot be reordered; kBandKinds also
// counts on it. The type is not checked here: callers must pass 0 to kAudioEffectKinds - 1, as
// AudioEffectStruct::Create makes sure for structs. The table is built at the first call and
// stays, so pointers to its rows remain valid.
const EffectKind& Kind(int32_t type) {
  static const EffectKind kKinds[kAudioEffectKinds] = {
      {"BitcrusherEffect",
       "BitcrusherEffectPrototype",
       {kBypass,
        {"gain", 0, kLargest, 1, false},
        {"factor", 1, 100, 20, true},
        {"resolution", 2, 16, 8, true},
        {"mix", 0, 1, 0.8, false}},
       false},
      {"DelayEffect",
       "DelayEffectPrototype",
       {kBypass, {"time", 0, 5, 0.2, false}, {"feedback", 0, 1, 0.5, false}, {"mix", 0, 1, 0.35, false}},
       false},
      {"GainEffect", "GainEffectPrototype", {kBypass, {"gain", 0, kLargest, 0.5, false}}, false},
      {"HPF2Effect",
       "HPF2EffectPrototype",
       {kBypass, {"cutoff", 10, 21600, 1500, false}, {"q", 1, 100, 1.5, false}},
       true},
      {"LPF2Effect",
       "LPF2EffectPrototype",
       {kBypass, {"cutoff", 10, 21600, 500, false}, {"q", 1, 100, 1.5, false}},
       true},
      {"Reverb1Effect",
       "Reverb1EffectPrototype",
       {kBypass, {"size", 0, 1, 0.7, false}, {"damp", 0, 1, 0.1, false}, {"mix", 0, 1, 0.35, false}},
       false},
      {"TremoloEffect",
       "TremoloEffectPrototype",
       {kBypass,
        {"rate", 0, 20, 5, false},
        {"intensity", 0, 1, 1, false},
        {"offset", 0, 1, 0, false},
        {"shape", 0, 4, 0, true}},
       false},
      {"PeakEQEffect",
       "PeakEQEffectPrototype",
       {kBypass,
        {"freq", 10, 21600, 1500, false},
        {"q", 1, 100, 1, false},
        {"gain", 0.000001, kLargest, 0.01, false}},
       true},
      {"HiShelfEffect",
       "HiShelfEffectPrototype",
       {kBypass,
        {"freq", 10, 21600, 5000, false},
        {"q", 1, 100, 1, false},
        {"gain", 0.000001, kLargest, 0.01, false}},
       true},
      {"LoShelfEffect",
       "LoShelfEffectPrototype",
       {kBypass,
        {"freq", 10, 21600, 500, false},
        {"q", 1, 100, 1, false},
        {"gain", 0.000001, kLargest, 0.01, false}},
       true},
      {"EQEffect", "EQEffectPrototype", {kBypass}, false},
      {"CompressorEffect",
       "CompressorEffectPrototype",
       {kBypass,
        {"ingain", 0, kLargest, 1, false},
        {"threshold", 0.001, 1, 0.125, false},
        {"ratio", 1, kLargest, 4, false},
        {"attack", 0.001, 0.1, 0.05, false},
        {"release", 0.01, 1, 0.25, false},
        {"outgain", 0, kLargest, 1, false}},
       false},
  };
  return kKinds[type];
}

QJObjectBase* g_effectPrototypes[kAudioEffectKinds] = {};
// Effects made through the manager. The bands of an EQ are made by AudioEffectStruct::Create
// directly and are not in it.
std::vector<AudioEffectStruct*> g_managedEffects;
// Every effect struct alive, bands included: a bus freed in the same sweep
// as its effect asks here before touching it.
std::unordered_set<const AudioEffectStruct*> g_liveEffects;

constexpr const char* kBandNames[kAudioEQBands] = {"locut", "loshelf", "eq1",     "eq2",
                                                   "eq3",   "eq4",     "hishelf", "hicut"};
// Positions in the table of Kind, band by band: 3 HPF2, 9 LoShelf, 7 PeakEQ four times, 8 HiShelf,
// 4 LPF2.
constexpr int32_t kBandKinds[kAudioEQBands] = {3, 9, 7, 7, 7, 7, 8, 4};

}  // namespace

// NaN is caught first because it compares false with everything. The minimum is applied last, so
// it wins if the maximum lies below it.
double AudioParam_Clamp(double value, double minimum, double maximum) {
  if (std::isnan(value)) return minimum;
  return std::max(std::min(maximum, value), minimum);
}

namespace {

// Falls back to 48000 when the device cannot be asked. The cap is then 0.45 * 48000 = 21600, the
// same as the maximum in the frequency rows.
double DeviceRate() {
  int32_t rate = 48000;
  if (Audio_Guard("QJAL_DeviceGetSampleRate")) CheckQJAL(QJAL_DeviceGetSampleRate(&rate));
  return double(rate);
}

// The own member name of init when it is a struct, else null.
QJObjectBase* OwnStructMember(QJObjectBase* init, const char* name) {
  if (init == nullptr) return nullptr;
  RValue member;
  RValue_SetUnset(&member);
  // Looks at the object's own members, so an inherited one of the same name does not count as
  // given.
  JS_GetOwnProperty(init, &member, name);
  return member.Kind() == VALUE_OBJECT && member.pObj != nullptr && member.pObj->m_kind == OBJECT_KIND_STRUCT
             ? member.pObj
             : nullptr;
}

}  // namespace

AudioEffectStruct::AudioEffectStruct(int32_t type) : QJObjectBase(0, VALUE_UNSET), m_type(type) {
  TakeSlot();
  m_kind = OBJECT_KIND_AUDIO_EFFECT;
  int count = 0;
  PropListEntry* list = AudioEffect_Properties(type, count);
  JS_SharedPrototypeObjectConstructor(this, &g_effectPrototypes[type], Kind(type).className,
                                      Kind(type).prototypeName, list, count);
  // Sizes the list, since SetParam refuses an index beyond it. The real values come from
  // InitParams, once the object is built.
  m_params.assign(Kind(type).rows.size(), 0.0);
  g_liveEffects.insert(this);
}

AudioEffectStruct* AudioEffectStruct::Create(int32_t type, QJObjectBase* init) {
  if (type < 0 || type >= kAudioEffectKinds) return nullptr;
  // The EQ constructor reads its own parameters and bands, so InitParams is not called again for
  // it.
  if (type == AUDIO_EFFECT_EQ) return new EQEffectStruct(init);
  auto* effect = new AudioEffectStruct(type);
  effect->InitParams(init);
  return effect;
}

// Takes each parameter from init by its row name, or else the row's default. Both go through
// SetParam, so script values are clamped like later writes.
void AudioEffectStruct::InitParams(QJObjectBase* init) {
  const std::vector<AudioParamDescriptor>& rows = Kind(m_type).rows;
  for (size_t i = 0; i < rows.size(); ++i)
    SetParam(int(i), GetParamOrDefault(init, rows[i].name, float(rows[i].fallback)));
}

void AudioEffectStruct::ReleaseAudio() {
  if (m_released) return;
  m_released = true;
  // Out of the live set before its instances go: a bus freed later in the same sweep then sees the
  // effect as dead and does not touch it.
  g_liveEffects.erase(this);
  for (int32_t handle : m_instances) QJAL_EffectFree(handle);
  m_instances.clear();
  AudioEffectStructManager::DestroyStruct(this);
}

// Frees the instances while the object is still whole; the destructor's second call finds
// m_released set.
void AudioEffectStruct::PreFree() {
  ReleaseAudio();
  QJObjectBase::PreFree();
}

AudioEffectStruct::~AudioEffectStruct() {
  ReleaseAudio();
  if (m_slot == -1) return;
  g_slotObjects.releaseSlot(m_slot);
  m_slot = -1;
}

void AudioEffectStruct::Free(bool keepMap) {
  PreFree();
  FreeVars(this, keepMap, nullptr);
  delete this;
}

// No PreFree on this path, so the destructor does the audio release.
void AudioEffectStruct::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

// The value passes through float, so a given number is stored in single precision: 0.1 becomes
// about 0.100000001.
float AudioEffectStruct::GetParamOrDefault(QJObjectBase* init, const char* name, float fallback) {
  if (init == nullptr || !JS_HasProperty(init, name)) return fallback;
  RValue value;
  RValue_SetUnset(&value);
  F_JS_Object_Get(init, &value, name);
  return float(REAL_RValue_Ex(&value));
}

int AudioEffectStruct::ParamCount() const { return int(m_params.size()); }

const AudioParamDescriptor* AudioEffectStruct::GetParamDescriptors() const {
  return Kind(m_type).rows.data();
}

double AudioEffectStruct::GetParam(int index) const {
  return index >= 0 && index < ParamCount() ? m_params[size_t(index)] : 0.0;
}

// Limits the value, stores it for instances made later, then sends it to those that exist. An
// unknown index is ignored.
void AudioEffectStruct::SetParam(int index, double value) {
  if (index < 0 || index >= ParamCount()) return;
  const AudioParamDescriptor& row = GetParamDescriptors()[index];
  // For these kinds the device's rate sets the upper limit in place of the row's maximum. At 44100
  // Hz the cap is 19845, so a cutoff of 21000 is stored as 19845.
  if (index == 1 && Kind(m_type).frequencyRule) {
    value = AudioParam_Clamp(value, 10.0, 0.45 * DeviceRate());
  } else {
    value = AudioParam_Clamp(value, row.minimum, row.maximum);
    // Whole-number rows have whole limits, so rounding down after the clamp stays in range: a
    // factor of 20.9 becomes 20.
    if (row.integer) value = std::floor(value);
  }
  m_params[size_t(index)] = value;
  UpdateEffects(index, value);
}

void AudioEffectStruct::UpdateEffects(int index, double value) {
  for (int32_t handle : m_instances) QJAL_EffectSetParam(handle, index, value);
}

// Starts a library effect with the current parameters and remembers its handle, so that later
// SetParam calls and the final release reach it. Gives -1 when audio is not available.
int32_t AudioEffectStruct::CreateInstance() {
  int32_t handle = -1;
  if (!Audio_Guard("QJAL_EffectCreate")) return handle;
  if (CheckQJAL(QJAL_EffectCreate(m_type, m_params.data(), &handle)) != QJAL_OK) return handle;
  m_instances.push_back(handle);
  return handle;
}

// A handle that is not in the list is ignored, so a bus can pass the -1 of a slot whose instance
// was not made.
void AudioEffectStruct::DestroyInstance(int32_t handle) {
  auto found = std::find(m_instances.begin(), m_instances.end(), handle);
  if (found == m_instances.end()) return;
  QJAL_EffectFree(handle);
  m_instances.erase(found);
}

// The type has to be in range, as for Kind; the rows returned live as long as the program.
const AudioParamDescriptor* AudioEffect_ParamDescriptors(int32_t type, int& count) {
  count = int(Kind(type).rows.size());
  return Kind(type).rows.data();
}

// Compares the address and does not follow the pointer, so it can be asked about an effect that
// has already been deleted.
bool AudioEffectStruct_IsAlive(const AudioEffectStruct* effect) { return g_liveEffects.count(effect) != 0; }

// --- EQ ------------------------------------------------------------------------------
EQEffectStruct::EQEffectStruct(QJObjectBase* init) : AudioEffectStruct(AUDIO_EFFECT_EQ) {
  InitParams(init);
  bool given[kAudioEQBands] = {};
  for (int band = 0; band < kAudioEQBands; ++band) {
    // Remembers which bands the script described, so the starting curve below does not overwrite
    // them. A member that is not a struct counts as absent.
    QJObjectBase* bandInit = OwnStructMember(init, kBandNames[band]);
    given[band] = bandInit != nullptr;
    m_bands[band] = AudioEffectStruct::Create(kBandKinds[band], bandInit);
  }
  // Without a struct the EQ starts with an audible curve; with one, flat.
  const bool flat = init != nullptr;
  // Gains in dB by band. The entries of the first and last band are not used, because those
  // filters have no gain row.
  const double shelfAndPeakDb[kAudioEQBands] = {
      0, flat ? 0.0 : 12.0, flat ? 0.0 : -24.0, 0, 0, 0, flat ? 0.0 : 18.0, 0};
  // The last entry is not used either; the hicut band takes its frequency from its row's maximum.
  const double freqs[kAudioEQBands] = {10, 200, 500, 1000, 2000, 3000, 5000, 0};
  for (int band = 0; band < kAudioEQBands; ++band) {
    if (given[band]) continue;
    AudioEffectStruct* effect = m_bands[band];
    if (band == 0) {
      // Lowest cutoff and lowest q, the widest setting of the locut band.
      effect->SetParam(1, freqs[0]);
      effect->SetParam(2, 1);
    } else if (band == kAudioEQBands - 1) {
      // Asks for 21600 and lets SetParam lower it to what the device's rate allows.
      effect->SetParam(1, effect->GetParamDescriptors()[1].maximum);
      effect->SetParam(2, 1);
    } else {
      effect->SetParam(1, freqs[band]);
      // Index 3 is the gain row in the peak and shelf kinds, which is what the middle bands are.
      // It is linear, so 0 dB is written as 1. The q in row 2 keeps its default.
      effect->SetParam(3, Audio_DbToLin(shelfAndPeakDb[band]));
    }
  }
  for (AudioEffectStruct* band : m_bands) DeterminePotentialRoot(this, band);
}

bool EQEffectStruct::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  // No null check is needed: the types in kBandKinds are all in range, so the constructor fills
  // each band.
  for (AudioEffectStruct* band : m_bands) AddGCRefObj(band, false, this);
  return true;
}

// An EQ instance is one library effect plus one instance of each band, registered at its band
// position. The bands keep their own handles, so a write to a band struct reaches its part of each
// EQ made from this struct.
int32_t EQEffectStruct::CreateInstance() {
  const int32_t eq = AudioEffectStruct::CreateInstance();
  // Without a recorded EQ instance there is nothing to attach bands to, so none are made.
  if (eq == -1 || m_instances.empty() || m_instances.back() != eq) return eq;
  for (int band = 0; band < kAudioEQBands; ++band)
    QJAL_EQRegisterBand(eq, band, m_bands[band]->CreateInstance());
  return eq;
}

AudioEffectStruct* EQEffectStruct::GetBand(int band) const {
  return band >= 0 && band < kAudioEQBands ? m_bands[band] : nullptr;
}

// --- Manager -------------------------------------------------------------------------
AudioEffectStruct* AudioEffectStructManager::CreateStruct(int32_t type, QJObjectBase* init) {
  AudioEffectStruct* effect = AudioEffectStruct::Create(type, init);
  if (effect != nullptr) g_managedEffects.push_back(effect);
  return effect;
}

// Answers whether the pointer is a managed effect, by address alone; a band or a freed effect
// gives null.
AudioEffectStruct* AudioEffectStructManager::GetStruct(AudioEffectStruct* effect) {
  auto found = std::find(g_managedEffects.begin(), g_managedEffects.end(), effect);
  return found != g_managedEffects.end() ? *found : nullptr;
}

void AudioEffectStructManager::DestroyStruct(AudioEffectStruct* effect) {
  auto found = std::find(g_managedEffects.begin(), g_managedEffects.end(), effect);
  // Bands come here too through ReleaseAudio, though they are not in the list, so not finding one
  // is normal.
  if (found != g_managedEffects.end()) g_managedEffects.erase(found);
}
