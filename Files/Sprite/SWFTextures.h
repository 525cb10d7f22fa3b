// Helpers of the SWF builders that tests reach directly: the run-length
// decoder of collision masks and the position a radial gradient texel samples.
#pragma once

#include <cstdint>

// Bits of a run-length stream: each byte is a run of 1 to 128 equal bits,
// bit 7 the value and bits 0-6 the length minus 1. Reading stops at the
// stream's end.
class MaskRunReader {
 public:
  MaskRunReader(const uint8_t* data, int length);
  // The next bit; false once the stream is used up.
  bool Next(bool& value);

 private:
  const uint8_t* m_at;
  const uint8_t* m_end;
  bool m_value = false;
  int m_left = 0;  // bits of the current run still to yield
};

// The gradient position (0-255) texel (x, y) of the 64 x 64 radial texture samples.
int RadialPosition(int x, int y);
