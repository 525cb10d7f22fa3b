#include "QJAL/src/AudioBus.h"

#include <algorithm>
#include <utility>

#include "QJAL/src/AudioMixer.h"

std::atomic<int32_t> AudioBus::handle_src{0};

AudioBus::AudioBus(AudioMixer* mixer) : m_mixer(mixer), m_handle(handle_src.fetch_add(1)) {}

std::shared_ptr<AudioEffect> AudioBus::GetEffect(int slot) const {
  if (slot < 0 || slot >= NUM_SLOTS) return nullptr;
  return m_slots[slot];
}

void AudioBus::SetEffect(int slot, std::shared_ptr<AudioEffect> effect) {
  if (static_cast<unsigned>(slot) >= NUM_SLOTS) return;
  std::shared_ptr<AudioEffect> previous;
  {
    qjal::mutex_lock hold(m_mixer->GetLock());
    previous = std::exchange(m_slots[slot], std::move(effect));
    // The previous effect is released under the lock too, so an effect whose
    // last holder was this slot never dies in the middle of a render.
    previous.reset();
  }
}

void AudioBus::LinkEmitter(CEmitter* emitter) {
  if (std::find(m_emitters.begin(), m_emitters.end(), emitter) == m_emitters.end())
    m_emitters.push_back(emitter);
}

void AudioBus::UnlinkEmitter(CEmitter* emitter) {
  auto it = std::find(m_emitters.begin(), m_emitters.end(), emitter);
  if (it != m_emitters.end()) m_emitters.erase(it);
}

void AudioBus::Process(int channels, int frames) {
  if (GetBypassState()) return;
  // A bus nothing is routed to keeps its effects' state (tails) frozen.
  if (this != m_mixer->GetMainBus() && m_emitters.empty()) return;
  float* samples = m_mix.GetData();
  if (!samples) return;
  for (const auto& effect : m_slots) {
    if (effect) effect->Process(samples, channels, frames);
  }
  m_gain.Process(samples, channels, frames);
}
