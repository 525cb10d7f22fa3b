#include "Files/Sprite/SpriteMaskWords.h"

#include <algorithm>
#include <array>

namespace {
// Words a row of the widest straight box (65536 columns) reads, the zero
// word included.
constexpr int64_t kWidestRow = 65536 / 64 + 1;

// The rows of a side without a mask: all solid, read with a stride of 0.
constexpr std::array<uint64_t, kWidestRow> kSolidRow = [] {
  std::array<uint64_t, kWidestRow> row{};
  row.fill(~0ull);
  return row;
}();

// In [0, 65536) truncation is the floor: a whole edge survives it.
bool WholeEdge(float edge) { return edge >= 0 && edge < 65536.0f && edge == float(int32_t(edge)); }

// One axis of one sprite: the samples i in [0, count) whose image
// coordinate base + i lies in the box's [low, high + 1), a run as the
// coordinate grows by one per sample, and the mask index of sample 0.
struct Axis {
  int64_t first, last, at;

  Axis(double base, int32_t low, int32_t high, int64_t count) {
    const int64_t floor = FloorToInt64(base);
    at = floor - low;
    // ceil(low - base) is low - floor(base) where the difference is exact
    // in doubles: for any base (a float) but a negative one above -2^-13.
    if (base < 0 && base > -1.0 / 8192) {
      first = std::max<int64_t>(0, CeilToInt64(double(low) - base));
      last = std::min<int64_t>(count - 1, CeilToInt64(double(high) + 1.0 - base) - 1);
    } else {
      first = std::max<int64_t>(0, -at);
      last = std::min<int64_t>(count - 1, high - floor);
    }
  }
};

// One sprite's view of the overlap: its rows (null: solid) and its axes.
struct Side {
  const uint64_t* words;
  int64_t stride;
  Axis columns, rows;

  Side(const StraightSide& s, int64_t columnCount, int64_t rowCount)
      : words(s.rows),
        stride(s.words.stride),
        columns(s.u0, s.words.left, s.words.right, columnCount),
        rows(s.v0, s.words.top, s.words.bottom, rowCount) {}
};

// One word column of the overlap down its rows: `a` the aligned words, `b`
// the other side's word holding the first matching bit, shifted up by
// `shift`; with kTwo the kept bits reach into b's next word as well (shift
// is then at least 1).
template <bool kTwo>
bool WordColumnOverlaps(const uint64_t* a, int64_t aStride, const uint64_t* b, int64_t bStride, int shift,
                        uint64_t keep, int64_t rows) {
  for (int64_t r = 0; r < rows; ++r) {
    uint64_t bits = b[0] << shift;
    if constexpr (kTwo) bits |= b[1] >> (64 - shift);
    if ((a[0] & bits & keep) != 0) return true;
    a += aStride;
    b += bStride;
  }
  return false;
}
}  // namespace

void CSprite::RebuildMaskWords() const {
  if (m_maskWords == nullptr) m_maskWords = std::make_unique<SpriteMaskWords>();
  m_maskWords->Build(*this);
}

