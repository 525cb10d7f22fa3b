/*
 * Keeps the one process-wide set of asset tables, built on first use. An id splits into a table
 * (id / 100000) and a slot (the remainder). The tables own their assets, so clearing them deletes
 * each one, and the raised names version tells callers that remembered name lookups no longer
 * hold.
 */
#include "QJAL/src/SoundTables.h"

#include "QJAL/src/AudioGroups.h"
#include "QJAL/src/Sound.h"

SoundTables& Audio_SoundTables() {
  static SoundTables tables;
  return tables;
}

bool Audio_IsQueueId(int32_t id) { return id >= QUEUE_SOUND_BASE && id < STREAM_SOUND_BASE; }

cAudio_Sound* Audio_GetSound(int32_t id) {
  if (id < 0) return nullptr;
  SoundTables& t = Audio_SoundTables();
  const std::vector<cAudio_Sound*>* table = nullptr;
  switch (id / ASSET_CLASS_SIZE) {
    case 0:
      table = &t.sounds;
      break;
    case 1:
      table = &t.bufferSounds;
      break;
    case 2:
      table = &t.queueSounds;
      break;
    case 3:
      table = &t.mStreamSounds;
      break;
    default:
      return nullptr;  // voice handles never name an asset
  }
  // Id 200003 falls in class 2 and slot 3, so it reads queueSounds[3].
  const size_t slot = static_cast<size_t>(id % ASSET_CLASS_SIZE);
  return slot < table->size() ? (*table)[slot] : nullptr;
}

void Audio_PrepareGroup(int32_t group) {
  if (!Audio_GroupExists(group)) return;
  for (cAudio_Sound* sound : Audio_SoundTables().sounds) {
    if (sound && sound->m_groupId == group) sound->Prepare();
  }
}

void Audio_DestroyAllSounds() {
  SoundTables& t = Audio_SoundTables();
  for (auto* table : {&t.sounds, &t.bufferSounds, &t.queueSounds, &t.mStreamSounds}) {
    for (cAudio_Sound* sound : *table) delete sound;
    table->clear();
  }
  t.names.clear();
  t.nameMap.clear();
  ++t.namesVersion;
}
