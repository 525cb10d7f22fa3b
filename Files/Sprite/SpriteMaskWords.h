// The sprite-against-sprite test for two unscaled, unturned sprites, done a
// word of mask bits at a time over copies of the masks laid out for it: each
// mask row as 64-bit words, the leftmost column in the top bit, and one zero
// word after the row, so a read of two neighbouring words never passes the
// row's end. The copies live on the sprite, are made on first use and are
// checked against the box and the mask storage at every use; FreeMask, which
// every builder of masks calls first, drops them. Private to the sprite
// module.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Sprite/Sprite.h"

class SpriteMaskWords {
 public:
  // Whether these copies were made for the sprite's present box and masks.
  bool Matches(const CSprite& sprite) const {
    return std::memcmp(&m_box, &sprite.i_bbox, sizeof m_box) == 0 && m_masks == sprite.i_masks.data() &&
           m_maskCount == sprite.i_masks.size() && m_fileMasks == sprite.i_maskData &&
           m_fileMaskCount == sprite.i_numMasks && m_perFrame == sprite.i_maskPerFrame;
  }
  void Build(const CSprite& sprite);

  // The rows of a frame's mask (wrapped as GetMaskData wraps), or null when
  // the frame has no mask and the whole box is solid.
  const uint64_t* Frame(int frame) const {
    if (m_frames.empty()) return nullptr;
    if (!m_wrap) return m_frames[0];
    const auto count = int(m_frames.size());
    if (unsigned(frame) < unsigned(count)) return m_frames[size_t(frame)];
    const int i = frame % count;
    return m_frames[size_t(i < 0 ? i + count : i)];
  }

  // Whether the box's edges are whole pixels in [0, 65536) and it has rows:
  // only then does truncating a sample's image point agree with the mask
  // layout bit for bit. The sampling test decides otherwise.
  bool straight = false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t stride = 0;  // words a row, the zero word included

 private:
  tagQJRECT m_box = {0, 0, 0, 0};
  const CMask* m_masks = nullptr;
  size_t m_maskCount = 0;
  const uint8_t* m_fileMasks = nullptr;
  int32_t m_fileMaskCount = 0;
  bool m_perFrame = true;
  bool m_wrap = false;
  std::vector<uint64_t> m_words;
  std::vector<const uint64_t*> m_frames;  // null: no mask, the box is solid
};

inline const SpriteMaskWords& CSprite::MaskWords() const {
  if (m_maskWords == nullptr || !m_maskWords->Matches(*this)) RebuildMaskWords();
  return *m_maskWords;
}

// Floor and ceiling as whole numbers, for values within +-2^62 (no library
// call, no detour through a double).
inline int64_t FloorToInt64(double value) {
  const auto whole = int64_t(value);
  return whole - int64_t(double(whole) > value);
}
inline int64_t CeilToInt64(double value) {
  const auto whole = int64_t(value);
  return whole + int64_t(double(whole) < value);
}

// One sprite of the pair: its copies, its frame's rows (null: solid) and the
// image point of the first sample (centres step by exactly one pixel).
struct StraightSide {
  const SpriteMaskWords& words;
  const uint64_t* rows;
  double u0, v0;
};

// Whether any of columns x rows samples is solid in both (both sides
// straight, their first samples' image points within +-2^30).
bool StraightWordsOverlap(const StraightSide& a, const StraightSide& b, int64_t columns, int64_t rows);

// CSprite::PreciseCollision sampling every pixel centre one by one, whatever
// the scales and angles: the reference the word-wise test agrees with.
bool SampledPairCollision(const CSprite& sprite, int img1, const tagQJRECT* box1, float x1, float y1,
                          float xscale1, float yscale1, float angle1, const CSprite* other, int img2,
                          const tagQJRECT* box2, float x2, float y2, float xscale2, float yscale2,
                          float angle2);
