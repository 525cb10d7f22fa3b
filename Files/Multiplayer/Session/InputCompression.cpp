/*
 * Codes each input as its difference from the previous one. The encoder writes a changed flag and,
 * if set, a mode and a body in the form it estimates shortest; the decoder reads the same fields
 * and patches a target that must already hold the previous input. The input size is not in the
 * stream, yet it decides the index widths, so both ends must use the same size. The chain check
 * runs the same decoder without applying anything.
 */
#include "Files/Multiplayer/Session/InputCompression.h"

#include <cstring>

namespace rollback_session {
namespace GameInputCompressor {
namespace {

constexpr uint8_t kSmallIndexWidth = 4;
constexpr uint8_t kLargeIndexWidth = 8;
// Two bytes have bits 0 to 15, which fit 4-bit indexes; a third byte brings bit 16, which does
// not. Likewise 16 bytes have byte indexes 0 to 15. The wide index covers the largest record: 30
// bytes end at bit 239.
constexpr int kSmallBitIndexBelow = 3;    // sizes below this count bits in 4-bit indexes
constexpr int kSmallByteIndexBelow = 17;  // and bytes below this

uint8_t IndexWidth(bool small_index) { return small_index ? kSmallIndexWidth : kLargeIndexWidth; }

bool SizeInRange(int size) { return size >= 1 && size <= kGameInputMaxBytes; }

}  // namespace

bool SmallBitIndex(int size) { return size < kSmallBitIndexBelow; }
bool SmallByteIndex(int size) { return size < kSmallByteIndexBelow; }

void CalculateChanges(const GameInput& input, const GameInput& previous, unsigned& changed_bits,
                      unsigned& changed_bytes) {
  changed_bits = 0;
  changed_bytes = 0;
  for (int i = 0; i < input.size; ++i) {
    // XOR leaves a 1 for each differing bit: 0x0F against 0x0C gives 0x03, counted as 2 changed
    // bits in 1 changed byte.
    const unsigned x = unsigned(input.bits[i] ^ previous.bits[i]);
    changed_bits += unsigned(__builtin_popcount(x));
    changed_bytes += x != 0 ? 1u : 0u;
  }
}

void WriteIndex(BitVectorWriter& w, uint8_t index, bool small_index) {
  w.Write(index, IndexWidth(small_index));
}

uint8_t ReadIndex(BitVectorReader& r, bool small_index) { return r.Read(IndexWidth(small_index)); }

void EncodeGameInputAsBits(const GameInput& input, const GameInput& previous, BitVectorWriter& w,
                           bool small_index) {
  for (int byte = 0; byte < input.size; ++byte) {
    unsigned x = unsigned(input.bits[byte] ^ previous.bits[byte]);
    while (x != 0) {
      const int bit = __builtin_ctz(x);
      // Clears the lowest set bit, so the loop runs once per changed bit, in rising order. Bit 3
      // of byte 1 is sent as index 11.
      x &= x - 1;
      w.Write(1, 1);
      WriteIndex(w, uint8_t(byte * 8 + bit), small_index);
      // The new value is sent, not a toggle.
      w.Write(uint8_t((input.bits[byte] >> bit) & 1u), 1);
    }
  }
  // The closing 0 stands where another entry's leading 1 would be; without it the decoder would
  // read the next input as more entries.
  w.Write(0, 1);
}

void EncodeGameInputAsBytes(const GameInput& input, const GameInput& previous, BitVectorWriter& w,
                            bool small_index) {
  for (int byte = 0; byte < input.size; ++byte) {
    if (input.bits[byte] == previous.bits[byte]) continue;
    w.Write(1, 1);
    WriteIndex(w, uint8_t(byte), small_index);
    w.Write(input.bits[byte], 8);
  }
  w.Write(0, 1);
}

void EncodeGameInputAsFull(const GameInput& input, BitVectorWriter& w) {
  for (int byte = 0; byte < input.size; ++byte) w.Write(input.bits[byte], 8);
}

void EncodeGameInput(const GameInput& input, const GameInput& previous, BitVectorWriter& w) {
  const int size = input.size;
  const bool changed = std::memcmp(input.bits, previous.bits, size_t(size)) != 0;
  w.Write(changed ? 1 : 0, 1);
  if (!changed) return;

  unsigned changed_bits = 0;
  unsigned changed_bytes = 0;
  CalculateChanges(input, previous, changed_bits, changed_bytes);
  const bool small_bit_index = SmallBitIndex(size);
  const bool small_byte_index = SmallByteIndex(size);
  // Size 2 with one changed bit costs 5 as bits, 12 as bytes and 16 in full, so bits win. Three
  // changed bits in one byte cost 15, 12 and 16, so bytes win. The decoder follows the written
  // mode, so this choice affects length, not the result.
  const unsigned bit_cost = changed_bits * (1u + IndexWidth(small_bit_index));
  const unsigned byte_cost = changed_bytes * (8u + IndexWidth(small_byte_index));
  const unsigned full_cost = unsigned(size) * 8u;

  if (bit_cost < full_cost && bit_cost < byte_cost) {
    w.Write(ModeBits, kModeWidth);
    EncodeGameInputAsBits(input, previous, w, small_bit_index);
  } else if (byte_cost >= full_cost) {
    w.Write(ModeFull, kModeWidth);
    EncodeGameInputAsFull(input, w);
  } else {
    w.Write(ModeBytes, kModeWidth);
    EncodeGameInputAsBytes(input, previous, w, small_byte_index);
  }
}

// Entries are applied as they are read, so after a false answer the target may be partly changed.
bool DecodeGameInputAsBits(GameInput& target, BitVectorReader& r, bool small_index, bool apply) {
  const unsigned size_in_bits = unsigned(target.size) * 8u;
  while (r.Read(1) == 1) {
    const uint8_t index = ReadIndex(r, small_index);
    const uint8_t value = r.Read(1);
    // A failed read delivers 0, which would pass as a valid index, so failure is tested as well.
    // The range test matters even for narrow indexes: with size 1, index 8 fits 4 bits but lies
    // outside the record.
    if (r.Failed() || index >= size_in_bits) return false;
    if (!apply) continue;
    const uint8_t mask = uint8_t(1u << (index & 7u));
    uint8_t& byte = target.bits[index >> 3];
    byte = value != 0 ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
  }
  // The loop also ends when the bits run out, since such a read answers 0; only Failed() tells
  // that from a real closing 0.
  return !r.Failed();
}

bool DecodeGameInputAsBytes(GameInput& target, BitVectorReader& r, bool small_index, bool apply) {
  while (r.Read(1) == 1) {
    const uint8_t index = ReadIndex(r, small_index);
    const uint8_t value = r.Read(8);
    if (r.Failed() || index >= target.size) return false;
    if (apply) target.bits[index] = value;
  }
  return !r.Failed();
}

// The size fixes the length, so this form has no closing 0, and a refused record leaves the target
// untouched.
bool DecodeGameInputAsFull(GameInput& target, BitVectorReader& r, bool apply) {
  // All bytes must be there before the first is taken.
  if (uint64_t(target.size) * 8u > r.RemainingBits()) return false;
  for (int byte = 0; byte < target.size; ++byte) {
    const uint8_t value = r.Read(8);
    if (apply) target.bits[byte] = value;
  }
  return true;
}

bool DecodeGameInput(GameInput& target, BitVectorReader& r, bool apply) {
  if (!SizeInRange(target.size)) return false;
  const uint8_t changed = r.Read(1);
  if (r.Failed()) return false;
  // Unchanged means the target, still holding the previous input, is already the result.
  if (changed == 0) return true;
  const uint8_t mode = r.Read(kModeWidth);
  if (r.Failed()) return false;
  switch (mode) {
    case ModeBits:
      return DecodeGameInputAsBits(target, r, SmallBitIndex(target.size), apply);
    case ModeBytes:
      return DecodeGameInputAsBytes(target, r, SmallByteIndex(target.size), apply);
    case ModeFull:
      return DecodeGameInputAsFull(target, r, apply);
    default:
      return false;  // mode 3 is never written
  }
}

// Answers how many inputs the bits hold, or -1 if one cannot be decoded. The bit count must be
// exact: each leftover 0 bit would count as one more unchanged input.
int CheckInputChain(const uint8_t* bits, uint32_t num_bits, int input_size) {
  if (num_bits == 0) return 0;
  if (!SizeInRange(input_size)) return -1;
  BitVectorReader r(bits, num_bits);
  GameInput scratch;
  scratch.size = input_size;
  int count = 0;
  while (!r.AtEnd()) {
    // The scratch record stays zero, which is enough because a record's length never depends on
    // the previous input's contents. Each success consumes at least one bit, so the loop ends.
    if (!DecodeGameInput(scratch, r, false)) return -1;
    ++count;
  }
  return count;
}

}  // namespace GameInputCompressor
}  // namespace rollback_session