void SpriteMaskWords::Build(const CSprite& sprite) {
  m_box = sprite.i_bbox;
  m_masks = sprite.i_masks.data();
  m_maskCount = sprite.i_masks.size();
  m_fileMasks = sprite.i_maskData;
  m_fileMaskCount = sprite.i_numMasks;
  m_perFrame = sprite.i_maskPerFrame;
  m_words.clear();
  m_frames.clear();
  m_wrap = false;
  const tagQJRECT& b = sprite.i_bbox;
  // (A box with an edge outside that range and the others inside it has no
  // mask rows either.)
  straight = WholeEdge(b.left) && WholeEdge(b.top) && WholeEdge(b.right) && WholeEdge(b.bottom) &&
             sprite.MaskRows() > 0;
  if (!straight) return;
  left = int32_t(b.left);
  top = int32_t(b.top);
  right = int32_t(b.right);
  bottom = int32_t(b.bottom);
  const int64_t rowbytes = sprite.MaskRowBytes(), rows = sprite.MaskRows(), maskBytes = rowbytes * rows;
  stride = (rowbytes + 7) / 8 + 1;

  // The masks GetMaskData can answer, with the bytes each holds.
  struct Source {
    const uint8_t* bytes;
    int64_t size;
  };
  std::vector<Source> sources;
  if (!sprite.i_masks.empty()) {
    m_wrap = sprite.i_maskPerFrame;
    for (const CMask& mask : sprite.i_masks) {
      sources.push_back({mask.mask, std::min<int64_t>(std::max(mask.size, 0), maskBytes)});
      if (!m_wrap) break;
    }
  } else if (sprite.i_maskData != nullptr) {
    m_wrap = sprite.i_maskPerFrame && sprite.i_numMasks > 0;
    for (int32_t k = 0; k < (m_wrap ? sprite.i_numMasks : 1); ++k)
      sources.push_back({sprite.i_maskData + maskBytes * k, maskBytes});
  }
  const int64_t maskWords = rows * stride;
  m_words.assign(size_t(maskWords) * sources.size(), 0);
  for (size_t k = 0; k < sources.size(); ++k) {
    uint64_t* words = m_words.data() + maskWords * int64_t(k);
    m_frames.push_back(sources[k].bytes == nullptr ? nullptr : words);
    if (sources[k].bytes == nullptr) continue;
    for (int64_t r = 0; r < rows; ++r)
      for (int64_t c = 0; c < rowbytes && r * rowbytes + c < sources[k].size; ++c)
        words[r * stride + c / 8] |= uint64_t(sources[k].bytes[r * rowbytes + c]) << (56 - 8 * (c % 8));
  }
}

bool StraightWordsOverlap(const StraightSide& a, const StraightSide& b, int64_t columns, int64_t rows) {
  Side one(a, columns, rows), two(b, columns, rows);
  const int64_t firstColumn = std::max(one.columns.first, two.columns.first);
  const int64_t lastColumn = std::min(one.columns.last, two.columns.last);
  const int64_t firstRow = std::max(one.rows.first, two.rows.first);
  const int64_t lastRow = std::min(one.rows.last, two.rows.last);
  if (firstColumn > lastColumn || firstRow > lastRow) return false;
  // Without masks both boxes are solid and they overlap.
  if (one.words == nullptr && two.words == nullptr) return true;
  for (Side* side : {&one, &two})
    if (side->words == nullptr) {
      side->words = kSolidRow.data();
      side->stride = 0;
    }
  // Samples sit at the same place in both masks' rows, `shift` columns
  // further right in the second: the first's words are read whole and the
  // second's shifted onto them, as pygame's bitmask_overlap does.
  const Side* first = &one;
  const Side* second = &two;
  if (second->columns.at < first->columns.at) std::swap(first, second);
  const int64_t shift = second->columns.at - first->columns.at;
  const int64_t low = first->columns.at + firstColumn,
                high = first->columns.at + lastColumn;  // first's columns
  const int64_t count = lastRow - firstRow + 1;
  const uint64_t* firstRows = first->words + (first->rows.at + firstRow) * first->stride;
  const uint64_t* secondRows = second->words + (second->rows.at + firstRow) * second->stride;
  for (int64_t w = low >> 6; w <= high >> 6; ++w) {
    const int64_t from = std::max(low, w * 64) - w * 64, to = std::min(high, w * 64 + 63) - w * 64;
    const uint64_t keep = (~0ull >> from) & (~0ull << (63 - to));
    const int64_t start = w * 64 + shift;  // second's column under the word's top bit
    const uint64_t* aligned = firstRows + w;
    const uint64_t* shifted = secondRows + (start >> 6);
    const auto bit = int(start & 63);
    const bool overlaps =
        bit + to > 63
            ? WordColumnOverlaps<true>(aligned, first->stride, shifted, second->stride, bit, keep, count)
            : WordColumnOverlaps<false>(aligned, first->stride, shifted, second->stride, bit, keep, count);
    if (overlaps) return true;
  }
  return false;
}
