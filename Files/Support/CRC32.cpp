/*
 * Hashes text, byte ranges and integers through one loop, CalcCRCBytes, which looks up each input
 * byte in a table built at compile time. The CalcCRC overloads turn their argument into bytes and
 * supply the start value, or take a running CRC so that a hash can continue over several pieces.
 * No call has to come first, as InitFastCRC only sets a flag.
 */
#include "Files/Support/CRC32.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr uint32_t TableEntry(uint32_t index) {
  uint32_t value = index;
  // Index 128 shifts down to 1 in seven rounds, and the eighth shifts that bit out and leaves the
  // polynomial itself, 0xEDB88320.
  for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ kPolynomial : value >> 1;
  return value;
}

struct Table {
  uint32_t entries[256];
};

constexpr Table BuildTable() {
  Table table{};
  for (uint32_t i = 0; i < 256; ++i) table.entries[i] = TableEntry(i);
  return table;
}

constexpr Table kTable = BuildTable();

}  // namespace

const uint32_t g_crcTable[256] = {
#define ROW(i) kTable.entries[i], kTable.entries[i + 1], kTable.entries[i + 2], kTable.entries[i + 3]
#define ROW16(i) ROW(i), ROW(i + 4), ROW(i + 8), ROW(i + 12)
    ROW16(0),   ROW16(16),  ROW16(32),  ROW16(48),  ROW16(64),  ROW16(80),  ROW16(96),  ROW16(112),
    ROW16(128), ROW16(144), ROW16(160), ROW16(176), ROW16(192), ROW16(208), ROW16(224), ROW16(240),
#undef ROW16
#undef ROW
};

bool g_crcTableInitialised = false;

void InitFastCRC() { g_crcTableInitialised = true; }

bool CheckFastCRC() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ kPolynomial : value >> 1;
    if (g_crcTable[i] != value) return false;
  }
  return true;
}

uint32_t CalcCRCBytes(const unsigned char* data, std::size_t length, uint32_t crc) {
  // The loop tests i + 1 < length because length - 1 would wrap round for an empty input.
  std::size_t i = 0;
  // Two bytes per step with a final odd byte; same result as byte by byte.
  for (; i + 1 < length; i += 2) {
    crc = (crc >> 8) ^ g_crcTable[(crc ^ data[i]) & 0xFFu];
    crc = (crc >> 8) ^ g_crcTable[(crc ^ data[i + 1]) & 0xFFu];
  }
  if (i < length) crc = (crc >> 8) ^ g_crcTable[(crc ^ data[i]) & 0xFFu];
  return crc;
}

// The u suffix matters: a plain int as second argument would pick the overload that takes a
// length.
uint32_t CalcCRC(const char* text) { return CalcCRC(text, 0xFFFFFFFFu); }

uint32_t CalcCRC(const char* text, unsigned int crc) {
  if (text == nullptr) return crc;
  return CalcCRCBytes(reinterpret_cast<const unsigned char*>(text), std::strlen(text), crc);
}

uint32_t CalcCRC(const char* data, int length) { return CalcCRC(data, length, 0xFFFFFFFFu); }

uint32_t CalcCRC(const char* data, int length, unsigned int crc) {
  // A negative length must stop here, since the cast to size_t would make it huge.
  if (data == nullptr || length <= 0) return crc;
  return CalcCRCBytes(reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(length), crc);
}

uint32_t CalcCRC(int value) {
  unsigned char bytes[4];
  // Shifting fixes the order as lowest byte first on any machine: 1 is hashed as 01 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
  return CalcCRCBytes(bytes, sizeof bytes, 0xFFFFFFFFu);
}

uint32_t CalcCRC(unsigned long long value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return CalcCRCBytes(bytes, sizeof bytes, 0xFFFFFFFFu);
}

uint32_t CalcCRC_string(const char* text) { return CalcCRC(text, 0xFFFFFFFFu); }
