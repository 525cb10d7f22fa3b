/*
 * Converts loop points from seconds to frames, keeps them inside the stream, and reopens a drained
 * stream when a change leaves it something to play.
 */
#include "QJAL/src/CompressedAudioStream.h"

#include <algorithm>
#include <cmath>
#include <limits>

int64_t CompressedAudioStream::FramesOf(double seconds) const {
  const double frames = std::trunc(static_cast<double>(m_metadata.sampleRate) * seconds);
  // NaN reads as 0; anything past the int64 range saturates instead of being undefined.
  if (!(frames == frames)) return 0;
  // The limit lies just below 2^63, about 9.22e18, so the cast cannot overflow.
  if (frames >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (frames <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(frames);
}

void CompressedAudioStream::SetLoopState(bool loop) {
  m_loop = loop;
  CheckState();
}

void CompressedAudioStream::SetLoopStart(double seconds) {
  const int64_t f = FramesOf(seconds);
  if (f >= m_length) {
    m_loopStart = std::max<int64_t>(m_length, 1) - 1;
  } else if (f < 0) {
    m_loopStart = 0;
  } else if (f >= m_loopEnd) {
    // The start stays below the end: with an end of 1000, a start of 1500 becomes 999.
    m_loopStart = std::max<int64_t>(m_loopEnd, 1) - 1;
  } else {
    m_loopStart = f;
  }
  CheckState();
}

void CompressedAudioStream::SetLoopEnd(double seconds) {
  const int64_t f = FramesOf(seconds);
  // Zero stands for the end of the stream, while a negative time gives the shortest end, frame 1.
  if (f == 0 || f > m_length) {
    m_loopEnd = m_length;
  } else if (f < 0) {
    m_loopEnd = 1;
  } else if (m_loopStart >= f) {
    m_loopEnd = std::min(m_loopStart + 1, m_length);
  } else {
    m_loopEnd = f;
  }
  CheckState();
}

void CompressedAudioStream::CheckState() {
  if (GetState() != DRAINED) return;
  if (m_position < m_length || (m_loop && IsInLoopSection())) SetState(OPEN);
}
