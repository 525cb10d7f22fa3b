// Delta coding of inputs: each input is written against the one before it,
// as its changed bits, its changed bytes or all its bytes, whichever the cost
// estimate finds cheapest; an unchanged input costs one bit. Input messages
// carry a chain of such inputs.
//
// Stream of one input: a changed flag (1 bit); when set, a 2-bit mode
// (0 bits, 1 bytes, 2 full), then for bits and bytes entries of
// (1, index, value) closed by a 0, and for full every byte. A bit index takes
// 4 bits for sizes below 3 and 8 bits from there; a byte index 4 bits below
// 17 and 8 from there.
#pragma once

#include <cstdint>

#include "Files/Multiplayer/Session/BitVector.h"
#include "Files/Multiplayer/Session/GameInput.h"

namespace rollback_session {

namespace GameInputCompressor {

enum Mode : uint8_t { ModeBits = 0, ModeBytes = 1, ModeFull = 2 };
constexpr uint8_t kModeWidth = 2;

// Appends the encoding of `input` against `previous` (the first input.size
// bytes of both are compared).
void EncodeGameInput(const GameInput& input, const GameInput& previous, BitVectorWriter& w);

// Reads one encoded input. With `apply` the changes go into `target`, which
// holds the previous input and becomes the decoded one; without it the bits
// are only consumed, exactly as many as with it. The size stored in `target`
// (1 to 30) is the input's size. Answers false, with `target` untouched by
// the bad entry, when the bits are malformed: an index at or past the
// input's size, mode 3, or an entry that runs past the readable bits. A
// network message must be checked whole (CheckInputChain) before anything
// of it is applied.
bool DecodeGameInput(GameInput& target, BitVectorReader& r, bool apply);

// The steps, usable on their own.
void CalculateChanges(const GameInput& input, const GameInput& previous, unsigned& changed_bits,
                      unsigned& changed_bytes);
bool SmallBitIndex(int size);
bool SmallByteIndex(int size);
void EncodeGameInputAsBits(const GameInput& input, const GameInput& previous, BitVectorWriter& w,
                           bool small_index);
void EncodeGameInputAsBytes(const GameInput& input, const GameInput& previous, BitVectorWriter& w,
                            bool small_index);
void EncodeGameInputAsFull(const GameInput& input, BitVectorWriter& w);
// 4 bits when small_index, else 8.
void WriteIndex(BitVectorWriter& w, uint8_t index, bool small_index);
uint8_t ReadIndex(BitVectorReader& r, bool small_index);
bool DecodeGameInputAsBits(GameInput& target, BitVectorReader& r, bool small_index, bool apply);
bool DecodeGameInputAsBytes(GameInput& target, BitVectorReader& r, bool small_index, bool apply);
bool DecodeGameInputAsFull(GameInput& target, BitVectorReader& r, bool apply);

// Checks a received chain of inputs of `input_size` bytes (1 to 30; anything
// else fails) in `num_bits` bits of `bits`, without applying anything: every
// input must decode cleanly and the last must end exactly at num_bits.
// Answers the number of inputs, or -1 when the chain is malformed. A chain of
// 0 bits holds no input and answers 0.
int CheckInputChain(const uint8_t* bits, uint32_t num_bits, int input_size);

}  // namespace GameInputCompressor

}  // namespace rollback_session
