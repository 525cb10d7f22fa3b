// Build-time generator of the ROM disk: the fifteen particle shapes are drawn
// procedurally and the performance overlay's font is rendered from a TrueType
// font with FreeType. Writes a C++ source defining g_RomDisk and the font's
// glyph table g_GeneralFontTable.
//
//   romdisk_generator <font.ttf> <output.cpp>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kShapeSize = 64;
constexpr int kFontWidth = 256, kFontHeight = 128;
constexpr int kCellSize = 16;  // 16 x 8 cells, character code = cell index
constexpr int kDataStart = 256, kAlignment = 128;

struct RGBAImage {
  int width, height;
  Bytes pixels;
};

// White pixels whose alpha comes from a coverage function over [-1, 1]^2,
// sampled 4 x 4 per pixel for smooth edges.
RGBAImage Shape(const std::function<double(double, double)>& coverage) {
  RGBAImage image{kShapeSize, kShapeSize, Bytes(kShapeSize * kShapeSize * 4)};
  for (int y = 0; y < kShapeSize; ++y) {
    for (int x = 0; x < kShapeSize; ++x) {
      double sum = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          double u = ((x + (sx + 0.5) / 4) / kShapeSize) * 2 - 1;
          double v = ((y + (sy + 0.5) / 4) / kShapeSize) * 2 - 1;
          sum += std::clamp(coverage(u, v), 0.0, 1.0);
        }
      unsigned char* p = &image.pixels[(y * kShapeSize + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = (unsigned char)std::lround(sum / 16 * 255);
    }
  }
  return image;
}

double Radius(double u, double v) { return std::sqrt(u * u + v * v); }
double Angle(double u, double v) { return std::atan2(v, u); }
double Step(bool inside) { return inside ? 1.0 : 0.0; }

// A repeatable value noise for the cloud and smoke shapes.
double Noise(double u, double v) {
  auto hash = [](int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h & 0xFFFF) / 65535.0;
  };
  double x = (u + 1) * 4, y = (v + 1) * 4;
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  double fx = x - ix, fy = y - iy;
  double a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
  double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

std::vector<RGBAImage> ParticleShapes() {
  const double pi = 3.14159265358979323846;
  return {
      Shape([](double u, double v) { return Step(std::fabs(u) < 0.07 && std::fabs(v) < 0.07); }),  // dot
      Shape([](double u, double v) { return Step(Radius(u, v) < 0.9); }),                          // disc
      Shape([](double u, double v) { return Step(std::fabs(u) < 0.8 && std::fabs(v) < 0.8); }),    // square
      Shape([](double u, double v) { return Step(std::fabs(v) < 0.08 && std::fabs(u) < 0.95); }),  // line
      Shape([pi](double u, double v) {  // five-pointed star
        double a = std::fmod(Angle(u, v) + pi / 2 + 4 * pi, 2 * pi / 5) - pi / 5;
        return Step(Radius(u, v) < 0.35 + 0.55 * (1 - std::fabs(a) / (pi / 5)));
      }),
      Shape([](double u, double v) { return 1 - Radius(u, v); }),                             // soft disc
      Shape([](double u, double v) { return Step(std::fabs(Radius(u, v) - 0.75) < 0.12); }),  // ring
      Shape([](double u, double v) {                                                          // sphere
        double r = Radius(u, v);
        return r < 0.95 ? std::sqrt(1 - r * r) : 0;
      }),
      Shape([](double u, double v) {  // flare: glow with a cross
        double r = Radius(u, v);
        return std::exp(-r * r * 12) + std::exp(-std::fabs(u) * 30) * (1 - std::fabs(v)) +
               std::exp(-std::fabs(v) * 30) * (1 - std::fabs(u));
      }),
      Shape([](double u, double v) {  // spark: thin four-pointed star
        return std::max(0.0, 1 - std::fabs(u) * 12 - std::fabs(v)) +
               std::max(0.0, 1 - std::fabs(v) * 12 - std::fabs(u));
      }),
      Shape([](double u, double v) {  // burst: uneven rays
        double rays = 0.5 + 0.5 * std::cos(Angle(u, v) * 11) * std::cos(Angle(u, v) * 3);
        return Step(Radius(u, v) < 0.3 + 0.65 * rays);
      }),
      Shape([](double u, double v) {  // cloud: overlapping soft lumps
        double a = 1 - Radius(u + 0.35, v + 0.1) / 0.55, b = 1 - Radius(u - 0.3, v + 0.15) / 0.6,
               c = 1 - Radius(u, v - 0.25) / 0.6;
        return std::max({a, b, c}) * 1.8;
      }),
      Shape([](double u, double v) { return (1 - Radius(u, v)) * (0.6 + 1.2 * Noise(u, v)); }),  // smoke
      Shape([pi](double u, double v) {  // snowflake: six arms
        double a = std::fmod(Angle(u, v) + 4 * pi, pi / 3);
        double off = std::fabs(std::sin(a - (a > pi / 6 ? pi / 3 : 0))) * Radius(u, v);
        return Step(Radius(u, v) < 0.9 && off < 0.07);
      }),
      Shape([](double u, double v) {  // glow (stored as PNG)
        double r = Radius(u, v);
        return std::exp(-r * r * 4) * (r < 1 ? 1 : 0);
      }),
  };
}

// The engine's raw texture format: "RAW ", width, height, kind 0, then RGBA.
Bytes Raw(const RGBAImage& image) {
  Bytes out = {'R', 'A', 'W', ' '};
  for (uint32_t word : {uint32_t(image.width), uint32_t(image.height), 0u})
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(word >> (8 * i)));
  out.insert(out.end(), image.pixels.begin(), image.pixels.end());
  return out;
}

