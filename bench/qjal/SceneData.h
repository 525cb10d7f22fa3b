// Shared by both scenes: the same samples and positions.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace scene_data {

constexpr int kVoicesPerKind = 64;

struct Pcm {
  std::vector<int16_t> mono = std::vector<int16_t>(44100);
  std::vector<int16_t> stereo = std::vector<int16_t>(2 * 48000);
  Pcm() {
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(8000 * std::sin(i * 0.0627));
    // Left and right alternate, so each channel gets every second value of the sine.
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>(6000 * std::sin(i * 0.0311));
  }
};

inline const Pcm& Samples() {
  static const Pcm pcm;
  return pcm;
}

// Places i on one of eight circles around the origin, at height 0 and radius 1 to 8. For i = 9 the
// angle is 3.33 and the distance 2, giving about (-1.96, 0, -0.37).
inline void Position(int i, float* xyz) {
  const float angle = static_cast<float>(i) * 0.37f;
  const float distance = 1.0f + static_cast<float>(i % 8);
  xyz[0] = std::cos(angle) * distance;
  xyz[1] = 0.0f;
  xyz[2] = std::sin(angle) * distance;
}

}  // namespace scene_data
