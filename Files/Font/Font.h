// A font: glyph records sorted by character code, each locating its image in
// a texture, and the font-wide metrics that layout and drawing use. Chunk
// fonts point into the loaded game data; FreeType fonts render their glyphs
// on demand into a glyph cache; sprite fonts draw one sprite frame per glyph;
// the built-in font carries its own atlas. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Font/FontGlyphCache.h"
#include "Files/Font/Glyph.h"
#include "Files/Graphics/GraphicsPerf.h"

class QJObjectBase;
struct RValue;
#include "Files/Graphics/TexturePageEntry.h"

// A font's SDF effect settings. Colours hold red in the low byte; the top
// byte is ignored wherever a colour is used.
struct FontEffectParams {
  bool effectsEnabled = false;
  float thickness = 0;
  uint32_t coreColour = 0xFFFFFFFF;
  float coreAlpha = 1;
  bool glowEnable = false;
  float glowStart = 0;
  float glowEnd = 32;
  uint32_t glowColour = 0xFFFFFFFF;
  float glowAlpha = 1;
  bool outlineEnable = false;
  float outlineDistance = 1;
  uint32_t outlineColour = 0xFFFFFFFF;
  float outlineAlpha = 1;
  bool dropShadowEnable = false;
  float dropShadowSoftness = 0;
  float dropShadowOffsetX = 0;
  float dropShadowOffsetY = 0;
  uint32_t dropShadowColour = 0xFF000000;
  float dropShadowAlpha = 1;
};

// A font compiled into the program.
struct QJEmbeddedGlyph {
  int16_t ch, x, y, w, h, shift, offset;
  int16_t kerningCount;
  const QJKerningPair* pairs;
};
struct QJEmbeddedFont {
  const char* resourceName;
  const char* faceName;
  int32_t size;
  int32_t bold;
  int32_t italic;
  uint32_t rangeWord;  // packed as in the chunk record
  int32_t last;
  float scaleX;
  float scaleY;
  int32_t glyphCount;
  const QJEmbeddedGlyph* glyphs;
  int32_t kerningPairCount;
  int32_t pngSize;
  const uint8_t* png;
};

class CFontKZ {
 public:
  CFontKZ();
  explicit CFontKZ(const QJEmbeddedFont* embedded);
  // A FreeType font over a file from the save area or the bundle.
  CFontKZ(const char* file, float size, bool bold, bool italic, int first, int last);
  // A sprite font: character i of the UTF-8 `characters` is frame i.
  CFontKZ(int sprite, const char* characters, bool proportional, int separation);
  virtual ~CFontKZ();
  CFontKZ(const CFontKZ&) = delete;
  CFontKZ& operator=(const CFontKZ&) = delete;

  // Frees what the font owns and sets the default metrics; leaves the SDF
  // spread, the SDF flag and the effect settings alone.
  void Clear();
  // Reads a chunk record already checked against the file (FontChunk.h).
  bool LoadFromChunk(const uint8_t* record, bool olderLayout);

  // The glyph of a character: its U+25AF glyph when absent, null when that
  // is absent too. With `render` a FreeType glyph is placed in the cache and
  // its slot stamped with this frame. Inline for the codes most text is made
  // of once the font has been asked before.
  QJGlyph2* GetGlyph(int ch, bool render) {
    size_t i = 0;
    QJGlyph2* glyph = LowGlyph(ch, i);
    if (glyph != nullptr && (!render || Touch(glyph, i))) return glyph;
    return FindGlyph(ch, render);
  }
  // GetGlyph(ch, true), calling `beforeRender()` first when the glyph is to
  // be rendered into the cache (which may flush the vertex batch).
  template <typename BeforeRender>
  QJGlyph2* GetGlyphToDraw(int ch, BeforeRender beforeRender) {
    size_t i = 0;
    QJGlyph2* glyph = LowGlyph(ch, i);
    if (glyph != nullptr && Touch(glyph, i)) return glyph;
    if (glyph != nullptr || MustRender(FindGlyph(ch, false))) beforeRender();
    return FindGlyph(ch, true);
  }
  int GetShift(int ch) {  // 0 without a glyph
    const QJGlyph2* glyph = GetGlyph(ch, false);
    return glyph != nullptr ? glyph->shift : 0;
  }
  static const QJKerningPair* GetKerning(int previous, const QJGlyph2* glyph);

  // Measuring (never renders glyphs).
  int TextWidth(const uint32_t* str, float spacing);
  float TextWidthN(const uint32_t* str, int n, float spacing);
  int TextHeight(const uint32_t*) const;

