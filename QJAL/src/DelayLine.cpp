#include "QJAL/src/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QJAL/src/Memory.h"

DelayLine::~DelayLine() {
  if (m_writePos) qjal::free(m_writePos);
}

void DelayLine::ExpandToFit(int channels, int frames) {
  channels = std::max(channels, 1);
  if (!m_writePos || m_posChannels < channels) {
    if (m_writePos) qjal::free(m_writePos);
    m_writePos = static_cast<int32_t*>(qjal::malloc(sizeof(int32_t) * static_cast<size_t>(channels)));
    m_posChannels = channels;
  }
  std::memset(m_writePos, 0, sizeof(int32_t) * static_cast<size_t>(m_posChannels));
  AudioBuffer::ExpandToFit(channels, std::max(frames, 1));
}

void DelayLine::Write(int channel, float value) {
  int32_t& pos = m_writePos[channel];
  pos = pos + 1 < m_frames ? pos + 1 : 0;
  m_data[channel + static_cast<ptrdiff_t>(pos) * m_channels] = value;
}

float DelayLine::Read(int channel, float seconds) const {
  const double delay = static_cast<double>(m_fs) * seconds;
  const double whole = std::floor(delay);
  const int64_t back = std::min(static_cast<int64_t>(whole), static_cast<int64_t>(m_frames - 1));
  int64_t n = m_writePos[channel] - back;
  if (n < 0) n += m_frames;
  const int64_t before = n > 0 ? n - 1 : m_frames - 1;
  const float a = m_data[channel + n * m_channels];
  const float b = m_data[channel + before * m_channels];
  return static_cast<float>(a + (b - a) * (delay - whole));
}
