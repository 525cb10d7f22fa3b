// The run-length form tilemap cells take in the game data file. Runs start
// with a control byte: with its top bit set one 32-bit word follows and is
// repeated (control & 0x7F) + 1 times; otherwise `control` words follow and
// are copied as they are.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes count words from the srcLength bytes at src into dst. Never reads
// past the source nor writes past dst[count - 1]: a run that would overshoot
// stops at count. When the source ends before count words were produced, the
// release console gets "size mismatch got %d expected %d - sz=%d" (produced,
// expected, missing) and the words produced so far stand. Returns the number
// of words written.
int64_t DecodeTileMap(const uint8_t* src, size_t srcLength, uint32_t* dst, int64_t count);
