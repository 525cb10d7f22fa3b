#include "Files/Multiplayer/Session/BitVector.h"

#include "Files/Multiplayer/Session/RollbackAssert.h"

namespace rollback_session {

// A group of up to 8 bits spans at most two bytes; the second is touched
// only when the group reaches into it (it may lie past the caller's array).
void BitVectorWriter::Write(uint8_t val, uint8_t number_of_bits) {
  ROLLBACK_ASSERT(number_of_bits <= 8);
  ROLLBACK_ASSERT(val < (1u << number_of_bits));
  ROLLBACK_ASSERT((_offset + uint64_t{number_of_bits}) <= _size);
  if (number_of_bits == 0) return;
  const unsigned shift = _offset & 7u;
  const unsigned mask = ((1u << number_of_bits) - 1u) << shift;
  const unsigned bits = unsigned{val} << shift;
  uint8_t* target = _bytes + (_offset >> 3);
  target[0] = uint8_t((target[0] & ~mask) | (bits & 0xFFu));
  if (shift + number_of_bits > 8) target[1] = uint8_t((target[1] & ~(mask >> 8)) | (bits >> 8));
  _offset += number_of_bits;
}

uint8_t BitVectorReader::Read(uint8_t number_of_bits) {
  ROLLBACK_ASSERT(number_of_bits <= 8);
  if (uint64_t{_offset} + number_of_bits > _total_number_of_bits) {
    _failed = true;
    return 0;
  }
  if (number_of_bits == 0) return 0;
  const unsigned shift = _offset & 7u;
  const uint8_t* source = _bytes + (_offset >> 3);
  unsigned word = source[0];
  if (shift + number_of_bits > 8) word |= unsigned{source[1]} << 8;
  _offset += number_of_bits;
  return uint8_t((word >> shift) & ((1u << number_of_bits) - 1u));
}

}  // namespace rollback_session
