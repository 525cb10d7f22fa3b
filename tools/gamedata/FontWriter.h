#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One glyph record: the character, its image on the page, its metrics and
// its kerning pairs (preceding character, amount), written in the order given.
struct GlyphSpec {
  uint16_t ch = 0;
  int16_t x = 0, y = 0, w = 0, h = 0;
  int16_t shift = 0, offset = 0, yoffset = 0;
  std::vector<std::pair<int16_t, int16_t>> kerning;
  // Test seam for broken files: the count word written instead of the pairs' number.
  bool overrideKerningCount = false;
  int16_t kerningCount = 0;
};

// One font record. The current layout (format version above 16) adds the
// ascender pair, the SDF spread and the line height after the scales; the
// older one stores the size as an integer.
struct FontSpec {
  bool empty = false;  // the slot's offset is 0
  std::string name;
  std::string faceName;
  float size = 12;
  bool bold = false, italic = false;
  uint32_t rangeWord = 32;  // first character, charset and antialias + 1
  int32_t last = 127;
  int entry = -1;  // page entry index into the labels (-1: offset 0)
  float scaleX = 1, scaleY = 1;
  int32_t ascenderOffset = 0, ascender = 0, sdfSpread = 0, lineHeight = 0;
  std::vector<GlyphSpec> glyphs;
  // Test seam: a glyph count word other than the number of glyphs.
  bool overrideGlyphCount = false;
  int32_t glyphCount = 0;
};

// Adds the "FONT" chunk: the count, an offset per font (0 for an empty slot),
// then each record followed by its glyph records.
ChunkBuilder& WriteFonts(GameDataWriter& writer, const std::vector<FontSpec>& fonts,
                         const std::vector<Label>& entries, bool olderLayout);

}  // namespace gamedata