  // Drawing one line (FontDraw.cpp). Colours are 24-bit; c1..c4 are the
  // top-left, top-right, bottom-right and bottom-left colours.
  void Draw_String(float x, float y, const uint32_t* str, uint32_t colour, float alpha);
  void Draw_String_IDEstyle(float x, float y, const uint32_t* str, uint32_t colour, float alpha,
                            float charSpacing, float wordSpacing, bool baseline);
  void Draw_String_Transformed(float x, float y, const uint32_t* str, float xscale, float yscale, float angle,
                               uint32_t colour, float alpha);
  void Draw_String_Color(float x, float y, const uint32_t* str, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4, float alpha);
  void Draw_String_Transformed_Color(float x, float y, const uint32_t* str, float xscale, float yscale,
                                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                     float alpha);

  // FreeType fonts only: distance-field glyphs and their spread; a change
  // discards every cached image.
  void EnableSDFRendering(bool on);
  void SetSDFSpread(int spread);

  // The effect settings from a script struct: each key present sets its
  // field, clamped to the field's range; absent keys and a null struct
  // change nothing. `effectsEnabled` is never read from the struct.
  void SetEffectParams(QJObjectBase* params);
  // A new script struct of the 18 settings (colours as numbers, keys
  // spelled "Colour"), replacing `out`.
  void GetEffectParams(RValue& out) const;

  bool IsUsingFreetype() const { return !glyphSlots.empty(); }
  // The texture-table id the glyph images lie on, -1 when none.
  int TextureId() const;

  char* name = nullptr;
  QJTPageEntry* texturePageEntry = nullptr;
  std::vector<QJGlyph2*> glyphs;
  std::unique_ptr<uint8_t[]> fileData;
  uint32_t fileSize = 0;
  QJFTGlyphCache cache;
  std::vector<QJFTGlyphSlot*> glyphSlots;  // non-empty marks a FreeType font
  float size = 12;
  int32_t ascenderOffset = 0;
  int32_t ascender = 0;
  int32_t sdfSpread;
  FontEffectParams effectParams;
  int32_t charset = 0;
  int32_t antialias = 0;
  int32_t first = 32;
  int32_t last = 128;
  int32_t spriteIndex = -1;
  int32_t lineHeight = 0;
  int32_t ownTexture = -1;
  float scaleX = 1;
  float scaleY = 1;
  float glyphBorder = 0;
  bool bold = false;
  bool italic = false;
  bool valid = true;
  bool sdfEnabled = false;

 private:
  void CreateIt();
  void UnpackRangeWord(uint32_t word);
  void TakeTallestGlyphAsLineHeight();
  // Records the font builds itself (all but chunk fonts).
  QJGlyph2* NewRecord(int pairs);
  // The position in `glyphs` of each code below kLowCodes (-1: none), built
  // at the first lookup: text is mostly such codes, and the records do not
  // change once the font is made.
  static constexpr int kLowCodes = 256;
  int GlyphIndex(int ch);
  // The glyph of a code below kLowCodes once the table is built, and its
  // position in `glyphs`; null otherwise.
  QJGlyph2* LowGlyph(int ch, size_t& i) const {
    if (uint32_t(ch) >= uint32_t(kLowCodes)) return nullptr;
    const int32_t index = m_lowTable[ch];
    if (index < 0) return nullptr;
    i = size_t(index);
    return glyphs[i];
  }
  bool MustRender(const QJGlyph2* glyph) const {
    return glyph != nullptr && IsUsingFreetype() && glyph->w > 0 && glyph->h > 0 && glyph->x == -1 &&
           glyph->y == -1;
  }
  // Whether the glyph at position i draws without rendering; then a cached
  // one's slot is stamped with this frame.
  bool Touch(const QJGlyph2* glyph, size_t i) {
    if (!IsUsingFreetype() || glyph->w <= 0 || glyph->h <= 0) return true;
    if (glyph->x == -1 && glyph->y == -1) return false;
    if (glyphSlots[i] != nullptr) glyphSlots[i]->frame = int(GraphicsPerf::ms_frameCount);
    return true;
  }
  QJGlyph2* FindGlyph(int ch, bool render);
  std::vector<int32_t> m_lowIndex;
  // m_lowIndex once built; until then a table of -1, which sends every
  // lookup through GlyphIndex (which builds it).
  static constexpr std::array<int32_t, kLowCodes> kUnbuiltIndex = [] {
    std::array<int32_t, kLowCodes> table{};
    table.fill(-1);
    return table;
  }();
  const int32_t* m_lowTable = kUnbuiltIndex.data();
  std::vector<std::unique_ptr<uint8_t[]>> m_ownedRecords;
  std::unique_ptr<QJTPageEntry> m_ownEntry;
};

// Code points before the terminating 0.
int qjwcslen(const uint32_t* str);

// The spread the library's distance-field renderer uses now; 8 before Font_Init.
extern int g_Font_SDF_Spread;
// Starting edge of glyph cache textures (the script's font_texture_page_size).
extern int g_nFontTextureSize;
// Whether font_add fonts render antialiased.
extern bool g_FontAntialias;
