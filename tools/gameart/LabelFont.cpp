/*
 * Measures and draws lines of UTF-8 text, loading one glyph at a time from a FreeType face. Both
 * operations decode the text the same way, select the pixel size and add up the same whole-pixel
 * advances, so a measured width matches the pen's travel when drawing. They share the face and its
 * current size; before a face is open, measuring gives 0 and drawing does nothing.
 */
#include "tools/gameart/LabelFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace gameart {

namespace {

// Decodes UTF-8; malformed sequences give '?', one per byte.
std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80             ? 0
                      : (c & 0xE0) == 0xC0 ? 1
                      : (c & 0xF0) == 0xE0 ? 2
                      : (c & 0xF8) == 0xF0 ? 3
                                           : -1;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. For C3 A9 that is 3, and 3 << 6 | 0x29 gives 0xE9.
    uint32_t cp = extra <= 0 ? c : c & (0x3F >> extra);
    bool ok = extra >= 0 && i + size_t(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
      ok = (next & 0xC0) == 0x80;
      cp = cp << 6 | (next & 0x3F);
    }
    out.push_back(ok ? cp : '?');
    // After a malformed sequence only one byte is skipped, since the next may begin a valid
    // character.
    i += ok ? size_t(extra) + 1 : 1;
  }
  return out;
}

}  // namespace

struct LabelFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int size = 0;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  void SetSize(int px) {
    // Remembering the size spares rescaling the face for each text of equal size.
    if (px == size) return;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    size = px;
  }
};

LabelFont::LabelFont() : m_impl(std::make_unique<Impl>()) {}
LabelFont::~LabelFont() = default;

bool LabelFont::Open(const std::string& path, std::string& error) {
  if (FT_Init_FreeType(&m_impl->library) != 0) {
    error = "FreeType did not start";
    return false;
  }
  if (FT_New_Face(m_impl->library, path.c_str(), 0, &m_impl->face) != 0) {
    error = "cannot open the font " + path;
    return false;
  }
  return true;
}

int LabelFont::Measure(const std::string& text, int px) {
  if (!m_impl->face) return 0;
  m_impl->SetSize(px);
  long width = 0;
  for (uint32_t cp : CodePoints(text)) {
    if (FT_Load_Char(m_impl->face, cp, FT_LOAD_DEFAULT) != 0) continue;
    width += m_impl->face->glyph->advance.x >> 6;
  }
  return int(width);
}

void LabelFont::Draw(Canvas& canvas, int x, int y, const std::string& text, int px, uint32_t colour) {
  if (!m_impl->face) return;
  m_impl->SetSize(px);
  // The ascender belongs to the selected size, so SetSize has to run first.
  const int baseline = y + int(m_impl->face->size->metrics.ascender >> 6);
  int pen = x;
  for (uint32_t cp : CodePoints(text)) {
    if (FT_Load_Char(m_impl->face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = m_impl->face->glyph;
    const FT_Bitmap& bitmap = g->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* src = bitmap.buffer + row * unsigned(bitmap.pitch);
      for (unsigned col = 0; col < bitmap.width; ++col) {
        canvas.Blend(pen + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), colour, src[col]);
      }
    }
    pen += int(g->advance.x >> 6);
  }
}

}  // namespace gameart
