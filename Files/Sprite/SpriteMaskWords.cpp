#include "Files/Sprite/SpriteMaskWords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The samples i in [0, count) whose image coordinate base + i lies in
// [low, high + 1): a run, as the coordinate grows by one per sample.
struct Run {
  int64_t first = 0, last = -1;
  Run(double base, float low, float high, int64_t count) {
    first = std::max<int64_t>(0, int64_t(std::ceil(double(low) - base)));
    last = std::min<int64_t>(count - 1, int64_t(std::ceil(double(high) + 1.0 - base)) - 1);
  }
};

// `n` (1 to 64) bits of a mask from bit `start` of the row at `row`, the
// first in the top bit; `available` bytes may be read from `row` on. Bits
// past the row's end come from the next row and are cut off by `n`.
uint64_t Bits(const uint8_t* row, int64_t available, int64_t start, int n) {
  const uint64_t keep = n >= 64 ? ~0ull : ~(~0ull >> n);
  if (row == nullptr) return keep;
  const int64_t at = start >> 3;
  const int shift = int(start & 7);
  uint64_t word = 0;
  uint8_t tail = 0;
  if (at + 9 <= available) {
    std::memcpy(&word, row + at, 8);
    word = __builtin_bswap64(word);
    tail = row[at + 8];
  } else {
    for (int k = 0; k < 8; ++k) word = word << 8 | (at + k < available ? row[at + k] : 0u);
    tail = at + 8 < available ? row[at + 8] : 0;
  }
  if (shift != 0) word = word << shift | uint64_t(tail) >> (8 - shift);
  return word & keep;
}

// One sprite's view of the overlap: its valid runs and where they start in
// its mask.
struct Side {
  const uint8_t* mask;
  int64_t rowbytes, maskBytes;
  int64_t column0, row0;  // mask column and row of the first sample
  Run columns, rows;

  Side(const StraightMask& m, int64_t columnCount, int64_t rowCount)
      : mask(m.mask),
        rowbytes(m.sprite.MaskRowBytes()),
        maskBytes(int64_t(m.sprite.MaskRowBytes()) * m.sprite.MaskRows()),
        column0(int64_t(std::floor(m.u0)) - int64_t(m.sprite.i_bbox.left)),
        row0(int64_t(std::floor(m.v0)) - int64_t(m.sprite.i_bbox.top)),
        columns(m.u0, m.sprite.i_bbox.left, m.sprite.i_bbox.right, columnCount),
        rows(m.v0, m.sprite.i_bbox.top, m.sprite.i_bbox.bottom, rowCount) {}

  uint64_t Row(int64_t r, int64_t c, int n) const {
    if (mask == nullptr) return Bits(nullptr, 0, 0, n);
    const int64_t offset = (row0 + r) * rowbytes;
    return Bits(mask + offset, maskBytes - offset, column0 + c, n);
  }
};
}  // namespace

bool WholePixelBox(const CSprite& sprite) {
  const tagQJRECT& b = sprite.i_bbox;
  return b.left >= 0 && b.top >= 0 && b.right < 65536.0f && b.bottom < 65536.0f &&
         b.left == std::floor(b.left) && b.top == std::floor(b.top) && b.right == std::floor(b.right) &&
         b.bottom == std::floor(b.bottom) && sprite.MaskRows() > 0;
}

bool StraightMasksOverlap(const StraightMask& a, const StraightMask& b, int64_t columns, int64_t rows) {
  const Side one(a, columns, rows), two(b, columns, rows);
  const int64_t firstColumn = std::max(one.columns.first, two.columns.first);
  const int64_t lastColumn = std::min(one.columns.last, two.columns.last);
  const int64_t firstRow = std::max(one.rows.first, two.rows.first);
  const int64_t lastRow = std::min(one.rows.last, two.rows.last);
  for (int64_t c = firstColumn; c <= lastColumn; c += 64) {
    const int n = int(std::min<int64_t>(64, lastColumn - c + 1));
    for (int64_t r = firstRow; r <= lastRow; ++r)
      if ((one.Row(r, c, n) & two.Row(r, c, n)) != 0) return true;
  }
  return false;
}
