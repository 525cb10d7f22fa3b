/*
 * Opens a font file through one shared FreeType library and turns it into the font's glyph
 * records, kerning pairs and an empty glyph cache. FontFreeType_Init has to succeed first, since
 * CreateIt marks the font invalid without a library. CreateIt only measures characters; their
 * images are rendered later by the cache. The SDF spread is held by the library (mirrored in
 * g_Font_SDF_Spread), by the font and by its cache, and FontFreeType_UseSpreadOf must bring the
 * library into line before SDF images are rendered.
 */
#include "Files/Font/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/TextUtils.h"
#include "Files/Font/Font.h"
#include "Files/Font/TextCodes.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/LoadSave.h"

namespace {

using text_codes::Ceil64;
FT_Library s_library = nullptr;
constexpr FT_ULong kFirstAstral = 0x10000;  // glyph records hold 16-bit codes
constexpr int kDpi = 96;

// The whole file from the save area, else the bundle; empty when neither has it.
std::unique_ptr<uint8_t[]> ReadFontFile(const char* file, uint32_t& size) {
  int length = 0;
  char* bytes = LoadSave::SaveFileExists(file) ? LoadSave::ReadSaveFile(file, &length) : nullptr;
  if (bytes == nullptr && LoadSave::BundleFileExists(file)) bytes = LoadSave::ReadBundleFile(file, &length);
  if (bytes == nullptr) return nullptr;
  // At least one byte is allocated so that an empty file still yields a non-null pointer; null is
  // kept for a file that could not be read.
  auto copy = std::make_unique<uint8_t[]>(size_t(std::max(length, 1)));
  std::memcpy(copy.get(), bytes, size_t(length));
  QJ_MEM_FREE(bytes);
  size = uint32_t(length);
  return copy;
}

}  // namespace

void FontFreeType_Init() {
  if (s_library != nullptr) return;
  const FT_Error error = FT_Init_FreeType(&s_library);
  if (error != 0) {
    // A null handle lets a later call try again and makes CreateIt report an invalid library
    // handle.
    s_library = nullptr;
    dbg_csol->Output("Error while initialising FreeType %d\n", error);
    return;
  }
  FT_Int spread = 0;
  const FT_Error spreadError = FT_Property_Get(s_library, "bsdf", "spread", &spread);
  if (spreadError != 0)
    dbg_csol->Output("Couldn't get SDF spread value from FreeType %d\n", spreadError);
  else
    g_Font_SDF_Spread = spread;
}

FT_LibraryRec_* FontFreeType_Library() { return s_library; }

void FontFreeType_CloseFace(CFontKZ& font) {
  // The face is closed first because Release sets the pointer to null, which also makes a second
  // call skip the close.
  if (font.cache.face != nullptr) FT_Done_Face(font.cache.face);
  font.cache.Release();
}

int FontFreeType_CacheEdge(int cellWidth, int cellHeight, int glyphs, int start) {
  int64_t edge = start;
  // The floor of 1 avoids a division by zero. With 20x25 cells, 100 glyphs and a start of 2048,
  // the quotients 8388, 2097 and 524 exceed 400 and the edge halves each time, ending at 256,
  // where 131 cells' worth of area remains.
  const int64_t cell = std::max<int64_t>(int64_t(cellWidth) * cellHeight, 1);
  while (edge > 1 && edge * edge / cell > 4 * int64_t(glyphs)) edge /= 2;
  return int(edge);
}

void FontFreeType_UseSpreadOf(const CFontKZ& font) {
  if (s_library == nullptr || !font.IsUsingFreetype() || font.sdfSpread == g_Font_SDF_Spread) return;
  FT_Int spread = font.sdfSpread;
  // The mirror changes only on success, so after a refusal the values still differ and the next
  // call tries again.
  if (FT_Property_Set(s_library, "bsdf", "spread", &spread) == 0)
    g_Font_SDF_Spread = font.sdfSpread;
  else
    dbg_csol->Output("Could not set spread value of %d for SDF rendering of font %s\n", font.sdfSpread,
                     font.name != nullptr ? font.name : "unknown");
}

CFontKZ::CFontKZ(const char* file, float pointSize, bool isBold, bool isItalic, int firstChar, int lastChar)
    : sdfSpread(g_Font_SDF_Spread) {
  Clear();
  name = NewTextCopy(file != nullptr ? file : "");
  size = pointSize;
  bold = isBold;
  italic = isItalic;
  first = std::max(firstChar, 0);
  // The range limits only which characters get kerning pairs; CreateIt makes records for mapped
  // characters outside it too.
  last = std::min(lastChar, 255);
  charset = 0;
  antialias = g_FontAntialias ? 3 : 0;
  CreateIt();
}

