/*
 * Turns ranges of code points into one packed image of glyphs with FreeType. Each glyph is first
 * rendered into its own coverage buffer, then all are given places, and only then is the image
 * created and filled, because its height is not known before the last glyph is placed. The results
 * come out through the atlas argument and are complete only when the function returns true.
 */
#include "tools/gameart/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <set>

namespace gameart {

namespace {

constexpr int kGap = 1;

struct Rendered {
  AtlasGlyph glyph;
  std::vector<uint8_t> coverage;  // w * h
};

// Owns the library and face for one rendering.
struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face belongs to the library, so it goes first. The null checks cover an early return from
  // a start that failed halfway.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

bool RenderGlyphAtlas(const std::string& facePath, int px, const std::vector<std::pair<int, int>>& ranges,
                      int width, GlyphAtlas& atlas, std::string& error) {
  Face f;
  if (FT_Init_FreeType(&f.library) != 0) {
    error = "FreeType did not start";
    return false;
  }
  if (FT_New_Face(f.library, facePath.c_str(), 0, &f.face) != 0) {
    error = "cannot open the font face";
    return false;
  }
  if (px <= 0 || FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(px)) != 0) {
    error = "the face has no size " + std::to_string(px);
    return false;
  }
  atlas = GlyphAtlas{};
  // FreeType keeps these in 1/64 pixel, hence the shift by 6; they depend on the size set just
  // above.
  atlas.ascender = int(f.face->size->metrics.ascender >> 6);
  atlas.lineHeight = int(f.face->size->metrics.height >> 6);
  std::set<int> codePoints;
  for (const auto& [first, last] : ranges)
    for (int c = first; c <= last; ++c) codePoints.insert(c);

  std::vector<Rendered> rendered;
  for (int c : codePoints) {
    Rendered r;
    r.glyph.codePoint = c;
    const FT_UInt index = FT_Get_Char_Index(f.face, FT_ULong(c));
    // The next load reuses the slot, so the coverage is copied out here. A glyph that fails to
    // load stays listed with zero size and advance.
    if (FT_Load_Glyph(f.face, index, FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = f.face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      r.glyph.shift = int(slot->advance.x >> 6);
      r.glyph.offset = slot->bitmap_left;
      r.glyph.yoffset = atlas.ascender - slot->bitmap_top;
      r.glyph.w = int(bitmap.width);
      r.glyph.h = int(bitmap.rows);
      r.coverage.resize(size_t(r.glyph.w) * size_t(r.glyph.h));
      for (int y = 0; y < r.glyph.h; ++y)
        std::copy_n(bitmap.buffer + ptrdiff_t(y) * bitmap.pitch, r.glyph.w,
                    r.coverage.begin() + ptrdiff_t(y) * r.glyph.w);
    }
    rendered.push_back(std::move(r));
  }

  // Shelves in code point order: glyphs of one font are close in height.
  int x = kGap, y = kGap, shelf = 0;
  for (Rendered& r : rendered) {
    // At width 64, glyphs 20 wide land at x 1, 22 and 43. The third just fits, as 43 + 20 + 1 is
    // 64, and a fourth starts a new shelf.
    if (x + r.glyph.w + kGap > width) {
      x = kGap;
      y += shelf + kGap;
      shelf = 0;
    }
    r.glyph.x = x;
    r.glyph.y = y;
    x += r.glyph.w + kGap;
    shelf = std::max(shelf, r.glyph.h);
  }
  // Checked before the image is allocated; on failure the atlas holds its line measures but no
  // glyphs.
  if (y + shelf + kGap > kMaxAtlasHeight) {
    error = "the glyphs need an atlas taller than " + std::to_string(kMaxAtlasHeight) + " pixels";
    return false;
  }
  atlas.image = Canvas(width, y + shelf + kGap);
  for (const Rendered& r : rendered) {
    for (int gy = 0; gy < r.glyph.h; ++gy) {
      uint8_t* row = atlas.image.Row(r.glyph.y + gy) + size_t(r.glyph.x) * 4;
      for (int gx = 0; gx < r.glyph.w; ++gx) {
        row[gx * 4 + 0] = row[gx * 4 + 1] = row[gx * 4 + 2] = 255;
        row[gx * 4 + 3] = r.coverage[size_t(gy) * size_t(r.glyph.w) + size_t(gx)];
      }
    }
    atlas.glyphs.push_back(r.glyph);
  }
  return true;
}

}  // namespace gameart
