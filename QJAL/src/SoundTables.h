// The four asset tables and the asset names. Slots of a freed asset hold
// null and are reused; the name map answers the id that first registered a
// name still in use.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class cAudio_Sound;

constexpr int32_t ASSET_CLASS_SIZE = 100000;
constexpr int32_t BUFFER_SOUND_BASE = 100000;
constexpr int32_t QUEUE_SOUND_BASE = 200000;
constexpr int32_t STREAM_SOUND_BASE = 300000;

struct SoundTables {
  std::vector<cAudio_Sound*> sounds;  // asset ids 0 to 99999
  std::vector<std::string> names;     // parallel to sounds; empty for a free slot
  std::unordered_map<std::string, int32_t> nameMap;
  uint64_t namesVersion = 0;  // raised whenever nameMap gains or loses a name
  std::vector<cAudio_Sound*> bufferSounds;
  std::vector<cAudio_Sound*> queueSounds;
  std::vector<cAudio_Sound*> mStreamSounds;
};

SoundTables& Audio_SoundTables();
// The asset of any of the four tables; null for a negative id, a voice
// handle, an empty slot or a slot past its table.
cAudio_Sound* Audio_GetSound(int32_t id);
bool Audio_IsQueueId(int32_t id);
// Prepares every asset of the group, when the group exists.
void Audio_PrepareGroup(int32_t group);
// Destroys every asset of the four tables and forgets every name.
void Audio_DestroyAllSounds();
