// Where a clip's sound goes: a play queue of the audio library in the runner,
// a recorder in tests. Called on the main thread only.
#pragma once

#include <cstdint>

class IVideoAudioOut {
 public:
  virtual ~IVideoAudioOut() = default;
  // A new clip's sound: interleaved signed 16-bit samples at this rate with
  // one or two channels. False when it cannot be played (the clip goes on
  // without sound).
  virtual bool Start(int rate, int channels) = 0;
  // Appends samples (frames x channels values) after those queued so far.
  virtual void Queue(const int16_t* samples, int frames) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Drops what is queued and not yet heard (a seek).
  virtual void Flush() = 0;
  virtual void SetVolume(double volume) = 0;
  // The clip is gone: the sound stops and its queue is freed.
  virtual void Stop() = 0;
};
