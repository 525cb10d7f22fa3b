// Build-time generator of the built-in default font: characters 32 to 127 of
// a monospaced TrueType face rendered with FreeType into a 256 x 128 atlas
// (16 cells a row), every advance 9 pixels and every cell 21 pixels tall, and
// written as a C++ source holding the font record and the atlas as PNG.
//
//   builtin_font_generator <font.ttf> <output.cpp>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kAtlasWidth = 256, kAtlasHeight = 128;
constexpr int kCellWidth = 16, kCellHeight = 21, kColumns = 16;
constexpr int kFirst = 32, kCount = 96;
constexpr int kAdvance = 9, kImageWidth = 11, kBaseline = 15;
constexpr int kPixelSize = 15;  // the face's advance is 0.6 em: 9 pixels here

struct Glyph {
  int ch, x, y;
};

void AppendPNG(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

bool EncodePNG(const Bytes& pixels, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPNG, nullptr);
  png_set_IHDR(png, info, kAtlasWidth, kAtlasHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kAtlasHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(&pixels[size_t(y) * kAtlasWidth * 4]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool Render(const char* fontPath, Bytes* pixels, std::vector<Glyph>* glyphs) {
  pixels->assign(size_t(kAtlasWidth) * kAtlasHeight * 4, 0);
  for (size_t i = 0; i < pixels->size(); i += 4) (*pixels)[i] = (*pixels)[i + 1] = (*pixels)[i + 2] = 255;
  FT_Library library;
  if (FT_Init_FreeType(&library)) return false;
  FT_Face face;
  if (FT_New_Face(library, fontPath, 0, &face)) {
    FT_Done_FreeType(library);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, kPixelSize);
  for (int i = 0; i < kCount; ++i) {
    const int c = kFirst + i;
    // One pixel of frame on the left: drawing samples the pixel before the image.
    const int x = (i % kColumns) * kCellWidth + 1, y = (i / kColumns) * kCellHeight;
    glyphs->push_back({c, x, y});
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int left = x + face->glyph->bitmap_left, top = y + kBaseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int px = left + int(col), py = top + int(row);
        if (px < x || px >= x + kImageWidth || py < y || py >= y + kCellHeight) continue;
        (*pixels)[(size_t(py) * kAtlasWidth + size_t(px)) * 4 + 3] =
            bitmap.buffer[row * unsigned(bitmap.pitch) + col];
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

bool WriteSource(const Bytes& png, const std::vector<Glyph>& glyphs, const char* path, const char* fontPath) {
  FILE* out = std::fopen(path, "w");
  if (!out) return false;
  std::fprintf(out, "// Generated at build time from %s. Do not edit.\n", fontPath);
  std::fprintf(out, "#include \"Files/Font/BuiltinFont.h\"\n#include \"Files/Font/Font.h\"\n\nnamespace {\n");
  std::fprintf(out, "const unsigned char kAtlas[%zu] = {\n", png.size());
  for (size_t i = 0; i < png.size(); ++i) std::fprintf(out, "%u,%s", png[i], i % 32 == 31 ? "\n" : "");
  std::fprintf(out, "};\nconst QJEmbeddedGlyph kGlyphs[%d] = {\n", kCount);
  for (const Glyph& g : glyphs)
    std::fprintf(out, "{%d, %d, %d, %d, %d, %d, 0, 0, nullptr},\n", g.ch, g.x, g.y, kImageWidth, kCellHeight,
                 kAdvance);
  std::fprintf(out, "};\n");
  // Resource "builtin", face "Roboto Mono", size 11, bold; charset 1, antialias 2.
  std::fprintf(
      out,
      "const QJEmbeddedFont kFont = {\"builtin\", \"Roboto Mono\", 11, 1, 0, 0x03010020u, 127, 1.0f, 1.0f, "
      "%d, kGlyphs, 0, %zu, kAtlas};\n}  // namespace\n\n",
      kCount, png.size());
  std::fprintf(out, "const QJEmbeddedFont* Font_BuiltinRecord() { return &kFont; }\n");
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <output.cpp>\n", argv[0]);
    return 2;
  }
  Bytes pixels, png;
  std::vector<Glyph> glyphs;
  if (!Render(argv[1], &pixels, &glyphs)) {
    std::fprintf(stderr, "builtin_font_generator: cannot render font %s\n", argv[1]);
    return 1;
  }
  if (!EncodePNG(pixels, &png) || !WriteSource(png, glyphs, argv[2], argv[1])) {
    std::fprintf(stderr, "builtin_font_generator: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
