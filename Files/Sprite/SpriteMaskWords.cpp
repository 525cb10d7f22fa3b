#include "Files/Sprite/SpriteMaskWords.h"

#include <algorithm>
#include <array>
#include <bit>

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

// Floor and ceiling as whole numbers for values well inside int64_t (no
// library call; a float past 2^23 is whole already, so the test back is
// exact).
int64_t FloorToInt64(float value) {
  const auto whole = int64_t(value);
  return whole - int64_t(float(whole) > value);
}
int64_t CeilToInt64(double value) {
  const auto whole = int64_t(value);
  return whole + int64_t(double(whole) < value);
}
// Box edges and positions within +-2^30 keep every sum below exact and far
// inside int64_t (an image point is then within +-2^32).
bool Near(float value) { return value > -1073741824.0f && value < 1073741824.0f; }
bool Tiny(float value) { return value < 0 && value > -1.0f / 8192; }

// One axis of one sprite: the mask index of sample 0 and the samples i in
// [0, count) the sampling test takes inside the box, cut to the indices
// [solidFirst, solidLast] that hold solid bits. That test rounds each image
// point base + i to a float before comparing it with the box's [low,
// high + 1): a point just below high + 1 may round onto it and fall out,
// and one just below low may round onto low and count, reading the bit of
// column low - 1, which is never set but counts as solid without a mask.
struct Axis {
  int64_t first, last, at;
};

[[gnu::always_inline]] inline Axis AxisOf(float base, int32_t low, int32_t high, int64_t count, bool solid,
                                          int32_t solidFirst, int32_t solidLast) {
  const int64_t floor = FloorToInt64(base);
  const int64_t at = floor - low;
  int64_t boxFirst = -at, boxLast = high - floor;  // the samples in columns low and high
  if (float(double(base) + double(boxLast)) >= float(high) + 1.0f) --boxLast;
  if (solid) {
    if (float(double(base) + double(boxFirst - 1)) >= float(low)) --boxFirst;
    return {std::max<int64_t>(0, boxFirst), std::min<int64_t>(count - 1, boxLast), at};
  }
  return {std::max<int64_t>(0, solidFirst - at), std::min<int64_t>({count - 1, boxLast, solidLast - at}), at};
}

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
  m_count = 0;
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
  const int64_t maskWords = rows * stride, width = right - left + 1;
  m_solid = {nullptr, 0, int32_t(rows - 1), 0, int32_t(width - 1)};
  m_words.assign(size_t(maskWords) * sources.size(), 0);
  for (size_t k = 0; k < sources.size(); ++k) {
    uint64_t* words = m_words.data() + maskWords * int64_t(k);
    if (sources[k].bytes == nullptr) {
      m_frames.push_back(m_solid);
      continue;
    }
    MaskCopy copy = {words, int32_t(rows), -1, int32_t(width), -1};
    for (int64_t r = 0; r < rows; ++r) {
      uint64_t* row = words + r * stride;
      for (int64_t c = 0; c < rowbytes && r * rowbytes + c < sources[k].size; ++c)
        row[c / 8] |= uint64_t(sources[k].bytes[r * rowbytes + c]) << (56 - 8 * (c % 8));
      // The bits after the box's last column are never sampled: cleared,
      // so the solid bits' bounds stay inside the box.
      if (width % 64 != 0) row[(width - 1) / 64] &= ~(~0ull >> (width % 64));
      for (int64_t w = 0; w < stride - 1; ++w) {
        if (row[w] == 0) continue;
        copy.firstRow = std::min(copy.firstRow, int32_t(r));
        copy.lastRow = int32_t(r);
        copy.firstColumn = std::min(copy.firstColumn, int32_t(w * 64 + std::countl_zero(row[w])));
        copy.lastColumn = std::max(copy.lastColumn, int32_t(w * 64 + 63 - std::countr_zero(row[w])));
      }
    }
    m_frames.push_back(copy);
  }
  m_count = int(m_frames.size());
}

namespace {
// The sampling test for the pair, unscaled and unturned.
bool Sampled(const CSprite& a, int img1, const tagQJRECT* box1, float x1, float y1, const CSprite* other,
             int img2, const tagQJRECT* box2, float x2, float y2) {
  return SampledPairCollision(a, img1, box1, x1, y1, 1, 1, 0, other, img2, box2, x2, y2, 1, 1, 0);
}
}  // namespace

