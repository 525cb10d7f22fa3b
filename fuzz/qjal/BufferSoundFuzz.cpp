// Buffer sounds take host bytes in the ranges the front end admits (1 or 2
// bytes per sample, 8000 to 48000 Hz, layouts 0 to 2, a slice inside the
// buffer): a made sound's mixer buffer lies inside the slice, its duration
// matches its frames, it plays, and freeing it leaves nothing behind.
#include <cstdlib>

#include "LibraryHarness.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ALCdevice_offline* device = qjal_fuzz::Library();
  qjal_fuzz::Reader in(data, size);
  const int32_t bytes = 1 + in.Byte() % 2;
  const int32_t layout = in.Byte() % 3;
  const int32_t rate = 8000 + static_cast<int32_t>(in.U16() % 40001);
  const uint32_t offsetSeed = in.U16(), lengthSeed = in.U16();
  const size_t body = in.Left();  // the host buffer: the rest of the input
  const int32_t offset = static_cast<int32_t>(offsetSeed % (body + 1));
  const int32_t length = static_cast<int32_t>(lengthSeed % (body - static_cast<size_t>(offset) + 1));
  const uint8_t* buffer = in.Here();

  int32_t id = -1;
  const qjal_result_t made = QJAL_BufferSoundCreate(buffer, 77, bytes, rate, offset, length, layout, &id);
  if (made != QJAL_OK) {
    for (cAudio_Sound* sound : Audio_SoundTables().bufferSounds)
      if (sound) std::abort();  // a refused sound keeps no slot
    return 0;
  }
  cAudio_Sound* sound = Audio_GetSound(id);
  if (!sound) std::abort();
  const int32_t channels = layout == QJAL_LAYOUT_STEREO ? 2 : 1;
  if (sound->m_channels != channels) std::abort();
  const double expected = static_cast<float>(length / (bytes * channels)) / static_cast<float>(rate);
  if (sound->m_duration != expected) std::abort();
  {
    CurrentContextLock hold;
    const ALbuffer* core = hold.context()->FindBuffer(static_cast<uint32_t>(sound->m_buffer));
    if (!core) std::abort();
    const auto* start = static_cast<const uint8_t*>(core->data);
    if (start != buffer + offset || core->size != length) std::abort();
  }
  qjal_fuzz::Play(id);
  device->Render(1024);
  int32_t host = -1;
  if (QJAL_BufferSoundFree(id, &host) != QJAL_OK || host != 77) std::abort();
  QJAL_Tick();
  return 0;
}
