#include "Files/Sprite/SpriteMaskWords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// is then at least 1). Two rows a step, with one branch for both.
template <bool kTwo>
bool WordColumnOverlaps(const uint64_t* a, int64_t aStride, const uint64_t* b, int64_t bStride, int shift,
                        uint64_t keep, int64_t rows) {
  const auto row = [shift](const uint64_t* aligned, const uint64_t* shifted) {
    uint64_t bits = shifted[0] << shift;
    if constexpr (kTwo) bits |= shifted[1] >> (64 - shift);
    return aligned[0] & bits;
  };
  int64_t r = 0;
  for (; r + 1 < rows; r += 2) {
    if (((row(a, b) | row(a + aStride, b + bStride)) & keep) != 0) return true;
    a += 2 * aStride;
    b += 2 * bStride;
  }
  return r < rows && (row(a, b) & keep) != 0;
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
  m_direct = 0;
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
  m_solid = {kSolidRow.data(), 0, 0, 0, 0, int32_t(width - 1), int32_t(rows - 1)};
  m_words.assign(size_t(maskWords) * sources.size(), 0);
  for (size_t k = 0; k < sources.size(); ++k) {
    uint64_t* words = m_words.data() + maskWords * int64_t(k);
    if (sources[k].bytes == nullptr) {
      m_frames.push_back(m_solid);
      continue;
    }
    MaskCopy copy = {words, stride, ~int64_t(0), int32_t(width), int32_t(rows), -1, -1};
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
  m_direct = m_wrap ? m_count : 0;
}

namespace {
// The sampling test for the pair, unscaled and unturned.
bool Sampled(const CSprite& a, int img1, const tagQJRECT* box1, float x1, float y1, const CSprite* other,
             int img2, const tagQJRECT* box2, float x2, float y2) {
  return SampledPairCollision(a, img1, box1, x1, y1, 1, 1, 0, other, img2, box2, x2, y2, 1, 1, 0);
}

// The samples of the overlap both masks read, and where sample (0, 0)
// lies in each mask.
struct SampleWindow {
  int64_t columns, rows;  // at least 1 each
  int64_t column1, row1, column2, row2;
};

enum class Window {
  kReady,     // the window is set
  kMiss,      // no sample lies in both boxes' solid parts
  kSampling,  // only the sampling test can tell
};

// The window in whole numbers from the boxes and the first samples' image
// points, rounded as the sampling test rounds them. Slower than ClearWindow
// but right wherever the whole-number sums hold.
[[gnu::noinline]] Window CarefulWindow(const CSprite& a, const SpriteMaskWords& one, const MaskCopy& copy1,
                                       const tagQJRECT* box1, float x1, float y1, const CSprite& b,
                                       const SpriteMaskWords& two, const MaskCopy& copy2,
                                       const tagQJRECT* box2, float x2, float y2, SampleWindow& window) {
  const float left = std::max(box1->left, box2->left), right = std::min(box1->right, box2->right);
  const float top = std::max(box1->top, box2->top), bottom = std::min(box1->bottom, box2->bottom);
  if (!Near(left) || !Near(right) || !Near(top) || !Near(bottom) || !Near(x1) || !Near(y1) || !Near(x2) ||
      !Near(y2))
    return Window::kSampling;
  // Centres' samples: from floor(low) + 0.5 while below ceil(high).
  const int64_t column = FloorToInt64(left), row = FloorToInt64(top);
  const int64_t columns = CeilToInt64(right) - column, rows = CeilToInt64(bottom) - row;
  if (columns <= 0 || rows <= 0) return Window::kMiss;
  // Each sprite's image point of the first sample, as PlacedSprite's
  // StraightU and StraightV find it (a division by 1 changes nothing).
  const auto px = float(double(column) + 0.5), py = float(double(row) + 0.5);
  const float u1 = (px - x1) + float(a.i_xorigin), v1 = (py - y1) + float(a.i_yorigin);
  const float u2 = (px - x2) + float(b.i_xorigin), v2 = (py - y2) + float(b.i_yorigin);
  // The sampling test adds each step to the first image point in doubles;
  // those sums are exact, so the mask index of sample i is floor(point) + i,
  // unless the point is a negative number above -2^-13.
  if (Tiny(u1) || Tiny(v1) || Tiny(u2) || Tiny(v2)) return Window::kSampling;
  const bool solid1 = copy1.solid(), solid2 = copy2.solid();
  const Axis columns1 = AxisOf(u1, one.left, one.right, columns, solid1, copy1.firstColumn, copy1.lastColumn);
  const Axis columns2 = AxisOf(u2, two.left, two.right, columns, solid2, copy2.firstColumn, copy2.lastColumn);
  const Axis rows1 = AxisOf(v1, one.top, one.bottom, rows, solid1, copy1.firstRow, copy1.lastRow);
  const Axis rows2 = AxisOf(v2, two.top, two.bottom, rows, solid2, copy2.firstRow, copy2.lastRow);
  const int64_t firstColumn = std::max(columns1.first, columns2.first);
  const int64_t lastColumn = std::min(columns1.last, columns2.last);
  const int64_t firstRow = std::max(rows1.first, rows2.first);
  const int64_t lastRow = std::min(rows1.last, rows2.last);
  if (firstColumn > lastColumn || firstRow > lastRow) return Window::kMiss;
  window = {lastColumn - firstColumn + 1, lastRow - firstRow + 1,    columns1.at + firstColumn,
            rows1.at + firstRow,          columns2.at + firstColumn, rows2.at + firstRow};
  return Window::kReady;
}

#if defined(__SSE2__)
static_assert(sizeof(tagQJRECT) == 4 * sizeof(float) && offsetof(tagQJRECT, bottom) == 3 * sizeof(float));
static_assert(offsetof(MaskCopy, firstRow) == offsetof(MaskCopy, firstColumn) + 4 &&
              offsetof(MaskCopy, lastRow) == offsetof(MaskCopy, lastColumn) + 4);

// Constants of all four lanes.
alignas(16) constexpr float kHalfLanes[4] = {0.5f, 0.5f, 0.5f, 0.5f};
alignas(16) constexpr float kLimitLanes[4] = {4194304.0f, 4194304.0f, 4194304.0f, 4194304.0f};
alignas(16) constexpr float kClearFractionLanes[4] = {0.998f, 0.998f, 0.998f, 0.998f};
alignas(16) constexpr int32_t kMagnitudeLanes[4] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
alignas(16) constexpr int32_t kNegateHighLanes[4] = {0, 0, INT32_MIN, INT32_MIN};

// Floor of each lane within +-2^22 as whole numbers: truncated, less one
// where that lies above.
inline __m128i FloorLanes(__m128 value) {
  const __m128i whole = _mm_cvttps_epi32(value);
  return _mm_add_epi32(whole, _mm_castps_si128(_mm_cmplt_ps(value, _mm_cvtepi32_ps(whole))));
}
inline __m128i MaxLanes(__m128i a, __m128i b) {
  const __m128i greater = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}
inline __m128i MinLanes(__m128i a, __m128i b) {
  const __m128i greater = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
}
#endif

// CarefulWindow for the common placement, the four axes (first sprite's
// columns and rows, then the second's) side by side in one register: box
// edges and image points within +-2^22, and each first image point's
// fraction below 0.998, so that no sample rounds onto a box edge (within
// [0, 65536] half a float step is at most 2^-9). Then sample i reads mask
// column floor(point) + i - low, and the box's edges need no rounding: each
// side's samples are those of its solid columns (a copy without a mask
// has the whole box as solid). The floor of each point is found as the
// floor of the overlap's first column plus that of 0.5 - place + origin,
// which needs nothing from the boxes, and checked against the point summed
// as the sampling test sums it: only that check waits for the long chain
// of roundings. kSampling: not such a placement, the careful way decides.
[[gnu::always_inline]] inline Window ClearWindow(const CSprite& a, const SpriteMaskWords& one,
                                                 const MaskCopy& copy1, const tagQJRECT* box1, float x1,
                                                 float y1, const CSprite& b, const SpriteMaskWords& two,
                                                 const MaskCopy& copy2, const tagQJRECT* box2, float x2,
                                                 float y2, SampleWindow& window) {
#if defined(__SSE2__)
  const __m128 absolute = _mm_load_ps(reinterpret_cast<const float*>(kMagnitudeLanes));
  const __m128 limit = _mm_load_ps(kLimitLanes);
  const __m128 box1Edges = _mm_loadu_ps(&box1->left), box2Edges = _mm_loadu_ps(&box2->left);
  // The overlap as [left, top, -right, -bottom], std::max and std::min's
  // operand order kept (a NaN edge then goes the careful way).
  const __m128 overlap = _mm_xor_ps(_mm_shuffle_ps(_mm_max_ps(box2Edges, box1Edges),
                                                   _mm_min_ps(box2Edges, box1Edges), _MM_SHUFFLE(3, 2, 1, 0)),
                                    _mm_load_ps(reinterpret_cast<const float*>(kNegateHighLanes)));
  __m128 clear = _mm_cmplt_ps(_mm_and_ps(overlap, absolute), limit);
  // [first column, first row, -end column, -end row]
  const __m128i floors = FloorLanes(overlap);
  const __m128 places = _mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(x1), _mm_set_ss(y1)),
                                      _mm_unpacklo_ps(_mm_set_ss(x2), _mm_set_ss(y2)));
  const __m128 origins = _mm_cvtepi32_ps(_mm_set_epi32(b.i_yorigin, b.i_xorigin, a.i_yorigin, a.i_xorigin));
  const __m128 half = _mm_load_ps(kHalfLanes);
  const __m128i firstFloors = _mm_shuffle_epi32(floors, _MM_SHUFFLE(1, 0, 1, 0));
  const __m128 points =
      _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(firstFloors), half), places), origins);
  const __m128i guessOffsets = FloorLanes(_mm_add_ps(_mm_sub_ps(half, places), origins));
  const __m128i pointFloors = _mm_add_epi32(guessOffsets, firstFloors);
  const __m128 wholePoints = _mm_cvtepi32_ps(pointFloors);
  clear = _mm_and_ps(clear, _mm_cmplt_ps(_mm_and_ps(points, absolute), limit));
  clear = _mm_and_ps(clear, _mm_cmple_ps(wholePoints, points));
  clear = _mm_and_ps(clear, _mm_cmplt_ps(_mm_sub_ps(points, wholePoints), _mm_load_ps(kClearFractionLanes)));
  if (_mm_movemask_ps(clear) != 0xF) [[unlikely]]
    return Window::kSampling;

  // Sample i of an axis reads index floor + offset + i of a side's mask,
  // `floor` the overlap's first column or row: the sides' solid indices
  // [first, last] less the offsets bound the samples both read, found
  // before the floor is known. Then the first sample read is the larger
  // of the floor and that bound, the last the smaller of end - 1 and the
  // other bound, all counted in room pixels.
  const __m128i offsets = _mm_sub_epi32(guessOffsets, _mm_set_epi32(two.top, two.left, one.top, one.left));
  const __m128i solidFirst =
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&copy1.firstColumn)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&copy2.firstColumn)));
  const __m128i solidLast =
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&copy1.lastColumn)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&copy2.lastColumn)));
  const __m128i lowSolid = _mm_sub_epi32(solidFirst, offsets), highSolid = _mm_sub_epi32(solidLast, offsets);
  const __m128i lowBoth = MaxLanes(lowSolid, _mm_shuffle_epi32(lowSolid, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128i highBoth = MinLanes(highSolid, _mm_shuffle_epi32(highSolid, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128i lastSamples =
      _mm_sub_epi32(_mm_set1_epi32(-1), _mm_shuffle_epi32(floors, _MM_SHUFFLE(3, 2, 3, 2)));
  const __m128i start = MaxLanes(firstFloors, lowBoth), end = MinLanes(lastSamples, highBoth);
  if ((_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(start, end))) & 3) != 0) return Window::kMiss;
  const __m128i spans = _mm_sub_epi32(end, start), starts = _mm_add_epi32(start, offsets);
  window = {int64_t(_mm_cvtsi128_si32(spans)) + 1,
            int64_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(spans, 1))) + 1,
            _mm_cvtsi128_si32(starts),
            _mm_cvtsi128_si32(_mm_shuffle_epi32(starts, 1)),
            _mm_cvtsi128_si32(_mm_shuffle_epi32(starts, 2)),
            _mm_cvtsi128_si32(_mm_shuffle_epi32(starts, 3))};
  return Window::kReady;
