#include "Files/Graphics/Bitmap32.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/ImageWriters.h"

namespace {

constexpr uint32_t kRGBMask = 0x00FFFFFFu;

uint32_t PackRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }
uint32_t AlphaOf(uint32_t pixel) { return pixel >> 24; }
uint32_t Channel(uint32_t pixel, int index) { return (pixel >> (8 * index)) & 0xFFu; }

// One pixel of a row in the platform bitmap's format; bytes past the row's
// stride (1- and 4-bit rows are not rounded up) read as zero.
uint32_t ReadBitmapPixel(const uint8_t* row, int stride, TPixelFormat format, int x) {
  auto byteAt = [&](int64_t at) -> uint32_t { return at < stride ? row[at] : 0u; };
  auto grey = [](uint32_t level) { return PackRGBA(level, level, level, 255); };
  switch (format) {
    case pf1bit:
      return grey(((byteAt(x / 8) >> (7 - x % 8)) & 1u) ? 255 : 0);
    case pf4bit:
      return grey(((x % 2 == 0) ? byteAt(x / 2) >> 4 : byteAt(x / 2) & 0xFu) * 17);
    case pf8bit:
      return grey(byteAt(x));
    case pf15bit: {
      const uint32_t v = byteAt(2 * int64_t(x)) | byteAt(2 * int64_t(x) + 1) << 8;
      return PackRGBA((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31, 255);
    }
    case pf16bit: {
      const uint32_t v = byteAt(2 * int64_t(x)) | byteAt(2 * int64_t(x) + 1) << 8;
      return PackRGBA((v >> 11 & 31) * 255 / 31, (v >> 5 & 63) * 255 / 63, (v & 31) * 255 / 31, 255);
    }
    case pf24bit: {
      const int64_t at = 3 * int64_t(x);
      return PackRGBA(byteAt(at), byteAt(at + 1), byteAt(at + 2), 255);
    }
    default: {
      // The converting path makes every pixel opaque; the copying path keeps alpha.
      const int64_t at = 4 * int64_t(x);
      return PackRGBA(byteAt(at), byteAt(at + 1), byteAt(at + 2), 255);
    }
  }
}

// An engine colour (red in the low byte) as a pixel word: red and blue
// exchange places, alpha 255.
uint32_t OpaqueWord(uint32_t colour) {
  return (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu) | 0xFF000000u;
}

// How far towards the second colour a gradient pixel lies; negative for a
// kind without a rule (the ring kind is drawn separately).
double GradientPosition(int kind, int x, int y, int w, int h) {
  const double m = std::min(w, h) / 2.0;
  switch (kind) {
    case 0:
      return double(x) / w;
    case 1:
      return double(y) / h;
    case 2:
      return std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)) / m;
    case 4:
      return std::min(x, w - 1 - x) / (w / 2.0);
    case 5:
      return std::min(y, h - 1 - y) / (h / 2.0);
    default:
      return -1.0;
  }
}

}  // namespace

uint32_t Graphics_Bitmap32::Color_Merge(uint32_t a, uint32_t b, double t) {
  uint32_t merged = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double from = double(a >> shift & 0xFFu), to = double(b >> shift & 0xFFu);
    merged |= uint32_t(std::nearbyint(from * (1.0 - t) + to * t)) << shift;
  }
  return merged;
}

bool CBitmap32::Allocate(int w, int h) {
  m_Pixels.clear();
  m_Width = m_Height = 0;
  if (w <= 0 || h <= 0 || int64_t(w) * h * 4 > INT_MAX) return false;
  m_Width = w;
  m_Height = h;
  m_Pixels.assign(size_t(w) * size_t(h), 0);
  return true;
}

void CBitmap32::ConvertFrom(IBitmap* bitmap) {
  if (bitmap == nullptr || !Allocate(bitmap->GetWidth(), bitmap->GetHeight())) return;
  int stride = 0;
  const auto* pixels = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  const TPixelFormat format = bitmap->GetPixelFormat();
  if (pixels != nullptr) {
    for (int y = 0; y < m_Height; ++y) {
      const uint8_t* row = pixels + int64_t(y) * stride;
      uint32_t* out = &m_Pixels[size_t(y) * size_t(m_Width)];
      for (int x = 0; x < m_Width; ++x) out[x] = ReadBitmapPixel(row, stride, format, x);
    }
  }
  bitmap->UnlockBits();
}

