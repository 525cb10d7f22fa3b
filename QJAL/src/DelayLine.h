// Per-channel circular buffers of past samples, read at a fractional delay
// in seconds. Each channel's write position is the frame written last.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QJAL/src/AudioBuffer.h"

class DelayLine : public AudioBuffer {
 public:
  DelayLine() = default;
  ~DelayLine() override;

  // Sizes and silences the line; every write position starts again at 0
  // (a position kept from a longer line could lie outside a shorter one).
  void ExpandToFit(int channels, int frames) override;

  using AudioBuffer::Read;
  using AudioBuffer::Write;
  // Advances the channel's write position and stores value there.
  void Write(int channel, float value) {
    int32_t& pos = m_writePos[channel];
    pos = pos + 1 < m_frames ? pos + 1 : 0;
    m_data[channel + static_cast<ptrdiff_t>(pos) * m_channels] = value;
  }
  // A delay in seconds as whole frames back and a fraction towards the
  // frame before; every channel of a frame shares it.
  struct Tap {
    int32_t back;
    double fraction;
  };
  Tap TapFor(float seconds) const;
  // The sample `seconds` before the one written last, linearly interpolated;
  // 0 seconds gives the last one written. Delays beyond the line read its
  // oldest sample.
  float Read(int channel, float seconds) const { return Read(channel, TapFor(seconds)); }
  float Read(int channel, const Tap& tap) const {
    int32_t n = m_writePos[channel] - tap.back;
    if (n < 0) n += m_frames;
    const int32_t before = n > 0 ? n - 1 : m_frames - 1;
    const float a = m_data[channel + static_cast<ptrdiff_t>(n) * m_channels];
    const float b = m_data[channel + static_cast<ptrdiff_t>(before) * m_channels];
    return static_cast<float>(a + (b - a) * tap.fraction);
  }
  // How many frames in a row may read the tap before any of them writes and
  // still read what frame-by-frame Read and Write would: reads must not reach
  // a position the same run writes first (a short delay, or the oldest
  // sample, which the next write replaces).
  int RunLength(const Tap& tap) const { return tap.back <= m_frames - 2 ? tap.back + 1 : 1; }
  // `count` (at most RunLength) successive reads of the channel at the tap,
  // as the next `count` frames would each Read before their Write.
  void ReadRun(int channel, const Tap& tap, int count, float* out) const;
  // `count` successive Writes of the channel.
  void WriteRun(int channel, const float* values, int count);
  void SetFs(int rate) { m_fs = rate > 0 ? rate : 0; }
  int GetFs() const { return m_fs; }
  int GetWritePosition(int channel) const { return m_writePos[channel]; }

 private:
  int32_t* m_writePos = nullptr;  // from the library's allocation hooks
  int32_t m_posChannels = 0;
  int32_t m_fs = 0;
};
