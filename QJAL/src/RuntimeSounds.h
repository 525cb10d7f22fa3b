// The tables of sounds made at run time: a freed sound leaves an empty slot,
// and a new one takes the first empty slot or a new one at the end.
#pragma once

#include <cstdint>
#include <vector>

class cAudio_Sound;

// The slot the sound now holds. A run-time sound belongs to the default
// group, which is always loaded, so voices may play it.
int32_t RuntimeSounds_Insert(std::vector<cAudio_Sound*>& table, cAudio_Sound* sound);
// The sound of id - base, or null for an id below base, past the table or of
// an empty slot.
cAudio_Sound* RuntimeSounds_Find(const std::vector<cAudio_Sound*>& table, int32_t base, int32_t id);
// Stops every voice of the sound at once, then destroys it and empties its slot.
void RuntimeSounds_Destroy(std::vector<cAudio_Sound*>& table, int32_t base, int32_t id);
