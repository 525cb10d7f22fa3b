// Little-endian fields put into and taken out of byte arrays, whatever the
// host's byte order.
#pragma once

#include <cstdint>

namespace rollback_session::wire {

inline void PutU8(uint8_t* at, uint8_t value) { at[0] = value; }
inline void PutU16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}
inline void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}
inline void PutU64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = uint8_t(value >> (8 * i));
}

inline uint16_t GetU16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }
inline uint32_t GetU32(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}
inline uint64_t GetU64(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// A signed 31-bit number in bits 1 to 31 of a word (bit 0 is a flag), and
// back with an arithmetic shift.
inline uint32_t PackHigh31(int32_t value, bool bit0) { return (uint32_t(value) << 1) | (bit0 ? 1u : 0u); }
inline int32_t UnpackHigh31(uint32_t word) { return int32_t(word) >> 1; }
// A signed 31-bit number in bits 0 to 30 (bit 31 is 0), and back sign-extended.
inline uint32_t PackLow31(int32_t value) { return uint32_t(value) & 0x7FFFFFFFu; }
inline int32_t UnpackLow31(uint32_t word) { return int32_t(word << 1) >> 1; }

}  // namespace rollback_session::wire