#else
  return Window::kSampling;
#endif
}

// Whether a sample of the window is solid in both masks.
[[gnu::always_inline]] inline bool WindowOverlaps(const MaskCopy& copy1, const MaskCopy& copy2,
                                                  const SampleWindow& window) {
  // Samples sit at the same place in both masks' rows, `shift` columns
  // further right in the second: the first's words are read whole and the
  // second's shifted onto them, as pygame's bitmask_overlap does. A side
  // without a mask reads its row of ones from column 0 (its own column may
  // be -1).
  const uint64_t* words1 = copy1.words + window.row1 * copy1.stride;
  const uint64_t* words2 = copy2.words + window.row2 * copy2.stride;
  const int64_t column1 = window.column1 & copy1.columnMask, column2 = window.column2 & copy2.columnMask;
  // The side further left in its mask is read whole. Which one it is
  // varies from test to test, so it is picked with masks, not a branch
  // (the compiler turns a plain choice into one).
  const uint64_t second = 0 - uint64_t(column2 < column1);  // all ones: the second side is further left
  const auto pick = [second](auto ifFirst, auto ifSecond) {
    return decltype(ifFirst)((uint64_t(ifFirst) & ~second) | (uint64_t(ifSecond) & second));
  };
  const auto rows1 = reinterpret_cast<uintptr_t>(words1), rows2 = reinterpret_cast<uintptr_t>(words2);
  const auto* firstRows = reinterpret_cast<const uint64_t*>(pick(rows1, rows2));
  const auto* secondRows = reinterpret_cast<const uint64_t*>(pick(rows2, rows1));
  const int64_t firstStride = pick(copy1.stride, copy2.stride),
                secondStride = pick(copy2.stride, copy1.stride);
  const int64_t low = pick(column1, column2);
  const int64_t shift = pick(column2, column1) - low;
  const int64_t high = low + window.columns - 1;
  const int64_t count = window.rows;
  // Rows of one word each (strides 2 or 0; a solid side then lies at
  // column 0, read whole or shifted by 0): the overlap's columns and the
  // shifted ones all lie in the first word.
  if ((uint64_t(copy1.stride) | uint64_t(copy2.stride)) <= 2) {
    const uint64_t keep = (~0ull >> low) & (~0ull << (63 - high));
    return WordColumnOverlaps<false>(firstRows, firstStride, secondRows, secondStride, int(shift), keep,
                                     count);
  }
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

// The pair test where ClearWindow does not apply. Apart, with the same
// arguments as the caller, so that the common path jumps here instead of
// calling and keeps less on its stack.
[[gnu::noinline]] bool CarefulPairCollision(const CSprite& a, int img1, const tagQJRECT* box1, float x1,
                                            float y1, const CSprite* other, int img2, const tagQJRECT* box2,
                                            float x2, float y2) {
  const CSprite& b = *other;
  const SpriteMaskWords& one = a.MaskWords();
  const SpriteMaskWords& two = b.MaskWords();
  const MaskCopy& copy1 = one.Frame(img1);
  const MaskCopy& copy2 = two.Frame(img2);
  SampleWindow window;
  switch (CarefulWindow(a, one, copy1, box1, x1, y1, b, two, copy2, box2, x2, y2, window)) {
    case Window::kSampling:
      return Sampled(a, img1, box1, x1, y1, other, img2, box2, x2, y2);
    case Window::kMiss:
      return false;
    case Window::kReady:
      break;
  }
  if (copy1.solid() && copy2.solid()) return true;
  return WindowOverlaps(copy1, copy2, window);
}
}  // namespace

bool StraightPairCollision(const CSprite& a, int img1, const tagQJRECT* box1, float x1, float y1,
                           const CSprite* other, int img2, const tagQJRECT* box2, float x2, float y2) {
  const CSprite& b = *other;
  const SpriteMaskWords& one = a.MaskWords();
  const SpriteMaskWords& two = b.MaskWords();
  if (!one.straight || !two.straight) [[unlikely]]
    return Sampled(a, img1, box1, x1, y1, other, img2, box2, x2, y2);
  const MaskCopy& copy1 = one.Frame(img1);
  const MaskCopy& copy2 = two.Frame(img2);
  SampleWindow window;
  const Window found = ClearWindow(a, one, copy1, box1, x1, y1, b, two, copy2, box2, x2, y2, window);
  if (found == Window::kSampling) [[unlikely]]
    return CarefulPairCollision(a, img1, box1, x1, y1, other, img2, box2, x2, y2);
  if (found == Window::kMiss) return false;
  // Without masks both boxes are solid and they overlap.
  if (copy1.solid() && copy2.solid()) return true;
  return WindowOverlaps(copy1, copy2, window);
}
