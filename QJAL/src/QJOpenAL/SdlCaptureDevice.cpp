/*
 * Records 16-bit mono from an SDL input into a ring and converts it to the requested rate only
 * when a reader asks. SDL's callback is the writer and getRecordingData the reader, with a staging
 * buffer between ring and conversion. Starting always closes and reopens the input, so buffered
 * sound from an earlier recording is discarded.
 */
#include "QJAL/src/QJOpenAL/SdlCaptureDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "QJAL/src/Log.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/SdlAudio.h"

ALCdevice_capture_sdl* ALCdevice_capture_sdl::GetCaptureDevice() {
  // Kept for the process's life, as the input callback may still refer to it.
  static ALCdevice_capture_sdl* s_captureDevice = new ALCdevice_capture_sdl;
  return s_captureDevice;
}

ALCdevice_capture_sdl::~ALCdevice_capture_sdl() { closeRecording(); }

void ALCdevice_capture_sdl::openRecording(int frequency, int maxFrames) {
  if (frequency <= 0) return;
  // The flag pairs one acquire with one release, so opening again while audio is held takes no
  // second reference.
  if (!m_holdsAudio) m_holdsAudio = SdlAudio_Acquire(nullptr);
  if (!m_holdsAudio) {
    qjal::log::print(QJAL_LOG_ERROR, "Error : openRecording : SDL audio could not be started: %s\n",
                     SDL_GetError());
    return;
  }
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &ALCdevice_capture_sdl::Callback;
  want.userdata = this;
  const char* name = m_deviceName.empty() ? nullptr : m_deviceName.c_str();
  // Only the rate may differ from the request; SDL converts format and channels, so the ring
  // always holds 16-bit mono. The device opens paused, which leaves time to build the ring before
  // callbacks begin.
  m_deviceId = SDL_OpenAudioDevice(name, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (m_deviceId == 0) {
    qjal::log::print(QJAL_LOG_ERROR, "Error : openRecording : SDL_OpenAudioDevice failed: %s\n",
                     SDL_GetError());
    closeRecording();
    return;
  }
  m_hardwareRate = have.freq;
  m_rateRatio = static_cast<float>(have.freq) / static_cast<float>(frequency);
  m_maxFrames = maxFrames;
  m_frequency = frequency;
  // One second of 2-byte samples: 48000 Hz gives 96000 bytes, and the ring below takes 32 times
  // that.
  m_stagingBytes = static_cast<int32_t>(2.0 * have.freq);
  m_staging = static_cast<int16_t*>(qjal::malloc(static_cast<size_t>(m_stagingBytes)));
  m_ring = new QJRingBuffer(32 * static_cast<size_t>(m_stagingBytes));
}

void ALCdevice_capture_sdl::closeRecording() {
  if (m_recording.load()) stopRecording();
  if (m_deviceId) {
    // Waits for a callback in progress, so the ring can go.
    SDL_CloseAudioDevice(m_deviceId);
    m_deviceId = 0;
  }
  if (m_holdsAudio) {
    SdlAudio_Release();
    m_holdsAudio = false;
  }
  delete m_ring;
  m_ring = nullptr;
  qjal::free(m_staging);
  m_staging = nullptr;
  m_stagingBytes = 0;
}

void ALCdevice_capture_sdl::startRecording() {
  closeRecording();
  openRecording(REQUESTED_RATE, MAX_FRAMES);
  // Set before unpausing, because Captured drops whatever arrives while the flag is false.
  m_recording.store(true);
  if (m_deviceId) SDL_PauseAudioDevice(m_deviceId, 0);
}

void ALCdevice_capture_sdl::stopRecording() {
  m_recording.store(false);
  if (m_deviceId) SDL_PauseAudioDevice(m_deviceId, 1);
}

int ALCdevice_capture_sdl::getRecordingDataLen() {
  if (!m_ring) return 0;
  // Converts ring bytes to samples at the requested rate: 96000 bytes at ratio 3 is 16000 samples.
  return static_cast<int>(static_cast<double>(m_ring->LengthUsed()) / (2.0 * m_rateRatio));
}

void ALCdevice_capture_sdl::ConvertRate(const int16_t* in, int inCount, float rateRatio, int16_t* out,
                                        int samples) {
  // The position advances in 14-bit fixed point, so a ratio of 3 is a step of 49152. Each output
  // folds in the inputs from p up to end by repeated halving, which weights later samples more:
  // 100, 200, 400 becomes 150, then 275. When the position has not passed a new input, the sample
  // at p is used alone.
  const uint32_t step = static_cast<uint32_t>(static_cast<int>(rateRatio * 16384.0f));
  uint64_t acc = 0;
  int p = 0;
  for (int i = 0; i < samples; ++i) {
    int end = static_cast<int>(acc >> 14);
    auto at = [in, inCount](int k) { return k < inCount ? static_cast<int>(in[k]) : 0; };
    if (end == p) {
      out[i] = static_cast<int16_t>(at(p));
    } else {
      int r = at(p);
      for (int k = p + 1; k < end; ++k) r = (r + at(k)) >> 1;
      out[i] = static_cast<int16_t>(r);
      p = end;
    }
    acc += step;
  }
}

void ALCdevice_capture_sdl::getRecordingData(void* out, int samples) {
  if (!out || samples <= 0) return;
  auto* dst = static_cast<int16_t*>(out);
  if (!m_ring || !m_staging) {
    std::memset(dst, 0, sizeof(int16_t) * static_cast<size_t>(samples));
    return;
  }
  // Clearing the low bit keeps reads on whole samples: 100 samples at ratio 2.75625 need 551
  // bytes, cut to 550.
  int bytes = static_cast<int>(2.0 * (static_cast<double>(samples) * m_rateRatio)) & ~1;
  // Input beyond the staging buffer counts as zero in ConvertRate, so an oversized request ends in
  // silence.
  bytes = std::min(bytes, m_stagingBytes);
  const int got = static_cast<int>(m_ring->Read(m_staging, static_cast<size_t>(bytes)));
  // A short read leaves silence, never the staging buffer's old contents.
  std::memset(reinterpret_cast<uint8_t*>(m_staging) + got, 0, static_cast<size_t>(bytes - got));
  ConvertRate(m_staging, bytes / 2, m_rateRatio, dst, samples);
}

void ALCdevice_capture_sdl::Captured(const void* data, int bytes) {
  if (m_recording.load() && m_ring && bytes > 0) m_ring->Write(data, static_cast<size_t>(bytes));
}

void ALCdevice_capture_sdl::Callback(void* self, uint8_t* stream, int length) {
  static_cast<ALCdevice_capture_sdl*>(self)->Captured(stream, length);
}
