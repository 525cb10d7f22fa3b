/*
 * Fills, prints and compares fixed-size input records. Text output goes through one bounded append
 * helper that carries the write position from piece to piece, and comparison reports through the
 * log as well as its result.
 */
#include "Files/Multiplayer/Session/GameInput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {
namespace {

// Appends to buf at *used, never past buf_size (the last byte stays the
// terminating zero).
void Append(char* buf, size_t buf_size, size_t* used, const char* format, ...) {
  if (*used + 1 >= buf_size) return;
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(buf + *used, buf_size - *used, format, arguments);
  va_end(arguments);
  // vsnprintf answers the length the whole text needed, not what fitted, so the position can
  // overshoot: with 16 bytes, 10 used and 12 wanted it becomes 22 and is pulled back to 15. Later
  // appends then return at once.
  if (written <= 0) return;
  *used += size_t(written);
  if (*used >= buf_size) *used = buf_size - 1;
}

}  // namespace

void GameInput::init(const void* values, int new_size) {
  ROLLBACK_ASSERT(new_size);
  ROLLBACK_ASSERT(new_size > 0 && new_size <= kGameInputMaxBytes);
  generation = -1;
  frame = NullFrame;
  size = new_size;
  // The whole array is cleared before the copy, so values must not point into this record's own
  // bits.
  std::memset(bits, 0, sizeof bits);
  if (values != nullptr) std::memcpy(bits, values, size_t(new_size));
}

void GameInput::clear_bits() { std::memset(bits, 0, sizeof bits); }

size_t GameInput::desc(char* buf, size_t buf_size, bool show_frame) const {
  ROLLBACK_ASSERT(buf);
  ROLLBACK_ASSERT(size);
  if (buf_size == 0) return 0;
  buf[0] = '\0';
  size_t used = 0;
  if (show_frame) {
    Append(buf, buf_size, &used, "(gen: %d, frame: %d, size: %d, bits:", generation, frame, size);
  } else {
    Append(buf, buf_size, &used, "(size:%d, bits:", size);
  }
  // A size outside the array prints no bits rather than reading past it.
  const int count = size > 0 && size <= kGameInputMaxBytes ? size : 0;
  for (int i = 0; i < count * 8; ++i) {
    if (i % 8 == 0) Append(buf, buf_size, &used, " ");
    Append(buf, buf_size, &used, "%c", (bits[i / 8] >> (i % 8)) & 1 ? '1' : '0');
  }
  Append(buf, buf_size, &used, ")");
  // The terminating zero counts as free space, so a text that was cut answers 1.
  return buf_size - used;
}

bool GameInput::equal(const GameInput& other, bool bits_only) const {
  ROLLBACK_ASSERT(size && other.size);
  // No early return on a mismatch: one call logs all the differences it finds.
  bool same = true;
  if (!bits_only && generation != other.generation) {
    Log("generations don't match: %d, %d\n", generation, other.generation);
    same = false;
  }
  if (!bits_only && frame != other.frame) {
    Log("frames don't match: %d, %d\n", frame, other.frame);
    same = false;
  }
  if (size != other.size) {
    Log("sizes don't match: %d, %d\n", size, other.size);
    same = false;
  }
  // Records of different sizes are compared over their common bytes only, which keeps memcmp
  // inside the shorter one's used part.
  const int count = size < other.size ? size : other.size;
  if (count > 0 && count <= kGameInputMaxBytes && std::memcmp(bits, other.bits, size_t(count)) != 0) {
    Log("bits don't match\n");
    same = false;
  }
  return same;
}

}  // namespace rollback_session
