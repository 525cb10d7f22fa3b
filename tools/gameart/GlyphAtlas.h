#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/gameart/Canvas.h"

namespace gameart {

// One glyph's place on its atlas and its metrics, in pixels: `shift` is the
// pen advance, `offset` the ink's start right of the pen, `yoffset` the ink's
// top below the line's top.
struct AtlasGlyph {
  int codePoint = 0;
  int x = 0, y = 0, w = 0, h = 0;
  int shift = 0, offset = 0, yoffset = 0;
};

// A font's characters rendered into one white image whose alpha is the
// coverage, glyphs in code point order.
struct GlyphAtlas {
  Canvas image;
  std::vector<AtlasGlyph> glyphs;
  int ascender = 0;    // baseline below the line's top
  int lineHeight = 0;  // distance between baselines
};

// Renders every code point of the inclusive ranges (each once, in order)
// from the face at pixel size px, packed on shelves 1 pixel apart into an
// image `width` wide. A code point the face lacks gets the face's
// missing-glyph box. False with a message when the face cannot be opened or
// the glyphs need an image taller than kMaxAtlasHeight.
inline constexpr int kMaxAtlasHeight = 16384;

bool RenderGlyphAtlas(const std::string& facePath, int px, const std::vector<std::pair<int, int>>& ranges,
                      int width, GlyphAtlas& atlas, std::string& error);

}  // namespace gameart
