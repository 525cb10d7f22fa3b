#include "Files/Multiplayer/Session/Fletcher32.h"

namespace rollback_session {
namespace {

constexpr unsigned long kBlockWords = 360;

// The sums are signed 32-bit with two's-complement wrap-around; unsigned
// arithmetic wraps the same way without undefined behaviour, and the fold
// shifts the signed value arithmetically.
uint32_t Fold(uint32_t sum) { return (sum & 0xFFFFu) + uint32_t(int32_t(sum) >> 16); }

}  // namespace

uint32_t fletcher32_checksum(const unsigned char* data, unsigned long length) {
  uint32_t sum1 = 0xFFFF, sum2 = 0xFFFF;
  unsigned long words = length / 2;
  while (words > 0) {
    const unsigned long block = words < kBlockWords ? words : kBlockWords;
    words -= block;
    for (unsigned long i = 0; i < block; ++i) {
      const int16_t word = int16_t(uint16_t(data[0] | (data[1] << 8)));
      sum1 += uint32_t(int32_t(word));
      sum2 += sum1;
      data += 2;
    }
    sum1 = Fold(sum1);
    sum2 = Fold(sum2);
  }
  if (length & 1) {
    sum1 += *data;
    sum2 += sum1;
  }
  sum1 = Fold(sum1);
  return ((sum2 * 65537u) & 0xFFFF0000u) | sum1;
}

}  // namespace rollback_session
