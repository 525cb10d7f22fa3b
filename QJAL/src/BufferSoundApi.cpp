// Buffer sounds: host PCM copied into a mixer buffer of its own.
#include <cstdio>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/RuntimeSounds.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

namespace {

// Relies on the format codes being consecutive: mono 8, mono 16, stereo 8, stereo 16. Two-byte
// stereo thus adds 1 + 2 = 3 to the first.
int BufferFormat(int32_t bytesPerSample, int32_t layout) {
  return AL_FORMAT_MONO8 + (bytesPerSample == 2 ? 1 : 0) + (layout == QJAL_LAYOUT_STEREO ? 2 : 0);
}

// Takes the raw slot, hence the base of 0, and removes the half-made sound so a failed create
// leaves no table entry.
qjal_result_t Refuse(int32_t slot, const char* message) {
  RuntimeSounds_Destroy(Audio_SoundTables().bufferSounds, 0, slot);
  return qjal::error::set(QJAL_ERR_FAILED, "%s", message);
}

}  // namespace

// The sound enters the table before its buffer exists, so each later failure can go through
// Refuse. *id is written only on success. bytesPerSample and rate are divisors below and must not
// be zero.
qjal_result_t QJAL_BufferSoundCreate(const void* data, int32_t bufferId, int32_t bytesPerSample, int32_t rate,
                                     int32_t offset, int32_t length, int32_t channels, int32_t* id) {
  if (!id) return qjal::fail::NullParameter();
  auto* sound = new cAudio_Sound;
  const int32_t slot = RuntimeSounds_Insert(Audio_SoundTables().bufferSounds, sound);
  uint32_t buffer = 0;
  qjalGenBuffers(1, &buffer);
  // Without a device no buffer is made and no error raised: refuse that too.
  if (QJAL_CHECK_AL("Generating buffer") != AL_NO_ERROR || buffer == 0)
    return Refuse(slot, "Failed to generate an audio buffer for a buffer sound\n");
  // Stored before the upload, so the sound already carries its buffer name if the upload is
  // refused.
  sound->m_buffer = static_cast<int32_t>(buffer);
  qjalBufferData(buffer, BufferFormat(bytesPerSample, channels), static_cast<const uint8_t*>(data) + offset,
                 length, rate);
  if (QJAL_CHECK_AL("Buffering data") != AL_NO_ERROR)
    return Refuse(slot, "Failed to buffer the given data\n");

  sound->m_channels = channels == QJAL_LAYOUT_STEREO ? 2 : 1;
  // 176400 bytes of two-byte stereo make 44100 frames, or 1 second at 44100 Hz. Integer division
  // drops a trailing partial frame.
  const int32_t frames = length / (bytesPerSample * sound->m_channels);
  sound->m_duration = static_cast<float>(frames) / static_cast<float>(rate);
  // The host's own id for its data, kept only to be handed back by QJAL_BufferSoundFree.
  sound->m_bufferId = bufferId;
  *id = BUFFER_SOUND_BASE + slot;
  char name[32];
  std::snprintf(name, sizeof name, "buffer sound: %d", *id);
  sound->m_name = name;
  return QJAL_OK;
}

qjal_result_t QJAL_BufferSoundFree(int32_t id, int32_t* bufferId) {
  if (!bufferId) return qjal::fail::NullParameter();
  auto& table = Audio_SoundTables().bufferSounds;
  const cAudio_Sound* sound = RuntimeSounds_Find(table, BUFFER_SOUND_BASE, id);
  if (!sound)
    return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing buffer sound\n");
  *bufferId = sound->m_bufferId;
  // The host's buffer id is copied out before this call, since the sound must not be read once
  // destroyed.
  RuntimeSounds_Destroy(table, BUFFER_SOUND_BASE, id);
  return QJAL_OK;
}
