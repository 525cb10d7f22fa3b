#pragma once

// The byte scrambler of skeleton texts stored in game data files. A running
// 8-bit key starts at kSkelTextSeed; each byte is shifted by the key, then the
// key becomes key * (key + 1). The game data writer scrambles with the same
// seed, so the two must change together.

#include <cstddef>
#include <cstdint>

namespace skel {

constexpr uint8_t kSkelTextSeed = 0x6D;

inline void SkelText_Descramble(uint8_t* bytes, size_t length) {
  uint8_t key = kSkelTextSeed;
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = uint8_t(bytes[i] - key);
    key = uint8_t(key * (key + 1));
  }
}

inline void SkelText_Scramble(uint8_t* bytes, size_t length) {
  uint8_t key = kSkelTextSeed;
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = uint8_t(bytes[i] + key);
    key = uint8_t(key * (key + 1));
  }
}

}  // namespace skel
