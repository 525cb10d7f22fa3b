// One PCM block of a stream; does not own its memory.
#pragma once

#include <cstdint>

#include "QJAL/src/QJOpenAL/Buffer.h"

class DecodingBuffer {
 public:
  DecodingBuffer(void* data, int64_t capacity, uint32_t id);

  void* GetData() const { return m_data; }
  void* GetWritePtr() const { return static_cast<char*>(m_data) + m_used; }
  int64_t GetUsedSize() const { return m_used; }
  int64_t GetUnusedSize() const { return m_capacity - m_used; }
  void WroteBytes(int64_t n) { m_used += n; }
  const Waypoints& GetWaypoints() const { return m_waypoints; }
  void PushWaypoint(int64_t frameOffset, int64_t streamPosition) {
    m_waypoints.emplace_back(frameOffset, streamPosition);
  }
  uint32_t GetId() const { return m_id; }
  int32_t GetSampleRate() const { return m_sampleRate; }
  int32_t GetFormat() const { return m_format; }
  void SetAttributes(int32_t rate, int channels, int bytesPerSample);
  // Empties the block; attributes and id are kept.
  void Reset();

  // The renderer format code for a channel count and sample width; -1 when
  // none exists.
  static int32_t FormatFromAttributes(int channels, int bytesPerSample);

 private:
  void* m_data;
  int64_t m_capacity;
  int64_t m_used = 0;
  Waypoints m_waypoints;
  uint32_t m_id;
  int32_t m_sampleRate = 0;
  int32_t m_format = -1;
};
