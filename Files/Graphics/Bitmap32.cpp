#include "Files/Graphics/Bitmap32.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Graphics/Bitmap.h"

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
      const int64_t at = 4 * int64_t(x);
      return PackRGBA(byteAt(at), byteAt(at + 1), byteAt(at + 2), byteAt(at + 3));
    }
  }
}

}  // namespace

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
  const uint32_t swapped = (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
  std::fill(m_Pixels.begin(), m_Pixels.end(), swapped | 0xFF000000u);
}

uint8_t* CBitmap32::GetData(int* byteCount) {
  if (byteCount) *byteCount = int(m_Pixels.size() * 4);
  return m_Pixels.empty() ? nullptr : reinterpret_cast<uint8_t*>(m_Pixels.data());
}

void CBitmap32::ApplyOptions(bool removeback, bool smooth) {
  if (m_Pixels.empty()) return;
  if (removeback) RemoveBackground();
  if (smooth) SmoothEdges();
}

void CBitmap32::RemoveBackground() {
  const uint32_t key = Pixel(0, m_Height - 1) & kRGBMask;
  std::vector<bool> removed(m_Pixels.size());
  for (size_t i = 0; i < m_Pixels.size(); ++i) {
    if ((m_Pixels[i] & kRGBMask) != key) continue;
    m_Pixels[i] = key;
    removed[i] = true;
  }
  // A removed pixel beside the image takes the mean colour of its visible
  // neighbours (alpha stays 0), so linear filtering at the image's edge does
  // not blend in the background colour.
  const std::vector<uint32_t> before = m_Pixels;
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      const size_t at = size_t(y) * size_t(m_Width) + size_t(x);
      if (!removed[at]) continue;
      uint32_t sum[3] = {0, 0, 0};
      uint32_t count = 0;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_Height - 1); ++ny) {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_Width - 1); ++nx) {
          const uint32_t neighbour = before[size_t(ny) * size_t(m_Width) + size_t(nx)];
          if (AlphaOf(neighbour) == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += Channel(neighbour, c);
          ++count;
        }
      }
      if (count > 0) m_Pixels[at] = PackRGBA(sum[0] / count, sum[1] / count, sum[2] / count, 0);
    }
  }
}

void CBitmap32::SmoothEdges() {
  const std::vector<uint32_t> before = m_Pixels;
  auto alphaAt = [&](int x, int y) { return AlphaOf(before[size_t(y) * size_t(m_Width) + size_t(x)]); };
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      if (alphaAt(x, y) == 0) continue;
      const bool edge = (x > 0 && alphaAt(x - 1, y) == 0) || (x + 1 < m_Width && alphaAt(x + 1, y) == 0) ||
                        (y > 0 && alphaAt(x, y - 1) == 0) || (y + 1 < m_Height && alphaAt(x, y + 1) == 0);
      if (!edge) continue;
      uint32_t sum = 0;
      uint32_t count = 0;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_Height - 1); ++ny) {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_Width - 1); ++nx) {
          sum += alphaAt(nx, ny);
          ++count;
        }
      }
      uint32_t& pixel = m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)];
      pixel = (pixel & kRGBMask) | (sum / count) << 24;
    }
  }
}

void CBitmap32::BoundingBox(tagQJRECT* box) const {
  if (box == nullptr) return;
  *box = tagQJRECT{0, 0, 0, 0};
  if (m_Pixels.empty()) return;
  int left = m_Width - 1, top = m_Height - 1, right = 0, bottom = 0;
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      if (AlphaOf(Pixel(x, y)) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (left > right) return;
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
  const CBitmap32 source(this);
  if (!Allocate(w, h)) {
    *this = source;
    return;
  }
  for (int y = 0; y < h; ++y) {
    const int sourceRow = int(int64_t(source.m_Height) * y / h);
    for (int x = 0; x < w; ++x)
      m_Pixels[size_t(y) * size_t(w) + size_t(x)] =
          source.Pixel(int(int64_t(source.m_Width) * x / w), sourceRow);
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
