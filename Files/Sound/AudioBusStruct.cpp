// Bus structs: the slot changes that keep struct and mixer slots in step,
// the bus parameters, and the table of bus structs by handle.
#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/SlotTable.h"
#include "Files/Sound/AudioGuard.h"
#include "Files/Sound/AudioStructs.h"
#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/MixerApi.h"

namespace {

// The row number is the library's parameter number: 0 is bypass, a whole number from 0 to 1, and 1
// is gain, with no practical upper limit.
constexpr AudioParamDescriptor kBusRows[] = {{"bypass", 0, 1, 0, true}, {"gain", 0, DBL_MAX, 1, false}};

QJObjectBase* g_busPrototype = nullptr;
// Kept apart from g_buses, so look-up and removal treat it separately.
AudioBusStruct* g_mainBus = nullptr;
std::unordered_map<int32_t, AudioBusStruct*> g_buses;

}  // namespace

AudioBusStruct::AudioBusStruct(int32_t handle) : QJObjectBase(0, VALUE_UNSET), m_handle(handle) {
  TakeSlot();
  m_kind = OBJECT_KIND_AUDIO_BUS;
  int count = 0;
  PropListEntry* list = AudioBus_Properties(count);
  JS_SharedPrototypeObjectConstructor(this, &g_busPrototype, "AudioBus", "AudioBusPrototype", list, count);
}

// The instances the slots made go first, through their effect structs,
// unless the effect was freed in the same sweep (it freed them itself).
void AudioBusStruct::ReleaseAudio() {
  // PreFree and the destructor both come here; the flag makes the second call do nothing.
  if (m_released) return;
  m_released = true;
  for (int slot = 0; slot < kAudioBusSlots; ++slot) {
    if (m_effects[slot] != nullptr && AudioEffectStruct_IsAlive(m_effects[slot]))
      m_effects[slot]->DestroyInstance(m_instances[slot]);
    m_effects[slot] = nullptr;
  }
  // Runs before g_mainBus is cleared: Audio_BusDestroy compares the struct with it to keep the
  // library's main bus from being freed.
  Audio_BusDestroy(this);
  if (g_mainBus == this) g_mainBus = nullptr;
}

void AudioBusStruct::PreFree() {
  ReleaseAudio();
  QJObjectBase::PreFree();
}

AudioBusStruct::~AudioBusStruct() {
  ReleaseAudio();
  // Slot -1 means there is no slot to give back.
  if (m_slot == -1) return;
  g_slotObjects.releaseSlot(m_slot);
  m_slot = -1;
}

// Reports the effects in the slots as references, so an effect held by nothing but this bus
// survives the sweep.
bool AudioBusStruct::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  for (AudioEffectStruct* effect : m_effects) {
    if (effect != nullptr) AddGCRefObj(effect, false, this);
  }
  return true;
}

void AudioBusStruct::Free(bool keepMap) {
  PreFree();
  FreeVars(this, keepMap, nullptr);
  delete this;
}

// Skips PreFree, so the audio side is released by the destructor if that has not happened yet.
void AudioBusStruct::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

const AudioParamDescriptor* AudioBusStruct::GetParamDescriptors() { return kBusRows; }

// Clamps, rounds whole-number rows down, stores, then tells the library. Bypass 0.7 becomes 0,
// bypass 3 becomes 1, and gain -2 becomes 0.
void AudioBusStruct::SetParam(int index, double value) {
  if (index < 0 || index > 1) return;
  const AudioParamDescriptor& row = kBusRows[index];
  value = AudioParam_Clamp(value, row.minimum, row.maximum);
  if (row.integer) value = std::floor(value);
  m_params[size_t(index)] = value;
  Audio_BusSetParameter(this, index, value);
}

AudioEffectStruct* AudioBusStruct::GetEffect(int slot) const {
  return slot >= 0 && slot < kAudioBusSlots ? m_effects[slot] : nullptr;
}

void AudioBusStruct::SetEffect(int slot, AudioEffectStruct* effect) {
  // As unsigned, a negative slot turns into a huge number (-1 into 4294967295), so one comparison
  // covers both ends.
  if (unsigned(slot) >= unsigned(kAudioBusSlots)) return;
  if (Audio_Guard("AudioBusStruct::SetEffect")) {
    int32_t current = -1;
    CheckQJAL(QJAL_BusGetEffect(m_handle, slot, &current));
    if (current != -1) {
      // The bus lets go of the instance before it is freed, so the mixer does not keep a slot on a
      // dead handle.
      CheckQJAL(QJAL_BusClearEffect(m_handle, slot));
      assert(m_effects[slot] != nullptr && "currentFxStruct != nullptr");
      // Freed through the effect struct that made it, which also drops the handle from that
      // struct's own list.
      if (m_effects[slot] != nullptr) m_effects[slot]->DestroyInstance(current);
    }
  }
  m_effects[slot] = effect;
  m_instances[slot] = -1;
  if (effect == nullptr) return;
  // Tells the collector about the new link from this bus to the effect.
  DeterminePotentialRoot(this, effect);
  // Each assignment makes an instance of its own, so one effect struct can sit in several slots or
  // buses, and its SetParam reaches them all.
  const int32_t instance = effect->CreateInstance();
  m_instances[slot] = instance;
  if (Audio_Guard("AudioBusStruct::SetEffect")) QJAL_BusSetEffect(m_handle, slot, instance);
}

// --- Manager -------------------------------------------------------------------------
// The main bus is handle 0 in a program that starts audio once; a library
// restarted in the same process (tests) numbers it on.
void AudioBusStructManager::Init() {
  AudioMixer* mixer = g_pAudioMixer.load();
  // Without a mixer the struct still exists, with handle 0.
  g_mainBus = new AudioBusStruct(mixer != nullptr ? mixer->GetMainBus()->GetHandle() : 0);
  // Registered as a global object, since no script variable has to refer to the main bus.
  AddGlobalObject(g_mainBus);
}

AudioBusStruct* AudioBusStructManager::CreateStruct() {
  int32_t handle = -1;
  // The library's bus comes first; if that fails, no struct is made and the caller gets null.
  if (CheckQJAL(QJAL_BusCreate(&handle)) != QJAL_OK) return nullptr;
  assert(g_buses.find(handle) == g_buses.end() && "map.find(handle) == map.end()");
  auto* bus = new AudioBusStruct(handle);
  g_buses[handle] = bus;
  return bus;
}

AudioBusStruct* AudioBusStructManager::GetStruct(int32_t handle) {
  if (g_mainBus != nullptr && handle == g_mainBus->GetHandle()) return g_mainBus;
  auto found = g_buses.find(handle);
  return found != g_buses.end() ? found->second : nullptr;
}

AudioBusStruct* AudioBusStructManager::GetMainBusStruct() { return g_mainBus; }

// Forgets the handle without deleting the struct; it is reached from the struct's own ReleaseAudio
// by way of Audio_BusDestroy.
void AudioBusStructManager::DestroyStruct(int32_t handle) {
  if (g_mainBus != nullptr && g_mainBus->GetHandle() == handle) return;
  g_buses.erase(handle);
}

// Drops the pointers and deletes nothing.
void AudioBusStructManager::Reset() {
  g_mainBus = nullptr;
  g_buses.clear();
}
