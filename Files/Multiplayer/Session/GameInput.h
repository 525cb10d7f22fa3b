// One input record of the rollback library: a player's input bytes for one
// frame of one generation (or, for a spectator, every player's input of a
// frame in one record).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rollback_session {

// Bytes one record holds: one player's input, or all players' of a frame.
constexpr int kGameInputMaxBytes = 30;

struct GameInput {
  static constexpr int NullFrame = -1;

  int32_t generation = -1;
  int32_t frame = NullFrame;
  int32_t size = 0;                       // bytes used in bits, 1 to kGameInputMaxBytes
  uint8_t bits[kGameInputMaxBytes] = {};  // bytes past size are zero

  // generation and frame -1, bits zeroed, then `size` bytes copied from
  // `values` when it is not null. size must be 1 to kGameInputMaxBytes.
  void init(const void* values, int size);
  // "(gen: G, frame: F, size: S, bits: ...)" or, without the frame,
  // "(size:S, bits: ...)": every bit least significant first, a space before
  // each byte. Never writes more than buf_size bytes (the text is cut);
  // answers the space left.
  size_t desc(char* buf, size_t buf_size, bool show_frame) const;
  // Compares the first `size` bytes and the sizes, and unless bits_only also
  // the generation and the frame; each difference is logged.
  bool equal(const GameInput& other, bool bits_only) const;
  void clear_bits();
};

}  // namespace rollback_session