void CBitmap32::CopyRowsFrom(IBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->GetPixelFormat() != pf32bit) {
    ConvertFrom(bitmap);
    return;
  }
  if (!Allocate(bitmap->GetWidth(), bitmap->GetHeight())) return;
  int stride = 0;
  const auto* pixels = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  const size_t rowBytes = size_t(m_Width) * 4;
  if (pixels != nullptr && size_t(stride) >= rowBytes) {
    for (int y = 0; y < m_Height; ++y)
      std::memcpy(&m_Pixels[size_t(y) * size_t(m_Width)], pixels + int64_t(y) * stride, rowBytes);
  }
  bitmap->UnlockBits();
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeback, bool smooth) {
  ConvertFrom(bitmap);
  ApplyOptions(removeback, smooth);
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeback, bool smooth, int /*frame*/) {
  CopyRowsFrom(bitmap);
  ApplyOptions(removeback, smooth);
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeback, bool smooth, bool rawcopy) {
  if (rawcopy)
    CopyRowsFrom(bitmap);
  else
    ConvertFrom(bitmap);
  ApplyOptions(removeback, smooth);
}

CBitmap32::CBitmap32(const CBitmap32* other) {
  if (other == nullptr) return;
  m_Width = other->m_Width;
  m_Height = other->m_Height;
  m_Pixels = other->m_Pixels;
}

CBitmap32::CBitmap32(const CBitmap32* other, int x, int y, int w, int h) {
  if (other == nullptr || x < 0 || y < 0 || w <= 0 || h <= 0 || int64_t(x) + w > other->m_Width ||
      int64_t(y) + h > other->m_Height || !Allocate(w, h))
    return;
  for (int row = 0; row < h; ++row) {
    const uint32_t* from = &other->m_Pixels[size_t(y + row) * size_t(other->m_Width) + size_t(x)];
    std::copy(from, from + w, &m_Pixels[size_t(row) * size_t(w)]);
  }
}

CBitmap32::CBitmap32(int w, int h, uint32_t colour) {
  if (!Allocate(std::max(w, 1), std::max(h, 1))) return;
  std::fill(m_Pixels.begin(), m_Pixels.end(), OpaqueWord(colour));
}

CBitmap32::CBitmap32(int w, int h, uint32_t colour1, uint32_t colour2, int kind) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (!Allocate(w, h)) return;
  auto at = [&](int x, int y) -> uint32_t& { return m_Pixels[size_t(y) * size_t(w) + size_t(x)]; };
  if (kind < 0 || kind > 5) {
    std::fill(m_Pixels.begin(), m_Pixels.end(), 0xFF000000u);  // a blank 24-bit image
    return;
  }
  if (kind != 3) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        at(x, y) =
            OpaqueWord(Graphics_Bitmap32::Color_Merge(colour1, colour2, GradientPosition(kind, x, y, w, h)));
    return;
  }
  // Rings: each ellipse inside the last is painted over it, one pixel in.
  std::fill(m_Pixels.begin(), m_Pixels.end(), OpaqueWord(colour1 & kRGBMask));
  const double m = std::min(w, h) / 2.0;
  for (int i = 0; i < m; ++i) {
    const uint32_t word = OpaqueWord(Graphics_Bitmap32::Color_Merge(colour1, colour2, i / m));
    const double rx = (w - 2.0 * i) / 2.0, ry = (h - 2.0 * i) / 2.0;
    for (int y = i; y < h - i; ++y) {
      for (int x = i; x < w - i; ++x) {
        const double dx = (x - w / 2.0) / rx, dy = (y - h / 2.0) / ry;
        if (dx * dx + dy * dy <= 1.0) at(x, y) = word;
      }
    }
  }
}

uint8_t* CBitmap32::GetData(int* byteCount) {
  if (byteCount) *byteCount = int(m_Pixels.size() * 4);
  return m_Pixels.empty() ? nullptr : reinterpret_cast<uint8_t*>(m_Pixels.data());
}

void CBitmap32::ApplyOptions(bool removeback, bool smooth) {
  if (m_Pixels.empty()) return;
  if (!removeback) return;  // smoothing works on the edges removal leaves
  RemoveBackground();
  if (smooth) SmoothEdges();
}

void CBitmap32::RemoveBackground() {
  if (m_Pixels.empty()) return;
  const uint32_t key = Pixel(0, m_Height - 1) & kRGBMask;
  for (uint32_t& pixel : m_Pixels)
    if ((pixel & kRGBMask) == key) pixel = key;
  ImproveBoundary();
}

