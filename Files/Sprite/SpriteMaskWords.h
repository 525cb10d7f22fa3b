// The sprite-against-sprite test for two unscaled, unturned sprites, done a
// word of mask bits at a time: each sample row then reads consecutive bits
// of one mask row in each sprite. Private to the sprite module.
#pragma once

#include <cstdint>

#include "Files/Sprite/Sprite.h"

// A sprite's mask and the image point of the first sample (centres step by
// exactly one pixel).
struct StraightMask {
  const CSprite& sprite;
  const uint8_t* mask;  // null: the whole box is solid
  double u0, v0;
};

// Whole-number box edges from 0 up: the layout's truncation and the
// samples' half-open range test then agree bit for bit.
bool WholePixelBox(const CSprite& sprite);

// Whether any of columns x rows samples is solid in both.
bool StraightMasksOverlap(const StraightMask& a, const StraightMask& b, int64_t columns, int64_t rows);
