#include "Files/Video/QjalVideoAudioOut.h"

#include "QJAL/src/QueueApi.h"
#include "QJAL/src/VoiceApi.h"

namespace {

// The id the queued buffers carry back; the clip keeps no buffers of its own
// (the library copies what it is given).
constexpr int32_t kNoHostBuffer = -1;

}  // namespace

bool QjalVideoAudioOut::MakeQueue() {
  const int32_t layout = m_channels == 2 ? QJAL_LAYOUT_STEREO : QJAL_LAYOUT_MONO;
  // Unreported: the returned buffers are the clip's, not the game's, and
  // raise no script event.
  return QJAL_QueueCreate(2, m_rate, layout, false, &m_queue) == QJAL_OK;
}

bool QjalVideoAudioOut::Start(int rate, int channels) {
  Stop();
  m_rate = rate;
  m_channels = channels;
  m_paused = false;
  return MakeQueue();
}

void QjalVideoAudioOut::Queue(const int16_t* samples, int frames) {
  if (m_queue < 0 || frames <= 0) return;
  const int32_t bytes = frames * m_channels * 2;
  int32_t voice = -1;
  if (QJAL_QueueBuffer(m_queue, samples, kNoHostBuffer, 0, bytes, &voice) != QJAL_OK) return;
  // The first buffer, or the first after the queue ran dry, starts the voice.
  bool playing = false;
  if (m_paused || (QJAL_AudioIsPlaying(m_queue, &playing) == QJAL_OK && playing)) return;
  QJAL_PlaybackProperties request{};
  request.type = QJAL_PLAY_PLAIN;
  request.sound = m_queue;
  request.priority = 10;
  request.gain = m_volume;
  request.offset = -1;
  request.pitch = 1;
  request.listener_mask = 1;
  request.falloff_max = 1;
  request.falloff_fac = 1;
  request.emitter = -1;
  int32_t handle = -1;
  QJAL_AudioPlay(&request, &handle);
}

void QjalVideoAudioOut::Pause() {
  m_paused = true;
  if (m_queue >= 0) QJAL_AudioPause(m_queue);
}

void QjalVideoAudioOut::Resume() {
  m_paused = false;
  if (m_queue >= 0) QJAL_AudioResume(m_queue);
}

void QjalVideoAudioOut::Flush() {
  if (m_queue < 0) return;
  QJAL_QueueFree(m_queue);
  m_queue = -1;
  MakeQueue();
}

void QjalVideoAudioOut::SetVolume(double volume) {
  m_volume = volume;
  if (m_queue >= 0) QJAL_AudioSetGain(m_queue, 0, float(volume));
}

void QjalVideoAudioOut::Stop() {
  if (m_queue >= 0) QJAL_QueueFree(m_queue);
  m_queue = -1;
}
