/*
 * Keeps the emitter table and the links between emitters, voices and buses. An emitter lists its
 * voices and each voice points back, so both sides have to be cleared together. Handles are table
 * indexes, and a freed emitter stays allocated in its place until Audio_DeleteAllEmitters deletes
 * the whole table.
 */
#include "QJAL/src/Emitter.h"

#include <algorithm>

#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/AudioSources.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

uint32_t g_GlobalListenerMask = 1;

namespace {
constexpr float kDefaultFalloffRef = 100.0f;
constexpr float kDefaultFalloffMax = 100000.0f;
}  // namespace

CEmitter::CEmitter() { Reset(); }

// Leaves m_inUse and m_bus as they are, and drops the voice list without touching the voices' own
// m_emitter.
void CEmitter::Reset() {
  std::fill(m_position, m_position + 3, 0.0f);
  std::fill(m_velocity, m_velocity + 3, 0.0f);
  m_falloffRef = kDefaultFalloffRef;
  m_falloffMax = kDefaultFalloffMax;
  m_falloffFactor = 1.0f;
  m_gain = 1.0f;
  m_pitch = 1.0f;
  m_listenerMask = g_GlobalListenerMask;
  m_voices.clear();
}

// Sets only the emitter's side of the link; the voice's m_emitter is not written here.
void CEmitter::AddNoiseToEmitter(CNoise* voice) {
  auto free = std::find_if(m_voices.begin(), m_voices.end(), [](CNoise* v) { return !v || !v->m_active; });
  if (free != m_voices.end())
    *free = voice;
  else
    m_voices.push_back(voice);
}

void CEmitter::RemoveNoiseFromEmitter(CNoise* voice) {
  auto it = std::find(m_voices.begin(), m_voices.end(), voice);
  // The entry is nulled, not erased, so the list keeps its length and loops over it have to skip
  // nulls.
  if (it != m_voices.end()) *it = nullptr;
  if (voice) voice->m_emitter = nullptr;
}

// Changes no bus's list of linked emitters.
void CEmitter::SetBus(AudioBus* bus) {
  m_bus = bus;
  for (CNoise* voice : m_voices) {
    if (!voice) continue;
    qjalSourcePtr(voice->SourceName(), AL_BUS, bus);
    QJAL_CHECK_AL("Setting source bus");
  }
}

std::vector<CEmitter*>& Audio_Emitters() {
  static std::vector<CEmitter*> emitters;
  return emitters;
}

CEmitter* GetEmitter(int32_t handle) {
  std::vector<CEmitter*>& emitters = Audio_Emitters();
  if (handle < 0 || static_cast<size_t>(handle) >= emitters.size()) return nullptr;
  CEmitter* emitter = emitters[static_cast<size_t>(handle)];
  // A freed emitter is still in the table, so a valid index alone is not enough.
  return emitter->m_inUse ? emitter : nullptr;
}

void Audio_DeleteAllEmitters() {
  AudioMixer* mixer = g_pAudioMixer.load();
  for (CEmitter* emitter : Audio_Emitters()) {
    if (mixer && emitter->GetBus()) {
      // The bus lets go of the emitter under the mixer lock, before the delete below, so it keeps
      // no pointer to freed memory.
      qjal::mutex_lock hold(mixer->GetLock());
      emitter->GetBus()->UnlinkEmitter(emitter);
    }
    for (CNoise* voice : emitter->m_voices) {
      // Voices may outlive the emitter, so their back pointers are cleared first.
      if (voice) voice->m_emitter = nullptr;
    }
    delete emitter;
  }
  Audio_Emitters().clear();
}
