// A clip's sound through a play queue of the audio library: each piece of
// sound is queued as a buffer on the queue's voice, played at the player's
// volume. Main thread only, as every call into the library from the game.
#pragma once

#include <cstdint>

#include "Files/Video/VideoAudioOut.h"

class QjalVideoAudioOut : public IVideoAudioOut {
 public:
  bool Start(int rate, int channels) override;
  void Queue(const int16_t* samples, int frames) override;
  void Pause() override;
  void Resume() override;
  void Flush() override;
  void SetVolume(double volume) override;
  void Stop() override;

 private:
  bool MakeQueue();

  int32_t m_queue = -1;
  int m_rate = 0, m_channels = 0;
  double m_volume = 1.0;
  bool m_paused = false;
};
