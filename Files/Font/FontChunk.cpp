/*
 * Checks a font record against the bounds of the game data, then reads it into a FontChunkRecord.
 * FontChunk_Read ignores the results of its own lookups, so FontChunk_Check must have accepted the
 * same record with the same layout first. The page entry and glyphs it hands out are pointers, not
 * copies.
 */
#include "Files/Font/FontChunk.h"

#include <cmath>
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Font/Glyph.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TexturePageEntry.h"

namespace {

// The count sits in the four bytes before its list: at 56 here, at 40 in the older layout.
constexpr uint32_t kCurrentGlyphList = 60;  // byte offset of the glyph count's list
constexpr uint32_t kOlderGlyphList = 44;

uint32_t GlyphListAt(bool olderLayout) { return olderLayout ? kOlderGlyphList : kCurrentGlyphList; }

float F32At(const uint8_t* p) {
  const uint32_t bits = ReadU32LE(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace

bool FontChunk_Check(uint32_t offset, bool olderLayout) {
  const uint32_t listAt = GlyphListAt(olderLayout);
  uint8_t* record = nullptr;
  // The fixed part is checked first because the glyph count is read from it.
  if (!Wad_Pointer(offset, listAt, record) || record == nullptr) return false;
  const int32_t count = int32_t(ReadU32LE(record + listAt - 4));
  if (count < 0) {
    Wad_NoteProblem(offset, "font record with %d glyphs", count);
    return false;
  }
  // Now with the offsets included: 100 glyphs in the current layout need 60 + 400 bytes.
  if (!Wad_Pointer(offset, size_t(listAt) + size_t(count) * 4, record)) return false;
  const char* text = nullptr;
  if (!Wad_Text(ReadU32LE(record), text) || !Wad_Text(ReadU32LE(record + 4), text)) return false;
  uint8_t* entry = nullptr;
  if (!Wad_Pointer(ReadU32LE(record + 28), sizeof(QJTPageEntry), entry)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t glyphOffset = ReadU32LE(record + listAt + size_t(i) * 4);
    uint8_t* glyph = nullptr;
    // Two steps: the header must lie in the file before its pair count can be read, and that count
    // then gives the full size checked below.
    if (!Wad_Pointer(glyphOffset, sizeof(QJGlyph2), glyph)) return false;
    if (glyph == nullptr) {
      Wad_NoteProblem(offset, "font glyph %d has no record", i);
      return false;
    }
    // Read as signed, so 0x8000 and above come out negative and are refused.
    const int16_t pairs = int16_t(glyph[16] | glyph[17] << 8);
    if (pairs < 0) {
      Wad_NoteProblem(glyphOffset, "glyph with %d kerning pairs", pairs);
      return false;
    }
    if (!Wad_Pointer(glyphOffset, Glyph_RecordSize(pairs), glyph)) return false;
  }
  return true;
}

void FontChunk_Read(const uint8_t* record, bool olderLayout, FontChunkRecord& out) {
  const uint32_t listAt = GlyphListAt(olderLayout);
  Wad_Text(ReadU32LE(record), out.resourceName);
  Wad_Text(ReadU32LE(record + 4), out.faceName);
  // The older layout stores a whole number, the current one a float whose sign is dropped.
  out.size = olderLayout ? float(int32_t(ReadU32LE(record + 8))) : std::fabs(F32At(record + 8));
  out.bold = ReadU32LE(record + 12) != 0;
  out.italic = ReadU32LE(record + 16) != 0;
  out.rangeWord = ReadU32LE(record + 20);
  out.last = int32_t(ReadU32LE(record + 24));
  uint8_t* entry = nullptr;
  Wad_Pointer(ReadU32LE(record + 28), sizeof(QJTPageEntry), entry);
  out.entry = reinterpret_cast<QJTPageEntry*>(entry);
  out.scaleX = F32At(record + 32);
  out.scaleY = F32At(record + 36);
  // In the older layout these bytes already hold the glyph count and offsets.
  if (!olderLayout) {
    out.ascenderOffset = int32_t(ReadU32LE(record + 40));
    out.ascender = int32_t(ReadU32LE(record + 44));
    out.sdfSpread = int32_t(ReadU32LE(record + 48));
    out.lineHeight = int32_t(ReadU32LE(record + 52));
  }
  const int32_t count = int32_t(ReadU32LE(record + listAt - 4));
  // FontChunk_Check refused negative counts, which would become huge sizes here.
  out.glyphs.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* glyph = nullptr;
    Wad_Pointer(ReadU32LE(record + listAt + size_t(i) * 4), sizeof(QJGlyph2), glyph);
    out.glyphs[size_t(i)] = reinterpret_cast<QJGlyph2*>(glyph);
  }
}
