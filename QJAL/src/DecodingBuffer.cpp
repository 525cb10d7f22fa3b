/*
 * Tracks how much of a caller-supplied memory block is filled and which renderer format its
 * samples have. A writer appends at the write pointer and reports the bytes, and Reset makes the
 * block ready for another round.
 */
#include "QJAL/src/DecodingBuffer.h"

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"

DecodingBuffer::DecodingBuffer(void* data, int64_t capacity, uint32_t id)
    : m_data(data), m_capacity(capacity), m_id(id) {}

void DecodingBuffer::SetAttributes(int32_t rate, int channels, int bytesPerSample) {
  m_sampleRate = rate;
  m_format = FormatFromAttributes(channels, bytesPerSample);
  // The block then keeps -1 as its format, though the new rate is already stored.
  if (m_format == -1) qjal::log::print(QJAL_LOG_ERROR, "Error: Failed to set buffer format\n");
}

void DecodingBuffer::Reset() {
  m_used = 0;
  m_waypoints.clear();
}

int32_t DecodingBuffer::FormatFromAttributes(int channels, int bytesPerSample) {
  static const struct {
    int channels;
    int bytes;
    int32_t format;
  } kTable[] = {
      {1, 1, AL_FORMAT_MONO8},          {1, 2, AL_FORMAT_MONO16},        {1, 4, AL_FORMAT_MONO_FLOAT32},
      {1, 8, AL_FORMAT_MONO_DOUBLE},    {2, 1, AL_FORMAT_STEREO8},       {2, 2, AL_FORMAT_STEREO16},
      {2, 4, AL_FORMAT_STEREO_FLOAT32}, {2, 8, AL_FORMAT_STEREO_DOUBLE}, {4, 1, AL_FORMAT_QUAD8},
      {4, 2, AL_FORMAT_QUAD16},         {4, 4, AL_FORMAT_QUAD32},        {6, 1, AL_FORMAT_51CHN8},
      {6, 2, AL_FORMAT_51CHN16},        {6, 4, AL_FORMAT_51CHN32},       {7, 1, AL_FORMAT_61CHN8},
      {7, 2, AL_FORMAT_61CHN16},        {7, 4, AL_FORMAT_61CHN32},       {8, 1, AL_FORMAT_71CHN8},
      {8, 2, AL_FORMAT_71CHN16},        {8, 4, AL_FORMAT_71CHN32},
  };
  // Both values must match exactly: 6 channels of 2 bytes give AL_FORMAT_51CHN16, while 3
  // channels, or 4 channels of 8 bytes, fall through to -1.
  for (const auto& entry : kTable) {
    if (entry.channels == channels && entry.bytes == bytesPerSample) return entry.format;
  }
  return -1;
}
