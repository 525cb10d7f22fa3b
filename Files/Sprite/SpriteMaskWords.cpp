#include "Files/Sprite/SpriteMaskWords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Sprite/SpriteSampling.h"

using sprite_sampling::Ceil;
using sprite_sampling::Floor;

namespace {
// The samples i in [0, count) whose image coordinate base + i lies in
// [low, high + 1): a run, as the coordinate grows by one per sample.
struct Run {
  int64_t first = 0, last = -1;
  Run(double base, float low, float high, int64_t count) {
    first = std::max<int64_t>(0, int64_t(Ceil(double(low) - base)));
    last = std::min<int64_t>(count - 1, int64_t(Ceil(double(high) + 1.0 - base)) - 1);
  }
};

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
        column0(int64_t(Floor(m.u0)) - int64_t(m.sprite.i_bbox.left)),
        row0(int64_t(Floor(m.v0)) - int64_t(m.sprite.i_bbox.top)),
        columns(m.u0, m.sprite.i_bbox.left, m.sprite.i_bbox.right, columnCount),
        rows(m.v0, m.sprite.i_bbox.top, m.sprite.i_bbox.bottom, rowCount) {}
};

// Reads 64 mask bits of successive rows from one column on, the first in
// the top bit. Bits past a row's end come from the next row; callers cut
// them off.
class RowReader {
 public:
  RowReader(const Side& side, int64_t firstRow, int64_t column)
      : m_mask(side.mask), m_rowbytes(side.rowbytes), m_maskBytes(side.maskBytes), m_shift(int(column & 7)) {
    m_offset = (side.row0 + firstRow) * side.rowbytes + (column >> 3);
  }
  // Whether the ninth byte (the row's bits after the first eight bytes')
  // counts among the `columns` kept; it does not once the start's shift
  // leaves them within the first eight.
  bool NeedsTail(int64_t columns) const { return m_shift + columns > 64; }
  // How many of the next `rows` reads, from the first on, lie whole inside
  // the mask, so NextInside may serve them (mostly all but the mask's last
  // row or two, where a read would pass its end).
  int64_t RowsInside(int64_t rows, bool tail) const {
    const int64_t room = m_maskBytes - (tail ? 9 : 8) - m_offset;
    if (m_offset < 0 || room < 0 || m_rowbytes <= 0) return 0;
    return std::min(rows, room / m_rowbytes + 1);
  }
  template <bool kTail>
  uint64_t NextInside() {
    uint64_t word;
    std::memcpy(&word, m_mask + m_offset, 8);
    word = __builtin_bswap64(word) << m_shift;
    if constexpr (kTail) word |= uint64_t(m_mask[m_offset + 8]) >> (8 - m_shift);
    m_offset += m_rowbytes;
    return word;
  }
  uint64_t Next() {
    uint64_t word = 0;
    uint8_t tail = 0;
    if (m_offset + 9 <= m_maskBytes) {
      std::memcpy(&word, m_mask + m_offset, 8);
      word = __builtin_bswap64(word);
      tail = m_mask[m_offset + 8];
    } else {
      for (int k = 0; k < 8; ++k) word = word << 8 | (m_offset + k < m_maskBytes ? m_mask[m_offset + k] : 0u);
      tail = m_offset + 8 < m_maskBytes ? m_mask[m_offset + 8] : 0;
    }
    m_offset += m_rowbytes;
    // A byte shifted right by 8 is 0, so no test for a whole-byte start.
    return word << m_shift | uint64_t(tail) >> (8 - m_shift);
  }

 private:
  const uint8_t* m_mask;
  int64_t m_rowbytes, m_maskBytes, m_offset;
  int m_shift;
};
// The rows read inside both masks, each reader with or without its ninth
// byte: the tightest loop of the test.
template <bool kFirstTail, bool kSecondTail>
bool AnyOverlap(RowReader& first, RowReader& second, int64_t rows, uint64_t keep) {
  for (int64_t r = 0; r < rows; ++r)
    if ((first.NextInside<kFirstTail>() & second.NextInside<kSecondTail>() & keep) != 0) return true;
  return false;
}
}  // namespace

bool WholePixelBox(const CSprite& sprite) {
  const tagQJRECT& b = sprite.i_bbox;
  // In [0, 65536) truncation is the floor: a whole edge survives it.
  const auto whole = [](float edge) { return edge == float(int32_t(edge)); };
  const auto inRange = [](float edge) { return edge >= 0 && edge < 65536.0f; };
  // (A box with an edge outside that range and the others inside it has no
  // mask rows either.)
  return inRange(b.left) && inRange(b.top) && inRange(b.right) && inRange(b.bottom) && whole(b.left) &&
         whole(b.top) && whole(b.right) && whole(b.bottom) && sprite.MaskRows() > 0;
}

bool StraightMasksOverlap(const StraightMask& a, const StraightMask& b, int64_t columns, int64_t rows) {
  const Side one(a, columns, rows), two(b, columns, rows);
  const int64_t firstColumn = std::max(one.columns.first, two.columns.first);
  const int64_t lastColumn = std::min(one.columns.last, two.columns.last);
  const int64_t firstRow = std::max(one.rows.first, two.rows.first);
  const int64_t lastRow = std::min(one.rows.last, two.rows.last);
  if (firstColumn > lastColumn || firstRow > lastRow) return false;
  // Without masks both boxes are solid and they overlap.
  if (one.mask == nullptr && two.mask == nullptr) return true;
  for (int64_t c = firstColumn; c <= lastColumn; c += 64) {
    const int64_t n = std::min<int64_t>(64, lastColumn - c + 1);
    const uint64_t keep = n >= 64 ? ~0ull : ~(~0ull >> n);
    const int64_t count = lastRow - firstRow + 1;
    if (one.mask == nullptr || two.mask == nullptr) {
      const Side& masked = one.mask != nullptr ? one : two;
      RowReader reader(masked, firstRow, masked.column0 + c);
      const bool tail = reader.NeedsTail(n);
      const int64_t inside = reader.RowsInside(count, tail);
      int64_t r = 0;
      for (; r < inside; ++r) {
        const uint64_t row = tail ? reader.NextInside<true>() : reader.NextInside<false>();
        if ((row & keep) != 0) return true;
      }
      for (; r < count; ++r)
        if ((reader.Next() & keep) != 0) return true;
      continue;
    }
    RowReader first(one, firstRow, one.column0 + c), second(two, firstRow, two.column0 + c);
    const bool firstTail = first.NeedsTail(n), secondTail = second.NeedsTail(n);
    const int64_t inside = std::min(first.RowsInside(count, firstTail), second.RowsInside(count, secondTail));
    int64_t r = inside;
    if (firstTail && secondTail) {
      if (AnyOverlap<true, true>(first, second, inside, keep)) return true;
    } else if (firstTail) {
      if (AnyOverlap<true, false>(first, second, inside, keep)) return true;
    } else if (secondTail) {
      if (AnyOverlap<false, true>(first, second, inside, keep)) return true;
    } else if (AnyOverlap<false, false>(first, second, inside, keep)) {
      return true;
    }
    for (; r < count; ++r)
      if ((first.Next() & second.Next() & keep) != 0) return true;
  }
  return false;
}
