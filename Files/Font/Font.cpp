/*
 * Builds fonts from chunk records, embedded data or sprite frames, then finds and measures their
 * glyphs. The loaders and constructors here start from Clear and fill `glyphs`; lookups go through
 * GlyphIndex, which needs that list ascending by code. The embedded and sprite constructors sort
 * it themselves, while chunk records are taken in the order the file lists them. Measuring looks
 * glyphs up without rendering, so it leaves the glyph cache alone.
 */
#include "Files/Font/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/TextUtils.h"
#include "Files/Font/FontChunk.h"
#include "Files/Font/FontFreeType.h"
#include "Files/Font/TextCodes.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/NumberCasts.h"
#include "Files/Support/UTF8.h"

int g_Font_SDF_Spread = 8;
int g_nFontTextureSize = 1024;
bool g_FontAntialias = true;

namespace {

constexpr int kMissingGlyph = 0x25AF;  // the white rectangle a missing character shows as
// The smallest range word whose top byte is not zero.
constexpr uint32_t kAntialiasPresent = 0x01000000;

bool ByCode(const QJGlyph2* a, const QJGlyph2* b) { return a->ch < b->ch; }

}  // namespace

// Binary search, so the pairs must ascend by `previous`. With no pairs `high` starts at -1 and the
// answer is null.
const QJKerningPair* QJGlyph2::FindPair(int previous) const {
  const QJKerningPair* pairs = Pairs();
  int low = 0, high = kerningCount - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (pairs[mid].previous == previous) return &pairs[mid];
    if (pairs[mid].previous < previous)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return nullptr;
}

int qjwcslen(const uint32_t* str) {
  int n = 0;
  if (str != nullptr)
    while (str[n] != 0) ++n;
  return n;
}

CFontKZ::CFontKZ() : sdfSpread(g_Font_SDF_Spread) { Clear(); }

// Clear closes the face but keeps the cache itself, so the cache is released separately
// afterwards.
CFontKZ::~CFontKZ() {
  Clear();
  cache.Release();
}

void CFontKZ::Clear() {
  delete[] name;
  name = nullptr;
  // Closed before `fileData` goes: FreeType reads a face opened from memory out of the caller's
  // buffer until the face is closed.
  if (cache.face != nullptr) FontFreeType_CloseFace(*this);
  glyphs.clear();
  m_lowIndex.clear();
  // Back to the table of -1, or LowGlyph would index the emptied `glyphs` with old positions.
  m_lowTable = kUnbuiltIndex.data();
  // Chunk glyphs are not in this list; their records belong to the game data and outlive Clear.
  m_ownedRecords.clear();
  glyphSlots.clear();
  fileData.reset();
  fileSize = 0;
  if (ownTexture >= 0) GR_Texture_Free(ownTexture);
  ownTexture = -1;
  m_ownEntry.reset();
  texturePageEntry = nullptr;
  scaleX = scaleY = 1;
  size = 12;
  ascenderOffset = ascender = 0;
  bold = italic = false;
  first = 32;
  last = 128;
  glyphBorder = 0;
  valid = true;
  spriteIndex = -1;
  effectParams.outlineColour = 0xFFFFFFFF;
  lineHeight = 0;
}

// Header and kerning pairs share one zeroed block. Each block is its own allocation, so pointers
// in `glyphs` stay good while the list of blocks grows.
QJGlyph2* CFontKZ::NewRecord(int pairs) {
  m_ownedRecords.push_back(std::make_unique<uint8_t[]>(Glyph_RecordSize(pairs)));
  uint8_t* bytes = m_ownedRecords.back().get();
  std::memset(bytes, 0, Glyph_RecordSize(pairs));
  return reinterpret_cast<QJGlyph2*>(bytes);
}

// Bits 0 to 15 are the first code, 16 to 23 the charset, 24 to 31 the antialias level plus one.
// 0x02010020 gives first 32, charset 1, antialias 1. A zero charset or antialias byte leaves that
// field as it was.
void CFontKZ::UnpackRangeWord(uint32_t word) {
  first = int32_t(word & 0xFFFF);
  if ((word >> 16 & 0xFF) != 0) charset = int32_t(word >> 16 & 0xFF);
  if (word >= kAntialiasPresent) antialias = int32_t(word >> 24) - 1;
}

void CFontKZ::TakeTallestGlyphAsLineHeight() {
  lineHeight = 0;
  for (const QJGlyph2* glyph : glyphs) lineHeight = std::max<int32_t>(lineHeight, glyph->h);
}

