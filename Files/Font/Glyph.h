// The glyph record: both the in-memory record and the on-disk record of the
// FONT chunk, so chunk fonts use the records in place. Little-endian, packed,
// 18 bytes followed by `kerningCount` 4-byte pairs sorted by preceding
// character. A pair (ch, amount) in the record of glyph G moves the pen by
// amount x scale when G directly follows ch.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct QJKerningPair {
  int16_t previous;  // the character G follows
  int16_t amount;    // pixels before scaling
};

struct QJGlyph2 {
  uint16_t ch;  // character code; codes above U+FFFF have no record
  // Image in the texture (relative to the font's page entry when it has one);
  // x = y = -1 marks a FreeType glyph that is not in the glyph cache.
  int16_t x;
  int16_t y;
  int16_t w;  // image width; for sprite fonts the frame index
  int16_t h;
  int16_t shift;    // advance before scaling
  int16_t offset;   // image left from the pen
  int16_t yoffset;  // non-zero only for FreeType glyphs rising above the ascender
  int16_t kerningCount;

  QJKerningPair* Pairs() { return reinterpret_cast<QJKerningPair*>(this + 1); }
  const QJKerningPair* Pairs() const { return reinterpret_cast<const QJKerningPair*>(this + 1); }
  // The pair whose preceding character is `previous`, or null.
  const QJKerningPair* FindPair(int previous) const;
};
#pragma pack(pop)
static_assert(sizeof(QJGlyph2) == 18, "glyph records are read in place from the data file");
static_assert(sizeof(QJKerningPair) == 4, "kerning pairs are read in place from the data file");

// Bytes of a record with `pairs` kerning pairs.
constexpr uint32_t Glyph_RecordSize(int pairs) { return 18u + 4u * uint32_t(pairs); }
