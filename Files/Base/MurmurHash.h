// MurmurHash3, 32-bit x86 form: the string hash of the runner's text-keyed
// hash maps and name lookups.
//
// Kept inline in this header so the base module's hash map can hash text keys
// without linking the support library (which itself builds on base).
#pragma once

#include <cstdint>
#include <cstring>

namespace murmur_detail {

inline uint32_t Rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

inline uint32_t FinalMix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

}  // namespace murmur_detail

// Hashes `length` bytes of `key` with `seed`. Blocks are read as little-endian
// words whatever the host, so stored hashes agree across machines.
inline uint32_t murmurhash(const char* key, uint32_t length, uint32_t seed) {
  using murmur_detail::Rotl32;
  const auto* data = reinterpret_cast<const unsigned char*>(key);
  const uint32_t c1 = 0xCC9E2D51u;
  const uint32_t c2 = 0x1B873593u;
  const uint32_t blocks = length / 4;
  uint32_t h = seed;

  for (uint32_t i = 0; i < blocks; ++i) {
    const unsigned char* b = data + i * 4;
    uint32_t k = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    k *= c1;
    k = Rotl32(k, 15);
    k *= c2;
    h ^= k;
    h = Rotl32(h, 13);
    h = h * 5 + 0xE6546B64u;
  }

  const unsigned char* tail = data + blocks * 4;
  uint32_t k = 0;
  switch (length & 3) {
    case 3:
      k ^= uint32_t(tail[2]) << 16;
      [[fallthrough]];
    case 2:
      k ^= uint32_t(tail[1]) << 8;
      [[fallthrough]];
    case 1:
      k ^= tail[0];
      k *= c1;
      k = Rotl32(k, 15);
      k *= c2;
      h ^= k;
  }

  h ^= length;
  return murmur_detail::FinalMix(h);
}

// The text-key form: the bytes up to the terminating zero, seed 0.
inline uint32_t murmurhash(const char* text) {
  return murmurhash(text, static_cast<uint32_t>(std::strlen(text)), 0);
}