bool StraightPairCollision(const CSprite& a, int img1, const tagQJRECT* box1, float x1, float y1,
                           const CSprite* other, int img2, const tagQJRECT* box2, float x2, float y2) {
  const CSprite& b = *other;
  const float left = std::max(box1->left, box2->left), right = std::min(box1->right, box2->right);
  const float top = std::max(box1->top, box2->top), bottom = std::min(box1->bottom, box2->bottom);
  const SpriteMaskWords& one = a.MaskWords();
  const SpriteMaskWords& two = b.MaskWords();
  if (!one.straight || !two.straight || !Near(left) || !Near(right) || !Near(top) || !Near(bottom) ||
      !Near(x1) || !Near(y1) || !Near(x2) || !Near(y2)) [[unlikely]]
    return Sampled(a, img1, box1, x1, y1, other, img2, box2, x2, y2);
  // Centres' samples: from floor(low) + 0.5 while below ceil(high).
  const int64_t column = FloorToInt64(left), row = FloorToInt64(top);
  const int64_t columns = CeilToInt64(right) - column, rows = CeilToInt64(bottom) - row;
  if (columns <= 0 || rows <= 0) return false;
  // Each sprite's image point of the first sample, as PlacedSprite's
  // StraightU and StraightV find it (a division by 1 changes nothing).
  const auto px = float(double(column) + 0.5), py = float(double(row) + 0.5);
  const float u1 = (px - x1) + float(a.i_xorigin), v1 = (py - y1) + float(a.i_yorigin);
  const float u2 = (px - x2) + float(b.i_xorigin), v2 = (py - y2) + float(b.i_yorigin);
  // The sampling test adds each step to the first image point in doubles;
  // those sums are exact, so the mask index of sample i is floor(point) + i,
  // unless the point is a negative number above -2^-13.
  if (Tiny(u1) || Tiny(v1) || Tiny(u2) || Tiny(v2)) [[unlikely]]
    return Sampled(a, img1, box1, x1, y1, other, img2, box2, x2, y2);

  const MaskCopy& copy1 = one.Frame(img1);
  const MaskCopy& copy2 = two.Frame(img2);
  const bool solid1 = copy1.words == nullptr, solid2 = copy2.words == nullptr;
  const Axis columns1 = AxisOf(u1, one.left, one.right, columns, solid1, copy1.firstColumn, copy1.lastColumn);
  const Axis columns2 = AxisOf(u2, two.left, two.right, columns, solid2, copy2.firstColumn, copy2.lastColumn);
  const Axis rows1 = AxisOf(v1, one.top, one.bottom, rows, solid1, copy1.firstRow, copy1.lastRow);
  const Axis rows2 = AxisOf(v2, two.top, two.bottom, rows, solid2, copy2.firstRow, copy2.lastRow);
  const int64_t firstColumn = std::max(columns1.first, columns2.first);
  const int64_t lastColumn = std::min(columns1.last, columns2.last);
  const int64_t firstRow = std::max(rows1.first, rows2.first);
  const int64_t lastRow = std::min(rows1.last, rows2.last);
  if (firstColumn > lastColumn || firstRow > lastRow) return false;
  // Without masks both boxes are solid and they overlap.
  if (solid1 && solid2) return true;

  // Samples sit at the same place in both masks' rows, `shift` columns
  // further right in the second: the first's words are read whole and the
  // second's shifted onto them, as pygame's bitmask_overlap does. A side
  // without a mask reads a solid row over and over.
  // (A solid side's rows are all alike: it reads from column 0 whatever
  // its own column, which may be -1.)
  const uint64_t* words1 = solid1 ? kSolidRow.data() : copy1.words + (rows1.at + firstRow) * one.stride;
  const uint64_t* words2 = solid2 ? kSolidRow.data() : copy2.words + (rows2.at + firstRow) * two.stride;
  const int64_t stride1 = solid1 ? 0 : one.stride, stride2 = solid2 ? 0 : two.stride;
  const int64_t column1 = solid1 ? 0 : columns1.at + firstColumn,
                column2 = solid2 ? 0 : columns2.at + firstColumn;
  // The side further left in its mask is read whole; selected without a
  // branch, as which one it is varies from test to test.
  const bool swapped = column2 < column1;
  const uint64_t* firstRows = swapped ? words2 : words1;
  const uint64_t* secondRows = swapped ? words1 : words2;
  const int64_t firstStride = swapped ? stride2 : stride1, secondStride = swapped ? stride1 : stride2;
  const int64_t low = swapped ? column2 : column1;
  const int64_t shift = (swapped ? column1 : column2) - low;
  const int64_t high = low + (lastColumn - firstColumn);
  const int64_t count = lastRow - firstRow + 1;
  for (int64_t w = low >> 6; w <= high >> 6; ++w) {
    const int64_t from = std::max(low, w * 64) - w * 64, to = std::min(high, w * 64 + 63) - w * 64;
    const uint64_t keep = (~0ull >> from) & (~0ull << (63 - to));
    const int64_t start = w * 64 + shift;  // second's column under the word's top bit
    const uint64_t* aligned = firstRows + w;
    const uint64_t* shifted = secondRows + (start >> 6);
    const auto bit = int(start & 63);
    const bool overlaps =
        bit + to > 63
            ? WordColumnOverlaps<true>(aligned, firstStride, shifted, secondStride, bit, keep, count)
            : WordColumnOverlaps<false>(aligned, firstStride, shifted, secondStride, bit, keep, count);
    if (overlaps) return true;
  }
  return false;
}
