/*
 * Routes emitters and sources to buses and sums the buses into one output. For each block the
 * buffers have to be fitted with ResizeAndClearBuffers before Process adds every bus to the main
 * bus and the main bus to the output. Rerouting takes the mixer lock, which the render also holds,
 * so a bus cannot vanish in mid-block. Effects are shared pointers found by handle, so one still
 * held elsewhere outlives its map entry.
 */
#include "QJAL/src/AudioMixer.h"

#include <algorithm>

#include "QJAL/src/AudioBus.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/Source.h"

std::atomic<AudioMixer*> g_pAudioMixer{nullptr};

QJAL_DeviceProps QJAL_DeviceGetProps() {
  ALCcontext_struct* context = g_pCurrentContext.load();
  if (!context || !context->device) return {0, 0};
  return {context->device->m_frequency, context->device->m_outputChannels};
}

AudioMixer::AudioMixer() : m_mainBus(std::make_unique<AudioBus>(this)) { m_effects.max_load_factor(1.0f); }

AudioMixer::~AudioMixer() {
  // Left to the implicit order, the effect map would go before the buses, being declared last;
  // clearing by hand destroys the buses while the map still exists.
  m_buses.clear();
  m_mainBus.reset();
  m_effects.clear();
}

int32_t AudioMixer::CreateBus() {
  qjal::mutex_lock hold(m_lock);
  m_buses.push_back(std::make_unique<AudioBus>(this));
  return m_buses.back()->GetHandle();
}

// Only buses made by CreateBus are found here, so a call with the main bus does nothing. Emitters
// and sources move to the main bus first and the erase comes last, because it frees the bus.
void AudioMixer::DestroyBus(AudioBus* bus) {
  auto it = std::find_if(m_buses.begin(), m_buses.end(), [bus](const auto& b) { return b.get() == bus; });
  if (it == m_buses.end()) return;
  qjal::mutex_lock hold(m_lock);
  // A separate list is walked because each relink calls UnlinkEmitter on this same bus.
  // LinkEmitterToBus takes m_lock again, so the mutex has to be re-entrant.
  std::vector<CEmitter*> emitters = bus->GetLinkedEmitters();
  for (CEmitter* emitter : emitters) LinkEmitterToMainBus(emitter);
  // Sources can be routed to a bus directly, not only through an emitter;
  // one left pointing here would mix into freed memory on the next render.
  if (ALCcontext_struct* context = g_pCurrentContext.load()) {
    qjal::mutex_lock contextHold(context->lock);
    for (ALsource* source : context->sources) {
      if (source->bus == bus) source->bus = m_mainBus.get();
    }
    // Sources waiting for reuse keep their bus pointer too, so they are rerouted like the active
    // ones.
    for (ALsource* source : context->freeSources) {
      if (source->bus == bus) source->bus = m_mainBus.get();
    }
  }
  m_buses.erase(it);
}

AudioBus* AudioMixer::GetBusWithHandle(int32_t handle) const {
  if (m_mainBus && m_mainBus->GetHandle() == handle) return m_mainBus.get();
  for (const auto& bus : m_buses) {
    if (bus->GetHandle() == handle) return bus.get();
  }
  return nullptr;
}

void AudioMixer::LinkEmitterToBus(CEmitter* emitter, AudioBus* bus) {
  if (!emitter || emitter->GetBus() == bus) return;
  qjal::mutex_lock hold(m_lock);
  // The old link is dropped before the new one is made, so the emitter is never listed on two
  // buses.
  if (AudioBus* current = emitter->GetBus()) current->UnlinkEmitter(emitter);
  bus->LinkEmitter(emitter);
  emitter->SetBus(bus);
}

void AudioMixer::LinkEmitterToMainBus(CEmitter* emitter) { LinkEmitterToBus(emitter, m_mainBus.get()); }

int32_t AudioMixer::CreateEffect(int32_t type, const double* params) {
  std::shared_ptr<AudioEffect> effect = AudioEffect::Create(type, params, QJAL_DeviceGetProps());
  if (!effect) return -1;
  int32_t handle = effect->GetHandle();
  m_effects[handle] = std::move(effect);
  return handle;
}

void AudioMixer::DestroyEffect(int32_t handle) {
  std::shared_ptr<AudioEffect> released;
  auto it = m_effects.find(handle);
  if (it == m_effects.end()) return;
  released = std::move(it->second);
  m_effects.erase(it);
  // The last reference may be this one: let it go under the lock so it never
  // overlaps a render that still reaches it through a slot.
  qjal::mutex_lock hold(m_lock);
  released.reset();
}

std::shared_ptr<AudioEffect> AudioMixer::GetFxWithHandle(int32_t handle) const {
  auto it = m_effects.find(handle);
  return it == m_effects.end() ? nullptr : it->second;
}

// Process reads channels * frames floats from each mix buffer without checking its size, so
// deviceChannels and frames must match the counts it is given.
void AudioMixer::ResizeAndClearBuffers(int sourceChannels, int deviceChannels, int frames) {
  m_temp.ExpandToFit(sourceChannels, frames);
  m_mainBus->GetMixBuffer().ExpandToFit(deviceChannels, frames);
  for (const auto& bus : m_buses) bus->GetMixBuffer().ExpandToFit(deviceChannels, frames);
}

namespace {
void AddInto(float* out, const float* in, int count) {
  for (int i = 0; i < count; ++i) out[i] += in[i];
}
}  // namespace

void AudioMixer::Process(float* out, int channels, int frames) {
  const bool any = channels >= 1 && frames >= 1;
  float* main = m_mainBus->GetMixBuffer().GetData();
  for (const auto& bus : m_buses) {
    bus->Process(channels, frames);
    if (any && main && bus->GetMixBuffer().GetData())
      AddInto(main, bus->GetMixBuffer().GetData(), channels * frames);
  }
  // The main bus runs only after every other bus has been added, so its processing covers the
  // whole mix. The result is added to out, not stored over it.
  m_mainBus->Process(channels, frames);
  if (any && main && out) AddInto(out, main, channels * frames);
}

void AudioMixer::ProcessBus(AudioBus* bus, float* out, int channels, int frames) {
  bus->Process(channels, frames);
  if (channels >= 1 && frames >= 1 && out && bus->GetMixBuffer().GetData())
    AddInto(out, bus->GetMixBuffer().GetData(), channels * frames);
}

void AudioMixer::DeviceUpdated(const QJAL_DeviceProps& props) {
  qjal::mutex_lock hold(m_lock);
  // With the lock held, no effect changes its rate halfway through a rendered block.
  for (auto& entry : m_effects) entry.second->DeviceUpdated(props);
}