void AppendPNG(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

bool EncodePNG(const RGBAImage& image, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPNG, nullptr);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.pixels[size_t(y) * image.width * 4]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The overlay font's characters: codes 32-126 as themselves, 127-136 a few
// symbols the overlay's texts may use.
constexpr int kFirstGlyph = 32, kGlyphCount = 105;
constexpr uint32_t kExtraGlyphs[] = {0x25A0, 0x2190, 0x2191, 0x2192, 0x2193,
                                     0x2022, 0x00B0, 0x00B1, 0x00D7, 0x2026};
constexpr int kGlyphHeight = 15;

// Code 32-126 in cell (c % 16, c / 16); codes 127-136 take the cells of the
// unused control codes 0-9.
int CellOf(int code) { return code < 127 ? code : code - 127; }

uint32_t CodePointOf(int code) { return code < 127 ? uint32_t(code) : kExtraGlyphs[code - 127]; }

// White with coverage as alpha. `table` receives u, v, width, height per
// code 32-136: the pen starts one pixel into the cell, every glyph advances
// the font's fixed pitch.
bool RenderFont(const char* fontPath, RGBAImage* atlas, Bytes* table) {
  *atlas = RGBAImage{kFontWidth, kFontHeight, Bytes(kFontWidth * kFontHeight * 4, 0)};
  for (size_t i = 0; i < atlas->pixels.size(); i += 4)
    atlas->pixels[i] = atlas->pixels[i + 1] = atlas->pixels[i + 2] = 255;
  FT_Library library;
  if (FT_Init_FreeType(&library)) return false;
  FT_Face face;
  if (FT_New_Face(library, fontPath, 0, &face)) {
    FT_Done_FreeType(library);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, 13);
  const int baseline = 12;
  int pitch = 0;
  if (!FT_Load_Char(face, '@', FT_LOAD_DEFAULT)) pitch = int(face->glyph->advance.x >> 6);
  if (pitch <= 0 || pitch >= kCellSize) pitch = 8;
  table->assign(size_t(kGlyphCount) * 4, 0);
  for (int code = kFirstGlyph; code < kFirstGlyph + kGlyphCount; ++code) {
    const int cell = CellOf(code);
    const int cellX = (cell % 16) * kCellSize, cellY = (cell / 16) * kCellSize;
    unsigned char* entry = &(*table)[size_t(code - kFirstGlyph) * 4];
    entry[0] = (unsigned char)(cellX + 1);
    entry[1] = (unsigned char)cellY;
    entry[2] = (unsigned char)pitch;
    entry[3] = (unsigned char)kGlyphHeight;
    if (code == ' ' || FT_Load_Char(face, CodePointOf(code), FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    int left = cellX + 1 + face->glyph->bitmap_left, top = cellY + baseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned col = 0; col < bitmap.width; ++col) {
        int x = left + int(col), y = top + int(row);
        if (x < cellX || x >= cellX + kCellSize || y < cellY || y >= cellY + kCellSize) continue;
        atlas->pixels[(size_t(y) * kFontWidth + x) * 4 + 3] = bitmap.buffer[row * bitmap.pitch + col];
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

Bytes BuildDisk(const std::vector<Bytes>& entries) {
  Bytes disk(kDataStart, 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) disk[at + i] = (unsigned char)(v >> (8 * i));
  };
  put(0, uint32_t(entries.size()));
  for (size_t n = 0; n < entries.size(); ++n) {
    size_t offset = (disk.size() + kAlignment - 1) / kAlignment * kAlignment;
    disk.resize(offset, 0);
    put(4 + n * 8, uint32_t(entries[n].size()));
    put(8 + n * 8, uint32_t(offset));
    disk.insert(disk.end(), entries[n].begin(), entries[n].end());
  }
  return disk;
}

bool WriteSource(const Bytes& disk, const Bytes& table, const char* path, const char* fontPath) {
  FILE* out = std::fopen(path, "w");
  if (!out) return false;
  std::fprintf(out, "// Generated at build time from %s and procedural shapes. Do not edit.\n", fontPath);
  std::fprintf(out, "alignas(16) unsigned char g_RomDisk[%zu] = {\n", disk.size());
  for (size_t i = 0; i < disk.size(); ++i) std::fprintf(out, "%u,%s", disk[i], i % 32 == 31 ? "\n" : "");
  std::fprintf(out, "};\n");
  std::fprintf(out, "extern const unsigned char g_GeneralFontTable[%zu];\n", table.size());
  std::fprintf(out, "const unsigned char g_GeneralFontTable[%zu] = {\n", table.size());
  for (size_t i = 0; i < table.size(); ++i) std::fprintf(out, "%u,%s", table[i], i % 16 == 15 ? "\n" : "");
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <output.cpp>\n", argv[0]);
    return 2;
  }
  RGBAImage font;
  Bytes table;
  if (!RenderFont(argv[1], &font, &table)) {
    std::fprintf(stderr, "romdisk_generator: cannot render font %s\n", argv[1]);
    return 1;
  }
  std::vector<RGBAImage> shapes = ParticleShapes();
  RGBAImage unused = Shape([](double, double) { return 1.0; });
  std::vector<Bytes> entries;
  entries.push_back(Raw(unused));
  for (int i = 0; i < 14; ++i) entries.push_back(Raw(shapes[i]));
  entries.push_back(Raw(font));
  Bytes png;
  if (!EncodePNG(shapes[14], &png)) {
    std::fprintf(stderr, "romdisk_generator: PNG encoding failed\n");
    return 1;
  }
  entries.push_back(png);
  if (!WriteSource(BuildDisk(entries), table, argv[2], argv[1])) {
    std::fprintf(stderr, "romdisk_generator: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
