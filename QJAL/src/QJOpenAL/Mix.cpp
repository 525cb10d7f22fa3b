// Mix: adds a source's converted samples into its bus with gain ramps.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/Mixing.h"

namespace {
constexpr float k0707 = 0.707f;  // the float nearest 0.707, not sqrt(0.5)
}

// Weight of one stereo source channel (0 left, otherwise right) in one output slot. The slot is
// first turned into a speaker through m_speakerToChannel, so the result follows the device's
// channel order.
float get_stereo_mix_gain(ALCdevice_struct* device, int outChannels, int sourceChannel, int slot) {
  if (outChannels == 1) return k0707;
  const int ch = device->m_speakerToChannel[slot];
  const bool left = sourceChannel == 0;
  const int front = left ? FRONT_LEFT : FRONT_RIGHT;
  const int back = left ? BACK_LEFT : BACK_RIGHT;
  const int side = left ? SIDE_LEFT : SIDE_RIGHT;
  switch (outChannels) {
    case 2:
      return ch == front ? 1.0f : 0.0f;
    case 4:
      return ch == front || ch == back ? 1.0f : 0.0f;
    case 6:
      if (ch == front || ch == back) return 1.0f;
      // Both source channels feed the centre, each at 0.707; the LFE gets nothing.
      return ch == FRONT_CENTER ? k0707 : 0.0f;
    case 7:
      if (ch == front || ch == back) return 1.0f;
      return ch == FRONT_CENTER || ch == BACK_CENTER ? k0707 : 0.0f;
    case 8:
      if (ch == front || ch == back) return 1.0f;
      if (ch == side) return 0.5f;
      return ch == FRONT_CENTER ? k0707 : 0.0f;
    default:
      return 0.0f;
  }
}

float get_mix_gain(ALCdevice_struct* device, int sourceChannels, int outChannels, int sourceChannel,
                   int slot) {
  // A mono source has weight 1 in every slot, leaving its placement entirely to the per-slot
  // gains.
  if (sourceChannels == 1) return 1.0f;
  if (sourceChannels == 2) return get_stereo_mix_gain(device, outChannels, sourceChannel, slot);
  return 0.0f;
}

void Mix(ALCdevice_struct* device, int sourceChannels, const float* in, int outChannels, float* out,
         float* currentGains, const float* targetGains, int rampFrames, int firstOutFrame, int frames) {
  // Without a ramp r is 0, which makes every step 0 and keeps the block at the current gains.
  const float r = rampFrames < 1 ? 0.0f : 1.0f / static_cast<float>(rampFrames);
  const int rampLength = std::min(rampFrames, frames);
  for (int i = 0; i < sourceChannels; ++i) {
    for (int j = 0; j < outChannels; ++j) {
      const float w = get_mix_gain(device, sourceChannels, outChannels, i, j);
      // A channel that never reaches this slot adds exactly nothing.
      if (w == 0.0f) continue;
      float e = currentGains[j] * w;
      // From gain 0 to 1 at weight 1 over 4 frames the step is 0.25, and the frames get 0, 0.25,
      // 0.5 and 0.75.
      const float step = (targetGains[j] * w - e) * r;
      // Output is interleaved, so one slot's samples lie outChannels apart. Samples are added,
      // which is how several sources share a bus.
      float* dest = out + static_cast<ptrdiff_t>(firstOutFrame) * outChannels + j;
      int k = 0;
      if (std::fabs(step) > 1.1920929e-7f) {
        for (; k < rampLength; ++k) {
          dest[static_cast<ptrdiff_t>(k) * outChannels] += e * in[k * sourceChannels + i];
          e += step;
        }
        if (rampLength == rampFrames) e = targetGains[j];
        currentGains[j] = e;
      }
      // When no ramp ran, k is still 0 and this loop covers the whole block at constant gain.
      for (; k < frames; ++k) dest[static_cast<ptrdiff_t>(k) * outChannels] += in[k * sourceChannels + i] * e;
    }
  }
}
