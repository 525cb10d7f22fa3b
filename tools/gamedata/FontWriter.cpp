/*
 * Writes fonts as a count, one offset word per font and the records, each record carrying its own
 * list of glyph offsets. Slot positions are remembered while zeros are written, then patched as
 * each record or glyph begins. The caller picks the field layout for the whole chunk with
 * olderLayout.
 */
#include "tools/gamedata/FontWriter.h"

#include <cmath>

namespace gamedata {

namespace {

// Takes 18 bytes plus 4 per kerning pair. The casts keep the bits of negative metrics, so -1 is
// stored as 0xFFFF.
void Glyph(ChunkBuilder& chunk, const GlyphSpec& g) {
  chunk.U16(g.ch).U16(uint16_t(g.x)).U16(uint16_t(g.y)).U16(uint16_t(g.w)).U16(uint16_t(g.h));
  chunk.U16(uint16_t(g.shift)).U16(uint16_t(g.offset)).U16(uint16_t(g.yoffset));
  chunk.U16(uint16_t(g.overrideKerningCount ? g.kerningCount : int16_t(g.kerning.size())));
  for (const auto& [previous, amount] : g.kerning) chunk.U16(uint16_t(previous)).U16(uint16_t(amount));
}

void Record(ChunkBuilder& chunk, const FontSpec& f, const std::vector<Label>& entries, bool olderLayout) {
  chunk.OffsetToString(f.name).OffsetToString(f.faceName);
  // Rounds to the nearest integer with halves away from zero, so 12.5 is stored as 13.
  if (olderLayout)
    chunk.I32(int32_t(std::lround(f.size)));
  else
    chunk.F32(f.size);
  chunk.I32(f.bold).I32(f.italic).U32(f.rangeWord).I32(f.last);
  if (f.entry >= 0 && size_t(f.entry) < entries.size())
    chunk.OffsetTo(entries[size_t(f.entry)]);
  else
    chunk.NullOffset();
  chunk.F32(f.scaleX).F32(f.scaleY);
  if (!olderLayout) chunk.I32(f.ascenderOffset).I32(f.ascender).I32(f.sdfSpread).I32(f.lineHeight);
  chunk.I32(f.overrideGlyphCount ? f.glyphCount : int32_t(f.glyphs.size()));
  // One slot per actual glyph, even when the count word above is overridden.
  std::vector<uint32_t> glyphWords;
  for (size_t i = 0; i < f.glyphs.size(); ++i) {
    glyphWords.push_back(chunk.Size());
    chunk.NullOffset();
  }
  for (size_t i = 0; i < f.glyphs.size(); ++i) {
    chunk.PatchOffset(glyphWords[i], chunk.Here());
    Glyph(chunk, f.glyphs[i]);
  }
  // Glyph records are not padded one by one, so a single glyph without kerning ends 18 bytes in;
  // this brings the next font record back to a multiple of 4.
  chunk.Align4();
}

}  // namespace

ChunkBuilder& WriteFonts(GameDataWriter& writer, const std::vector<FontSpec>& fonts,
                         const std::vector<Label>& entries, bool olderLayout) {
  ChunkBuilder& chunk = writer.AddChunk("FONT");
  chunk.U32(uint32_t(fonts.size()));
  std::vector<uint32_t> slotWords;
  for (size_t i = 0; i < fonts.size(); ++i) {
    slotWords.push_back(chunk.Size());
    chunk.NullOffset();
  }
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].empty) continue;
    chunk.PatchOffset(slotWords[i], chunk.Here());
    Record(chunk, fonts[i], entries, olderLayout);
  }
  return chunk;
}

}  // namespace gamedata
