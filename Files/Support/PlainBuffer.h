// A plain byte buffer over memory its user owns: the user sets the bytes and
// the usable size and starts at position 0. Reads and writes move whole byte
// arrays at the position, or nothing when the array would pass the end.
#pragma once

#include <cstdint>
#include <cstring>

struct Buffer {
  uint8_t* m_pData = nullptr;
  uint32_t m_Size = 0;
  uint32_t m_Position = 0;

  void WriteByteArray(uint32_t count, const uint8_t* source) {
    if (!Fits(count)) return;
    if (count != 0) std::memcpy(m_pData + m_Position, source, count);
    m_Position += count;
  }
  void ReadByteArray(uint32_t count, uint8_t* destination) {
    if (!Fits(count)) return;
    if (count != 0) std::memcpy(destination, m_pData + m_Position, count);
    m_Position += count;
  }

 private:
  // Summed wide, so a count near 2^32 cannot wrap past the check.
  bool Fits(uint32_t count) const { return uint64_t{m_Position} + count <= m_Size; }
};
