// A block of interleaved 32-bit float frames; sample (channel k, frame f)
// lives at k + f * channels. Storage is reused and grows only when a larger
// block is needed.
#pragma once

#include <cstdint>

class AudioBuffer {
 public:
  AudioBuffer() = default;
  virtual ~AudioBuffer();
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  // Sizes the buffer to at least one channel and frame and clears it,
  // reallocating (exactly) only when it has no room.
  virtual void ExpandToFit(int channels, int frames);
  void Clear();
  void Free();
  float* GetData() { return m_data; }
  const float* GetData() const { return m_data; }
  int GetNumChannels() const { return m_channels; }
  int GetNumFrames() const { return m_frames; }
  float Read(int channel, int frame) const;
  void Write(int channel, int frame, float value);

 protected:
  float* m_data = nullptr;
  int32_t m_allocChannels = 0;
  int32_t m_allocFrames = 0;
  int32_t m_channels = 0;
  int32_t m_frames = 0;
};
