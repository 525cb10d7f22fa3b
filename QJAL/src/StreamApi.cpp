/*
 * Creates and frees the sounds of the stream table, where the id is 300000 plus the slot, so slot
 * 2 becomes 300002.
 */
#include "QJAL/src/StreamApi.h"

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/RuntimeSounds.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

qjal_result_t QJAL_StreamCreate(const char* path, int32_t* id) {
  if (!id) return qjal::fail::NullParameter();
  auto* sound = new cAudio_Sound;
  // A null path becomes an empty name and path, and the sound still gets an id.
  sound->m_name = sound->m_filepath = path ? path : "";
  sound->m_streamed = sound->m_compressed = true;
  sound->m_channels = 1;
  const int32_t slot = RuntimeSounds_Insert(Audio_SoundTables().mStreamSounds, sound);
  sound->FetchMetadata();
  *id = STREAM_SOUND_BASE + slot;
  return QJAL_OK;
}

qjal_result_t QJAL_StreamFree(int32_t id) {
  auto& table = Audio_SoundTables().mStreamSounds;
  if (!RuntimeSounds_Find(table, STREAM_SOUND_BASE, id))
    return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio stream\n");
  RuntimeSounds_Destroy(table, STREAM_SOUND_BASE, id);
  return QJAL_OK;
}