bool CFontKZ::LoadFromChunk(const uint8_t* record, bool olderLayout) {
  Clear();
  FontChunkRecord r;
  FontChunk_Read(record, olderLayout, r);
  texturePageEntry = r.entry;
  size = r.size;
  bold = r.bold;
  italic = r.italic;
  UnpackRangeWord(r.rangeWord);
  last = r.last;
  scaleX = r.scaleX;
  scaleY = r.scaleY;
  // Older records have none of these fields, so Clear's zeros stay and the line height comes from
  // the tallest glyph below.
  if (!olderLayout) {
    ascenderOffset = r.ascenderOffset;
    ascender = r.ascender;
    sdfSpread = r.sdfSpread;
    sdfEnabled = r.sdfSpread > 0;
    lineHeight = r.lineHeight;
  }
  // Copies pointers only: the glyph records stay in the game data, which must outlive the font.
  glyphs = r.glyphs;
  name = NewTextCopy(r.faceName != nullptr ? r.faceName : "");
  if (lineHeight == 0) TakeTallestGlyphAsLineHeight();
  return true;
}

CFontKZ::CFontKZ(const QJEmbeddedFont* embedded) : sdfSpread(g_Font_SDF_Spread) {
  Clear();
  // The texture keeps the encoded image and frees it with itself.
  auto* png = static_cast<unsigned char*>(QJ_MEM_ALLOC(size_t(embedded->pngSize)));
  std::memcpy(png, embedded->png, size_t(embedded->pngSize));
  ownTexture = GR_Texture_Create_From_File(png, unsigned(embedded->pngSize));
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(ownTexture);
  // A page entry spanning the whole texture from 0, 0 lets this font draw through
  // `texturePageEntry` as chunk fonts do.
  m_ownEntry = std::make_unique<QJTPageEntry>();
  const int16_t w = entry != nullptr ? entry->width : 0, h = entry != nullptr ? entry->height : 0;
  *m_ownEntry = QJTPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(ownTexture)};
  texturePageEntry = m_ownEntry.get();
  size = float(embedded->size);
  bold = embedded->bold != 0;
  italic = embedded->italic != 0;
  UnpackRangeWord(embedded->rangeWord);
  last = embedded->last;
  scaleX = embedded->scaleX;
  scaleY = embedded->scaleY;
  for (int i = 0; i < embedded->glyphCount; ++i) {
    const QJEmbeddedGlyph& e = embedded->glyphs[i];
    QJGlyph2* glyph = NewRecord(e.kerningCount);
    *glyph = QJGlyph2{uint16_t(e.ch), e.x, e.y, e.w, e.h, e.shift, e.offset, 0, e.kerningCount};
    if (e.kerningCount > 0) std::memcpy(glyph->Pairs(), e.pairs, size_t(e.kerningCount) * 4);
    glyphs.push_back(glyph);
  }
  // Stable, so among records with the same code the first listed stays first, and that is the one
  // GlyphIndex finds.
  std::stable_sort(glyphs.begin(), glyphs.end(), ByCode);
  name = NewTextCopy(embedded->faceName);
  TakeTallestGlyphAsLineHeight();
}

CFontKZ::CFontKZ(int sprite, const char* characters, bool proportional, int separation)
    : sdfSpread(g_Font_SDF_Spread) {
  Clear();
  CSprite* s = Sprite_Data(sprite);
  // Without a usable first frame the font is marked invalid and keeps an empty glyph list.
  if (s == nullptr || s->GetCount() < 1 || s->GetTexture(0) == -1) {
    valid = false;
    return;
  }
  if (s->i_name != nullptr) name = NewTextCopy(s->i_name);
  spriteIndex = sprite;
  std::vector<uint32_t> codes;
  for (const char* p = characters != nullptr ? characters : ""; *p != 0;)
    codes.push_back(utf8_extract_char(&p));
  const int frames = s->GetCount();
  // The shorter of the two lists decides: five characters over three frames make three glyphs.
  int n = std::min(int(codes.size()), frames);
  codes.resize(size_t(n));
  const bool addSpace = std::find(codes.begin(), codes.end(), 0x20u) == codes.end();
  // Text needs an advance for the space even when the caller names none. The sprite drawing loops
  // never draw a space, so this glyph needs no frame.
  if (addSpace) {
    codes.push_back(0x20);
    ++n;
  }
  const bool framesOnPages =
      s->i_pageEntries != nullptr && s->i_kind != SPRITE_KIND_SWF && s->i_kind != SPRITE_KIND_VECTOR;
  int widest = -999;
  for (int i = 0; i < n; ++i) {
    QJGlyph2* glyph = NewRecord(0);
    glyph->ch = uint16_t(codes[size_t(i)]);
    // In a sprite font `w` holds the frame number, not a width; the drawing loops pass it to the
    // sprite as the frame.
    glyph->w = int16_t(i);
    glyph->h = int16_t(s->i_height);
    if (proportional) {
      float left = 0, right = float(s->i_width);
      if (i < frames && framesOnPages && s->i_pageEntries[i] != nullptr) {
        left = s->i_pageEntries[i]->XOffset;
        right = left + s->i_pageEntries[i]->CropWidth;
      } else if (i < frames) {
        // No crop is available from a page entry here, so the frame's own bounding box gives the
        // edges.
        tagQJRECT box;
        s->GetBoundingBoxImg(&box, i);
        left = float(box.left);
        right = float(box.right);
      }
      // The advance covers only the cropped part, and the offset pulls that part back to the pen.
      // A crop starting at 3 and 10 wide with separation 2 gives shift 12 and offset -3.
      glyph->shift = int16_t(SaturatingTruncToInt32(double(right) - left + separation));
      glyph->offset = int16_t(SaturatingTruncToInt32(-left));
    } else {
      glyph->shift = int16_t(int64_t(s->i_width) + separation);
    }
    if (!(addSpace && i == n - 1)) widest = std::max<int>(widest, glyph->shift);
    glyphs.push_back(glyph);
  }
  // The added space is as wide as the widest other character. This must come before the sort,
  // while the space is still last.
  if (addSpace) glyphs.back()->shift = int16_t(widest);
  TakeTallestGlyphAsLineHeight();
  std::stable_sort(glyphs.begin(), glyphs.end(), ByCode);
  first = glyphs.front()->ch;
  last = first + int(glyphs.size());
}

