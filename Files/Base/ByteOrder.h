// Little-endian words in byte buffers. The game data file, its writer tool and
// the code patches that rewrite instructions in place all store words this
// way, whatever the host's byte order.
#pragma once

#include <cstdint>

inline uint32_t ReadU32LE(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteU16LE(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

inline void WriteU32LE(uint8_t* p, uint32_t v) {
  WriteU16LE(p, uint16_t(v));
  WriteU16LE(p + 2, uint16_t(v >> 16));
}

inline uint64_t ReadU64LE(const uint8_t* p) {
  return uint64_t(ReadU32LE(p)) | uint64_t(ReadU32LE(p + 4)) << 32;
}

inline void WriteU64LE(uint8_t* p, uint64_t v) {
  WriteU32LE(p, uint32_t(v));
  WriteU32LE(p + 4, uint32_t(v >> 32));
}
