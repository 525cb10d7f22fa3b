// Linear-interpolating resamplers with a 14-bit position fraction. They read
// 8-bit, 16-bit or float samples in place and convert while resampling.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/Mixing.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace {

inline float SampleValue(const uint8_t* p) {
  return static_cast<float>(static_cast<int>(*p) - 128) * (1.0f / 128.0f);
}
inline float SampleValue(const int16_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<float>(v) * (1.0f / 32768.0f);
}
inline float SampleValue(const float* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T, int C>
const T* FrameAt(const ALbuffer* buffer, uint32_t index) {
  return static_cast<const T*>(buffer->data) + static_cast<size_t>(index) * C;
}

// The frame interpolated towards: the loop start across a loop end, the next
// frame, the first frame of the next queued buffer, or the frame itself.
template <typename T, int C>
const T* PartnerOf(const ALsource* source, const ALbuffer* reading, uint32_t index) {
  if (source->looping && index < reading->loopEnd && index + 1 >= reading->loopEnd)
    return FrameAt<T, C>(reading, reading->loopStart);
  if (index + 1 < reading->frameCount) return FrameAt<T, C>(reading, index + 1);
  const ALbuffer* next = reading->queueNext;
  if (next && next->frameCount > 0 && next->data) return FrameAt<T, C>(next, 0);
  return FrameAt<T, C>(reading, index);
}

// One source frame per output frame, in 14-bit fixed point.
constexpr uint32_t kUnitStep = 16384;

template <typename T, int C>
int Resample(float* out, int frames, ALbuffer* buffer, ALsource* source, ALCdevice_struct* device) {
  if (device->m_frequency <= 0 || !buffer->data) return 0;
  const uint32_t step = ResampleStep(source, buffer, device);
  const ALbuffer* reading = buffer;
  uint32_t index = source->playPosition;
  uint32_t fraction = source->positionFraction;
  if (index >= reading->frameCount) return 0;
  const bool looping = source->looping != 0;
  const T* current = FrameAt<T, C>(reading, index);
  const T* partner = PartnerOf<T, C>(source, reading, index);
  const T* base = static_cast<const T*>(reading->data);
  // Below `limit` the next frame and its partner lie inside the buffer and
  // before any loop end still ahead, so none of the wrap rules apply. It only
  // changes when the reading buffer or the loop side changes (kept in locals:
  // the output writes could otherwise alias the buffer's fields).
  auto limitFor = [looping](const ALbuffer* b, uint32_t at) {
    return looping && at < b->loopEnd ? std::min(b->loopEnd, b->frameCount) : b->frameCount;
  };
  uint32_t limit = limitFor(reading, index);
  // A step of exactly one frame from a whole position never leaves whole
  // positions: the partner's weight is 0, so runs of frames are converted
  // as they are, up to the next place a wrap rule may apply.
  const bool unitStep = step == kUnitStep && fraction == 0;
  for (int k = 0; k < frames; ++k) {
    if (unitStep) {
      const int run = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(frames - k), limit - index));
      const T* from = base + static_cast<size_t>(index) * C;
      float* to = out + static_cast<size_t>(k) * C;
      for (int i = 0; i < run * C; ++i) to[i] = SampleValue(from + i);
      // Advance from the last frame written, as the general path would.
      k += run - 1;
      index += static_cast<uint32_t>(run - 1);
    } else {
      const float t = static_cast<float>(fraction) * (1.0f / 16384.0f);
      for (int q = 0; q < C; ++q)
        out[k * C + q] = SampleValue(partner + q) * t + SampleValue(current + q) * (1.0f - t);
    }

    const uint32_t sum = fraction + step;
    uint32_t next = index + (sum >> 14);
    fraction = sum & 16383u;
    if (next + 1 < limit) {
      index = next;
      current = base + static_cast<size_t>(index) * C;
      partner = current + C;
      continue;
    }
    if (looping && next >= reading->loopEnd && index < reading->loopEnd) {
      next = next - reading->loopEnd + reading->loopStart;
    }
    while (next >= reading->frameCount) {
      const ALbuffer* following = reading->queueNext;
      if (!following || !following->data) return k;
      next -= reading->frameCount;
      reading = following;
    }
    index = next;
    current = FrameAt<T, C>(reading, index);
    partner = PartnerOf<T, C>(source, reading, index);
    base = static_cast<const T*>(reading->data);
    limit = limitFor(reading, index);
  }
  return frames;
}

}  // namespace

unsigned ResampleStep(const ALsource* source, const ALbuffer* buffer, const ALCdevice_struct* device) {
  if (device->m_frequency <= 0) return 0;
  const float step = source->resamplePitch * source->pitch * static_cast<float>(buffer->frequency) /
                     static_cast<float>(device->m_frequency) * 16384.0f;
  if (!(step > 0.0f)) return 0;
  if (step >= 1073741824.0f) return 1u << 30;
  return static_cast<unsigned>(static_cast<int>(step));
}

int ResampleMono8BitToFloat(float* o, int f, ALbuffer* b, ALsource* s, ALCdevice_struct* d) {
  return Resample<uint8_t, 1>(o, f, b, s, d);
}
int ResampleMono16BitToFloat(float* o, int f, ALbuffer* b, ALsource* s, ALCdevice_struct* d) {
  return Resample<int16_t, 1>(o, f, b, s, d);
}
int ResampleMonoFloatToFloat(float* o, int f, ALbuffer* b, ALsource* s, ALCdevice_struct* d) {
  return Resample<float, 1>(o, f, b, s, d);
}
int ResampleStereo8BitToFloat(float* o, int f, ALbuffer* b, ALsource* s, ALCdevice_struct* d) {
  return Resample<uint8_t, 2>(o, f, b, s, d);
}
int ResampleStereo16BitToFloat(float* o, int f, ALbuffer* b, ALsource* s, ALCdevice_struct* d) {
  return Resample<int16_t, 2>(o, f, b, s, d);
}
int ResampleStereoFloatToFloat(float* o, int f, ALbuffer* b, ALsource* s, ALCdevice_struct* d) {
  return Resample<float, 2>(o, f, b, s, d);
}

const ResampleFunc g_convertResampleFunct[3][5] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, ResampleMono8BitToFloat, ResampleMono16BitToFloat, nullptr, ResampleMonoFloatToFloat},
    {nullptr, ResampleStereo8BitToFloat, ResampleStereo16BitToFloat, nullptr, ResampleStereoFloatToFloat},
};
