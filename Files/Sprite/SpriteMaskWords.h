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

// One frame's copy: its rows, and the rows and columns of the box its solid
// bits lie in (the whole box for a solid one; first above last for a mask
// without a solid bit). A frame without a mask reads one row of ones over
// and over (stride 0) from its first word, whatever the column, so the
// test reads both kinds without asking which it has.
struct MaskCopy {
  const uint64_t* words;
  int64_t stride;      // words from one row to the next, 0 without a mask
  int64_t columnMask;  // ~0, or 0 without a mask: every column reads word 0
  // Column before row, firsts before lasts: the test loads each pair at once.
  int32_t firstColumn, firstRow, lastColumn, lastRow;
  bool solid() const { return stride == 0; }
};

class SpriteMaskWords {
 public:
  // Whether these copies were made for the sprite's present box and masks.
  // The differences are ORed together: one branch at every test.
  bool Matches(const CSprite& sprite) const {
    uint64_t box[2], built[2];
    std::memcpy(box, &sprite.i_bbox, sizeof box);
    std::memcpy(built, &m_box, sizeof built);
    const auto address = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    const CMask* masks = sprite.i_masks.data();
    return ((box[0] ^ built[0]) | (box[1] ^ built[1]) | (address(masks) ^ address(m_masks)) |
            (address(masks + sprite.i_masks.size()) ^ address(m_masks + m_maskCount)) |
            (address(sprite.i_maskData) ^ address(m_fileMasks)) |
            uint32_t(sprite.i_numMasks ^ m_fileMaskCount) | uint64_t(sprite.i_maskPerFrame ^ m_perFrame)) ==
           0;
  }
  void Build(const CSprite& sprite);

  // The copy of a frame's mask, wrapped as GetMaskData wraps.
  const MaskCopy& Frame(int frame) const {
    if (unsigned(frame) < unsigned(m_direct)) [[likely]]
      return m_frames[size_t(frame)];
    if (m_count == 0) return m_solid;
    if (!m_wrap) return m_frames[0];
    const int i = frame % m_count;
    return m_frames[size_t(i < 0 ? i + m_count : i)];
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
  int m_count = 0;   // copies in m_frames
  int m_direct = 0;  // frames below this read their own copy: m_count when wrapping, else 0
  std::vector<uint64_t> m_words;
  std::vector<MaskCopy> m_frames;
  MaskCopy m_solid = {nullptr, 0, 0, 0, 0, 0, 0};
};

inline const SpriteMaskWords& CSprite::MaskWords() const {
  if (m_maskWords == nullptr || !m_maskWords->Matches(*this)) RebuildMaskWords();
  return *m_maskWords;
}

// CSprite::PreciseCollision for two unscaled, unturned sprites (the caller
// has checked scales and angles; an angle within the epsilon turns nothing
// there) through the word copies. The sampling test decides where the
// word-wise one does not apply: a box not straight, places so far out or
// not finite that its whole-number sums would not hold, or a first image
// point just below 0.
bool StraightPairCollision(const CSprite& sprite, int img1, const tagQJRECT* box1, float x1, float y1,
                           const CSprite* other, int img2, const tagQJRECT* box2, float x2, float y2);

// CSprite::PreciseCollision sampling every pixel centre one by one, whatever
// the scales and angles: the reference the word-wise test agrees with.
bool SampledPairCollision(const CSprite& sprite, int img1, const tagQJRECT* box1, float x1, float y1,
                          float xscale1, float yscale1, float angle1, const CSprite* other, int img2,
                          const tagQJRECT* box2, float x2, float y2, float xscale2, float yscale2,
                          float angle2);
