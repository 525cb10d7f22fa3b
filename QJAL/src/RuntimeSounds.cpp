/*
 * Keeps run-time sounds in tables where an id is a base plus a slot, so an id stays fixed while
 * other sounds come and go, and may be given out again once freed.
 */
#include "QJAL/src/RuntimeSounds.h"

#include "QJAL/src/Noise.h"
#include "QJAL/src/Sound.h"

int32_t RuntimeSounds_Insert(std::vector<cAudio_Sound*>& table, cAudio_Sound* sound) {
  sound->m_groupId = 0;
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (table[slot]) continue;
    table[slot] = sound;
    return static_cast<int32_t>(slot);
  }
  table.push_back(sound);
  return static_cast<int32_t>(table.size() - 1);
}

cAudio_Sound* RuntimeSounds_Find(const std::vector<cAudio_Sound*>& table, int32_t base, int32_t id) {
  // Checked before the cast, as a negative difference would turn into a huge slot number.
  if (id < base) return nullptr;
  const size_t slot = static_cast<size_t>(id - base);
  return slot < table.size() ? table[slot] : nullptr;
}

void RuntimeSounds_Destroy(std::vector<cAudio_Sound*>& table, int32_t base, int32_t id) {
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_assetId == id) Audio_StopSoundNoise(voice, true);
  }
  // The id is not checked here, so callers look it up first. Voices are stopped above while the
  // sound they refer to still exists.
  cAudio_Sound*& slot = table[static_cast<size_t>(id - base)];
  delete slot;
  slot = nullptr;
}