int CFontKZ::GlyphIndex(int ch) {
  if (ch >= 0 && ch < kLowCodes) {
    if (m_lowIndex.empty()) {
      m_lowIndex.assign(kLowCodes, -1);
      // Runs backwards so that the first of several records with one code is written last and
      // wins, as lower_bound picks below.
      for (size_t i = glyphs.size(); i-- > 0;)
        if (glyphs[i]->ch < kLowCodes) m_lowIndex[glyphs[i]->ch] = int32_t(i);
      m_lowTable = m_lowIndex.data();
    }
    return m_lowIndex[size_t(ch)];
  }
  const auto found = std::lower_bound(glyphs.begin(), glyphs.end(), ch,
                                      [](const QJGlyph2* g, int code) { return int(g->ch) < code; });
  if (found == glyphs.end() || int((*found)->ch) != ch) return -1;
  return int(found - glyphs.begin());
}

QJGlyph2* CFontKZ::FindGlyph(int ch, bool render) {
  const int index = GlyphIndex(ch);
  if (index < 0) {
    // Ends the fallback: a font lacking the replacement glyph too returns null instead of calling
    // itself again.
    if (ch == kMissingGlyph) return nullptr;
    return FindGlyph(kMissingGlyph, render);
  }
  QJGlyph2* glyph = glyphs[size_t(index)];
  if (render && IsUsingFreetype() && glyph->w > 0 && glyph->h > 0) {
    const size_t i = size_t(index);
    // Both coordinates at -1 mark a glyph with no image in the cache; it gets a slot now.
    if (glyph->x == -1 && glyph->y == -1)
      glyphSlots[i] = cache.GetLRUSlot(glyph, int(GraphicsPerf::ms_frameCount), antialias != 0);
    if (glyphSlots[i] != nullptr) glyphSlots[i]->frame = int(GraphicsPerf::ms_frameCount);
  }
  return glyph;
}

const QJKerningPair* CFontKZ::GetKerning(int previous, const QJGlyph2* glyph) {
  return glyph != nullptr ? glyph->FindPair(previous) : nullptr;
}

int CFontKZ::TextWidth(const uint32_t* str, float spacing) {
  if (str == nullptr) return 0;
  if (spacing == 0 && scaleX == 1) {
    // Whole advances stay whole: the sum is the answer while every partial
    // sum is a float that holds it exactly.
    constexpr int64_t kExact = int64_t(1) << 24;
    int64_t sum = 0;
    bool exact = true;
    for (const uint32_t* p = str; *p != 0 && exact; ++p) {
      const QJGlyph2* glyph = GetGlyph(int(*p), false);
      sum += glyph != nullptr ? glyph->shift : 0;
      exact = sum < kExact && sum > -kExact;
    }
    // Past the exact range the float loop starts again from the first character.
    if (exact) return int(sum);
  }
  float w = 0, v = 0;
  for (const uint32_t* p = str; *p != 0; ++p) {
    const QJGlyph2* glyph = GetGlyph(int(*p), false);
    // `v` is the width before the spacing, so none is counted after the last glyph: two advances
    // of 10 with spacing 2 give 22.
    v = w + (glyph != nullptr ? float(glyph->shift) * scaleX : 0.0f);
    w = text_codes::TruncFloat(text_codes::TruncFloat(v) + spacing);
  }
  return SaturatingTruncToInt32(v);
}

float CFontKZ::TextWidthN(const uint32_t* str, int n, float spacing) {
  if (str == nullptr || n < 1) return 0;
  float w = 0;
  for (int i = 0; i < n && str[i] != 0; ++i) {
    const QJGlyph2* glyph = GetGlyph(int(str[i]), false);
    w += glyph != nullptr ? float(glyph->shift) * scaleX : 0.0f;
    // Spacing depends on the string going on, not on `n`: one character of two, advance 10 and
    // spacing 2, measures 12, which is where the next one starts.
    if (str[i + 1] != 0) w += spacing;
  }
  return w;
}

int CFontKZ::TextHeight(const uint32_t*) const { return SaturatingTruncToInt32(double(lineHeight) * scaleY); }

int CFontKZ::TextureId() const {
  if (texturePageEntry != nullptr) return texturePageEntry->tp;
  return ownTexture;
}
