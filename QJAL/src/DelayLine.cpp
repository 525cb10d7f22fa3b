/*
 * Turns a delay in seconds into a tap and moves runs of samples for one channel of the interleaved
 * buffer, stepping m_channels floats per frame. ExpandToFit has to come before reads and writes,
 * since it creates the write positions, and a rate set with SetFs before TapFor, because at rate 0
 * every delay becomes 0 frames. ReadRun leaves the position alone; WriteRun moves it.
 */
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
  // Clears the whole array, which only grows, so its length may exceed the channels asked for.
  std::memset(m_writePos, 0, sizeof(int32_t) * static_cast<size_t>(m_posChannels));
  AudioBuffer::ExpandToFit(channels, std::max(frames, 1));
}

DelayLine::Tap DelayLine::TapFor(float seconds) const {
  // Worked in double to keep the fraction: 0.125 s at 44100 Hz is 5512.5 frames, giving back 5512
  // and fraction 0.5.
  const double delay = static_cast<double>(m_fs) * seconds;
  // A negative or NaN delay reads the sample written last; one past the line
  // (infinite included) its oldest. Neither may become a position outside it.
  if (!(delay > 0.0)) return {0, 0.0};
  const double oldest = static_cast<double>(std::max<int32_t>(m_frames - 1, 0));
  const double whole = std::floor(delay);
  if (whole >= oldest) return {static_cast<int32_t>(oldest), whole > oldest ? 0.0 : delay - whole};
  return {static_cast<int32_t>(whole), delay - whole};
}

void DelayLine::ReadRun(int channel, const Tap& tap, int count, float* out) const {
  const float* column = m_data + channel;
  int32_t n = m_writePos[channel] - tap.back;
  // TapFor keeps back below m_frames, so one wrap is enough: position 2, back 5 and 8 frames give
  // -3, then 5, with 4 as the frame before.
  if (n < 0) n += m_frames;
  int32_t before = n > 0 ? n - 1 : m_frames - 1;
  for (int i = 0; i < count; ++i) {
    const float a = column[static_cast<ptrdiff_t>(n) * m_channels];
    const float b = column[static_cast<ptrdiff_t>(before) * m_channels];
    out[i] = static_cast<float>(a + (b - a) * tap.fraction);
    // The frame just read is the older neighbour of the next one, so it is saved before n moves.
    before = n;
    n = n + 1 < m_frames ? n + 1 : 0;
  }
}

void DelayLine::WriteRun(int channel, const float* values, int count) {
  float* column = m_data + channel;
  int32_t pos = m_writePos[channel];
  for (int i = 0; i < count; ++i) {
    pos = pos + 1 < m_frames ? pos + 1 : 0;
    column[static_cast<ptrdiff_t>(pos) * m_channels] = values[i];
  }
  m_writePos[channel] = pos;
}
