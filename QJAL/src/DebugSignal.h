// A double-buffered copy of the final mix for the audio debug view.
#pragma once

#include <cstdint>

#include "QJAL/src/AudioBuffer.h"
#include "QJAL/src/Mutex.h"

class DebugSignal {
 public:
  // Render thread: copies the mix and publishes it unless a reader holds the
  // other buffer.
  void Store(const AudioBuffer& buffer);
  const AudioBuffer& Acquire();
  void Release();

 private:
  AudioBuffer m_buffers[2];
  qjal::mutex m_lock;
  int32_t m_acquired = -1;
  int32_t m_write = 0;
};
