/*
 * The writer fills one buffer while the reader is given the other, so the lock guards just the
 * indices and the copy runs outside it.
 */
#include "QJAL/src/DebugSignal.h"

#include <cstring>

void DebugSignal::Store(const AudioBuffer& buffer) {
  int32_t write;
  {
    qjal::mutex_lock hold(m_lock);
    write = m_write;
  }
  AudioBuffer& target = m_buffers[write];
  target.ExpandToFit(buffer.GetNumChannels(), buffer.GetNumFrames());
  if (buffer.GetData())
    std::memcpy(target.GetData(), buffer.GetData(),
                sizeof(float) * static_cast<size_t>(buffer.GetNumChannels()) *
                    static_cast<size_t>(buffer.GetNumFrames()));
  qjal::mutex_lock hold(m_lock);
  // No swap while a reader holds a buffer: the next Store overwrites this one.
  if (m_acquired == -1) m_write ^= 1;
}

const AudioBuffer& DebugSignal::Acquire() {
  qjal::mutex_lock hold(m_lock);
  m_acquired = m_write ^ 1;
  return m_buffers[m_acquired];
}

void DebugSignal::Release() {
  qjal::mutex_lock hold(m_lock);
  m_acquired = -1;
}
