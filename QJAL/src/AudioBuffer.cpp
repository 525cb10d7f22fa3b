/*
 * Keeps interleaved float samples in one heap block. Allocated and current sizes are tracked
 * apart, so a request that fits reuses the block, and access outside the current size reads 0 or
 * writes nothing.
 */
#include "QJAL/src/AudioBuffer.h"

#include <algorithm>
#include <cstring>

#include "QJAL/src/Memory.h"

AudioBuffer::~AudioBuffer() { Free(); }

void AudioBuffer::ExpandToFit(int channels, int frames) {
  channels = std::max(channels, 1);
  frames = std::max(frames, 1);
  // Each dimension is compared on its own, not their product: a 2-channel, 512-frame block is
  // replaced for 1 channel of 1024 frames, though both hold 1024 floats.
  if (m_allocChannels < channels || m_allocFrames < frames) {
    Free();
    m_data = static_cast<float*>(
        qjal::malloc(sizeof(float) * static_cast<size_t>(channels) * static_cast<size_t>(frames)));
    m_allocChannels = channels;
    m_allocFrames = frames;
  }
  m_channels = channels;
  m_frames = frames;
  Clear();
}

void AudioBuffer::Clear() {
  if (m_data)
    std::memset(m_data, 0, sizeof(float) * static_cast<size_t>(m_channels) * static_cast<size_t>(m_frames));
}

void AudioBuffer::Free() {
  if (m_data) qjal::free(m_data);
  m_data = nullptr;
  m_allocChannels = m_allocFrames = 0;
  m_channels = m_frames = 0;
}

float AudioBuffer::Read(int channel, int frame) const {
  if (channel < 0 || frame < 0 || channel >= m_channels || frame >= m_frames) return 0.0f;
  return m_data[channel + frame * m_channels];
}

void AudioBuffer::Write(int channel, int frame, float value) {
  if (channel < 0 || frame < 0 || channel >= m_channels || frame >= m_frames) return;
  m_data[channel + frame * m_channels] = value;
}
