// Groups of up to 8 bits put into and taken out of a byte array, least
// significant bit first: stream position p is bit (p mod 8) of byte p / 8.
// Input messages carry their delta-coded inputs this way.
#pragma once

#include <cstdint>

namespace rollback_session {

class BitVectorWriter {
 public:
  // `capacity_bits` bits of `bytes` may be written; the caller owns them.
  BitVectorWriter(uint8_t* bytes, uint64_t capacity_bits) : _bytes(bytes), _size(capacity_bits) {}

  // Writes the low `number_of_bits` (0 to 8) bits of `val`, setting or
  // clearing each target bit. A width above 8, a value too wide for its
  // width or a write past the capacity is a caller's bug (assertion).
  void Write(uint8_t val, uint8_t number_of_bits);

  uint32_t Offset() const { return _offset; }
  uint64_t Capacity() const { return _size; }

 private:
  uint8_t* _bytes;
  uint64_t _size;
  uint32_t _offset = 0;
};

// Reads never pass the readable bits: a read that would is refused, answers 0
// and marks the reader failed, so bits that came from the network cannot
// make it read past them.
class BitVectorReader {
 public:
  BitVectorReader(const uint8_t* bytes, uint32_t total_bits)
      : _bytes(bytes), _total_number_of_bits(total_bits) {}

  // The next `number_of_bits` (0 to 8; wider is a caller's bug) bits, the
  // first read as bit 0. Past the end: 0, nothing consumed, Failed() true.
  uint8_t Read(uint8_t number_of_bits);

  uint32_t Offset() const { return _offset; }
  uint32_t TotalBits() const { return _total_number_of_bits; }
  uint32_t RemainingBits() const { return _total_number_of_bits - _offset; }
  bool AtEnd() const { return _offset >= _total_number_of_bits; }
  bool Failed() const { return _failed; }

 private:
  const uint8_t* _bytes;
  uint32_t _total_number_of_bits;
  uint32_t _offset = 0;
  bool _failed = false;
};

}  // namespace rollback_session
