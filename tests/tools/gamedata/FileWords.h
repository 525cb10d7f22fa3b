// Reading a written game data file back word by word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The little-endian 32-bit word at byte offset at.
inline uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}