void CBitmap32::ImproveBoundary() {
  if (m_Pixels.empty()) return;
  // Only transparent pixels change and they stay transparent, so the
  // neighbours' alphas read in place are the ones before the pass.
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      uint32_t& pixel = m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)];
      if (pixel > kRGBMask) continue;
      const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& at : neighbours) {
        if (at[0] < 0 || at[0] >= m_Width || at[1] < 0 || at[1] >= m_Height) continue;
        const uint32_t neighbour = Pixel(at[0], at[1]);
        if (AlphaOf(neighbour) == 0) continue;
        pixel = neighbour & kRGBMask;
        break;
      }
    }
  }
}

void CBitmap32::SmoothEdges() {
  if (m_Pixels.empty()) return;
  constexpr uint32_t kStep = 0x20000000u;  // 32 in the alpha byte
  // In place: a neighbour brought down to alpha 0 counts as transparent
  // when its own turn comes.
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      if (Pixel(x, y) > kRGBMask) continue;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_Height - 1); ++ny) {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_Width - 1); ++nx) {
          uint32_t& neighbour = m_Pixels[size_t(ny) * size_t(m_Width) + size_t(nx)];
          if (neighbour >= kStep) neighbour -= kStep;
        }
      }
    }
  }
}

void CBitmap32::SetAlpha(int alpha) {
  const uint32_t top = uint32_t(alpha & 0xFF) << 24;
  for (uint32_t& pixel : m_Pixels) pixel = (pixel & kRGBMask) | top;
}

void CBitmap32::Assign(const CBitmap32* source) {
  if (source == nullptr || source == this) return;
  m_Width = source->m_Width;
  m_Height = source->m_Height;
  m_Pixels = source->m_Pixels;
}

void CBitmap32::BoundingBox(tagQJRECT* box) const {
  if (box == nullptr) return;
  *box = tagQJRECT{0, 0, 0, 0};
  if (m_Pixels.empty()) return;
  int left = m_Width - 1, top = m_Height - 1, right = 0, bottom = 0;
  bool found = false;
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      if (AlphaOf(Pixel(x, y)) == 0) continue;
      found = true;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (!found) return;
  *box = tagQJRECT{float(left), float(top), float(right), float(bottom)};
}

void CBitmap32::SetAlphaFromBitmap(const CBitmap32* other) {
  if (other == nullptr) return;
  const int w = std::min(m_Width, other->m_Width);
  const int h = std::min(m_Height, other->m_Height);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t source = other->Pixel(x, y);
      const uint32_t brightness = (Channel(source, 0) + Channel(source, 1) + Channel(source, 2)) / 3;
      uint32_t& pixel = m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)];
      pixel = (pixel & kRGBMask) | std::min(AlphaOf(pixel), brightness) << 24;
    }
  }
}

void CBitmap32::Stretch(int w, int h) {
  if (m_Pixels.empty() || (w == m_Width && h == m_Height)) return;
  if (w <= 0 || h <= 0 || int64_t(w) * h * 4 > INT_MAX) return;
  const std::vector<uint32_t> source = std::move(m_Pixels);
  const int oldWidth = m_Width, oldHeight = m_Height;
  Allocate(w, h);
  // The source column of every target column, worked out once for all rows.
  std::vector<int> columns(size_t(w), 0);
  for (int x = 0; x < w; ++x) columns[size_t(x)] = int(int64_t(oldWidth) * x / w);
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = &source[size_t(int64_t(oldHeight) * y / h) * size_t(oldWidth)];
    uint32_t* to = &m_Pixels[size_t(y) * size_t(w)];
    for (int x = 0; x < w; ++x) to[x] = from[columns[size_t(x)]];
  }
}

IBitmap* CBitmap32::CreateBitmap32() const {
  TBitmap* bitmap = IBitmap::Create();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetWidth(m_Width);
  bitmap->SetHeight(m_Height);
  void* pixels = bitmap->LockBits(0, nullptr, nullptr);
  if (pixels != nullptr && !m_Pixels.empty()) std::memcpy(pixels, m_Pixels.data(), m_Pixels.size() * 4);
  bitmap->UnlockBits();
  return bitmap;
}

bool CBitmap32::SaveToFile(const char* path) const {
  std::vector<uint8_t> bytes;
  if (path == nullptr) return false;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    dbg_csol->Output("[write_png_file] File %s could not be opened for writing\n", path);
    return false;
  }
  // The encoder reports its own failing stage with a "[write_png_file]" line.
  const bool encoded = !m_Pixels.empty() && PNG_Encode32(bytes, m_Pixels.data(), m_Width, m_Height);
  const bool written = encoded && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}
