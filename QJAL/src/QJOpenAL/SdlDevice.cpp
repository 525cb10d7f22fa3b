/*
 * Plays the mixer's output through an SDL device whose callback pulls float frames on SDL's audio
 * thread. Opening takes a reference on SDL audio and picks format and rate, resetting opens the
 * device paused, and starting lets callbacks run. Closing undoes all of it, and pausing is a full
 * close. An event watch reports removal of the current output to DeviceListener.
 */
#include "QJAL/src/QJOpenAL/SdlDevice.h"

#include <SDL.h>

#include <cstring>

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/Formats.h"
#include "QJAL/src/QJOpenAL/Mixing.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/SdlAudio.h"

namespace {
// EventWatch is registered without a device pointer, so it learns the current output from here; 0
// means none.
std::atomic<uint32_t> g_outputDeviceId{0};
}

ALCdevice_sdl::~ALCdevice_sdl() { closePlayback(); }

int ALCdevice_sdl::FormatForChannels(int channels) {
  switch (channels) {
    case 1:
      return AL_FORMAT_MONO_FLOAT32;
    case 2:
      return AL_FORMAT_STEREO_FLOAT32;
    case 4:
      return AL_FORMAT_QUAD32;
    case 6:
      return AL_FORMAT_51CHN32;
    case 7:
      return AL_FORMAT_61CHN32;
    case 8:
      return AL_FORMAT_71CHN32;
    default:
      qjal::log::print(QJAL_LOG_WARNING, "Warning: unhandled channel count %d, using Stereo\n", channels);
      return AL_FORMAT_STEREO_FLOAT32;
  }
}

void ALCdevice_sdl::openPlayback(const char*) {
  if (!m_holdsAudio) m_holdsAudio = SdlAudio_Acquire(m_driver.empty() ? nullptr : m_driver.c_str());
  if (!m_holdsAudio) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: SDL audio could not be started: %s\n", SDL_GetError());
    alSetError(nullptr, AL_INVALID_OPERATION);
    return;
  }
  SDL_AudioSpec spec;
  SDL_zero(spec);
  // If SDL cannot describe the default output, the channel count and rate already in the members
  // stay in use.
  if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0 && spec.channels > 0 && spec.freq > 0) {
    m_hardwareChannels = spec.channels;
    m_hardwareRate = spec.freq;
  }
  m_format = FormatForChannels(m_hardwareChannels);
  m_frequency = m_hardwareRate;
}

void ALCdevice_sdl::resetPlayback() {
  if (m_deviceId) {
    SDL_CloseAudioDevice(m_deviceId);
    m_deviceId = 0;
  }
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = m_frequency;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(channelsFromFormat(m_format));
  want.samples = 512;
  want.callback = &ALCdevice_sdl::Callback;
  want.userdata = this;
  // SDL may change the rate but not the format or channel count, so m_format still describes the
  // callback's buffer and only m_frequency needs updating.
  m_deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (m_deviceId == 0) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: resetPlayback : SDL_OpenAudioDevice failed: %s\n",
                     SDL_GetError());
    alSetError(nullptr, AL_INVALID_OPERATION);
    return;
  }
  // The callback is not running yet (the device starts paused).
  m_frequency = have.freq;
  g_outputDeviceId.store(m_deviceId);
  if (!m_watching) {
    SDL_AddEventWatch(&ALCdevice_sdl::EventWatch, nullptr);
    m_watching = true;
  }
}

void ALCdevice_sdl::startPlayback() {
  if (m_deviceId) SDL_PauseAudioDevice(m_deviceId, 0);
}

void ALCdevice_sdl::stopPlayback() {
  if (m_deviceId) SDL_PauseAudioDevice(m_deviceId, 1);
}

void ALCdevice_sdl::closePlayback() {
  if (m_watching) {
    SDL_DelEventWatch(&ALCdevice_sdl::EventWatch, nullptr);
    m_watching = false;
  }
  if (m_deviceId) {
    // Closing waits for a callback in progress.
    SDL_CloseAudioDevice(m_deviceId);
    uint32_t expected = m_deviceId;
    // Clears the shared id only if it is still this device's, so closing an old device does not
    // hide a newer one from EventWatch.
    g_outputDeviceId.compare_exchange_strong(expected, 0);
    m_deviceId = 0;
  }
  if (m_holdsAudio) {
    SdlAudio_Release();
    m_holdsAudio = false;
  }
}

void ALCdevice_sdl::pausePlayback() { closePlayback(); }

// The pause gave up the device and the audio reference, so the whole sequence runs again, and the
// format and rate follow whatever output is now the default.
void ALCdevice_sdl::resumePlayback() {
  openPlayback("null");
  initPanning();
  resetPlayback();
  startPlayback();
}

int ALCdevice_sdl::EventWatch(void*, SDL_Event* event) {
  // Capture devices are excluded because their removal is no concern of playback. The zero test
  // keeps an event from matching when no output is open.
  if (event && event->type == SDL_AUDIODEVICEREMOVED && !event->adevice.iscapture &&
      event->adevice.which == g_outputDeviceId.load() && event->adevice.which != 0) {
    DeviceListener::DeviceUpdated();
  }
  return 1;
}

void ALCdevice_sdl::Callback(void* self, uint8_t* stream, int length) {
  auto* device = static_cast<ALCdevice_sdl*>(self);
  // Never hand SDL a buffer we did not write: silence first, then the mix.
  std::memset(stream, 0, static_cast<size_t>(length));
  const int frameBytes = bytesFromFormat(device->m_format) * channelsFromFormat(device->m_format);
  if (frameBytes <= 0) return;
  // SDL gives the length in bytes: 4096 bytes of stereo float, at 8 bytes a frame, is 512 frames.
  const int frames = length / frameBytes;
  device->Resync(frames);
  aluMixData(device, stream, frames, true);
  aluAdvanceSource(device, frames);
}
