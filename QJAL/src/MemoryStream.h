// A bounded little-endian cursor over bytes in memory: every read or skip
// checks the bytes that remain first, so a length field in the data can never
// move it past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct MemoryStream {
  const uint8_t* cursor = nullptr;
  size_t remaining = 0;
};

inline void MemoryStreamInit(MemoryStream* stream, const void* bytes, size_t size) {
  stream->cursor = static_cast<const uint8_t*>(bytes);
  stream->remaining = bytes ? size : 0;
}

inline bool MemoryStreamSkip(MemoryStream* stream, size_t n) {
  if (n > stream->remaining) return false;
  stream->cursor += n;
  stream->remaining -= n;
  return true;
}

inline bool MemoryStreamRead(MemoryStream* stream, void* destination, size_t n) {
  if (n > stream->remaining) return false;
  if (n > 0) std::memcpy(destination, stream->cursor, n);
  return MemoryStreamSkip(stream, n);
}

inline bool MemoryStreamReadU16(MemoryStream* stream, uint16_t* out) {
  uint8_t b[2];
  if (!MemoryStreamRead(stream, b, sizeof b)) return false;
  *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

inline bool MemoryStreamReadU32(MemoryStream* stream, uint32_t* out) {
  uint8_t b[4];
  if (!MemoryStreamRead(stream, b, sizeof b)) return false;
  *out = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  return true;
}

inline bool MemoryStreamAtEOF(const MemoryStream* stream) { return stream->remaining == 0; }