void CFontKZ::CreateIt() {
  fileData = ReadFontFile(name, fileSize);
  if (fileData == nullptr) {
    dbg_csol->Output("FreeType :: unable to find font file %s\n", name);
    valid = false;
    return;
  }
  FT_Face face = nullptr;
  // FreeType reads from this buffer while the face is open instead of copying it, so fileData must
  // outlive the face.
  FT_Error error = s_library == nullptr
                       ? FT_Err_Invalid_Library_Handle
                       : FT_New_Memory_Face(s_library, fileData.get(), FT_Long(fileSize), 0, &face);
  if (error != 0) {
    dbg_csol->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, name);
    valid = false;
    return;
  }
  cache.face = face;  // closed by Clear from here on
  // The size is in 26.6 fixed point: 12 points become 768, which at 96 dpi is 16 pixels.
  error = FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), kDpi, kDpi);
  if (error != 0) {
    dbg_csol->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
    valid = false;
    return;
  }
  error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  if (error != 0) {
    dbg_csol->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error,
                     error);
    valid = false;
    return;
  }
  // Every mapped character in code order, with its glyph index.
  std::vector<std::pair<FT_ULong, FT_UInt>> mapped;
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
       code = FT_Get_Next_Char(face, code, &index))
    mapped.emplace_back(code, index);
  const FT_Pos ascenderA = face->size->metrics.ascender;

  // This record exists even when the font maps no space. If it does map one, there are two records
  // for 0x20, and the stable sort below keeps this one in front.
  QJGlyph2* space = NewRecord(0);
  space->ch = 0x20;
  if (FT_Load_Char(face, 0x20, FT_LOAD_DEFAULT) == 0) space->shift = int16_t(Ceil64(face->glyph->advance.x));
  glyphs.push_back(space);

  const bool kerning = FT_HAS_KERNING(face);
  std::vector<QJKerningPair> pairs;
  pairs.reserve(128);
  for (const auto& [code, glyphIndex] : mapped) {
    if (code >= kFirstAstral) continue;
    pairs.clear();
    if (kerning && FT_ULong(first) <= code && code <= FT_ULong(last)) {
      for (const auto& [left, leftIndex] : mapped) {
        if (left < FT_ULong(first) || left > FT_ULong(last)) continue;
        FT_Vector k{0, 0};
        // The glyph's pair applies when it follows `left`: left is the left glyph.
        if (FT_Get_Kerning(face, leftIndex, glyphIndex, FT_KERNING_DEFAULT, &k) == 0 && k.x != 0)
          pairs.push_back({int16_t(left), int16_t(Ceil64(k.x))});
      }
    }
    FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT);
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    QJGlyph2* glyph = NewRecord(int(pairs.size()));
    glyph->ch = uint16_t(code);
    glyph->w = int16_t(Ceil64(m.width));
    // Height runs from the ascender line down to the glyph's bottom, rounded up. With ascender
    // 1152, bearing 640 and height 640 it is 1215 / 64 = 18 pixels, though the glyph itself is
    // only 10 tall.
    glyph->h = int16_t((m.height + ascenderA + 63 - m.horiBearingY) / 64);
    glyph->shift = int16_t(Ceil64(face->glyph->advance.x));
    glyph->offset = int16_t(Ceil64(m.horiBearingX));
    glyph->x = glyph->y = -1;
    glyph->kerningCount = int16_t(pairs.size());
    std::sort(pairs.begin(), pairs.end(),
              [](const QJKerningPair& a, const QJKerningPair& b) { return a.previous < b.previous; });
    if (!pairs.empty()) std::memcpy(glyph->Pairs(), pairs.data(), pairs.size() * 4);
    glyphs.push_back(glyph);
  }
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const QJGlyph2* a, const QJGlyph2* b) { return a->ch < b->ch; });
  lineHeight = Ceil64(face->size->metrics.height);

  // The extra 4 pixels match the cache's default margin of 2 on both sides of a cell.
  const int cw = Ceil64(face->size->metrics.max_advance) + 4, ch = lineHeight + 4;
  const int n = int(mapped.size()) + 1;
  const int edge = FontFreeType_CacheEdge(cw, ch, n, g_nFontTextureSize);
  cache.Init(edge, edge, face, n, sdfSpread);
  glyphSlots.assign(glyphs.size(), nullptr);
  ownTexture = cache.textureId;
  glyphBorder = 0;
}

void CFontKZ::EnableSDFRendering(bool on) {
  if (!IsUsingFreetype()) return;
  sdfEnabled = on;
  if (cache.sdf == on) return;
  cache.sdf = on;
  // Cached images are of the other kind now, so they are all dropped and rendered again on demand.
  cache.BuildGlyphSlotList();
}

void CFontKZ::SetSDFSpread(int spread) {
  if (!IsUsingFreetype()) return;
  sdfSpread = spread;
  if (cache.spread == spread) return;
  cache.spread = spread;
  // Plain images do not depend on the spread, so only an SDF cache has to be rebuilt.
  if (cache.sdf) cache.BuildGlyphSlotList();
}
