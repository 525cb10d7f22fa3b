#include "tools/gameart/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gameart {

namespace {

// The coverage (0..255) at pixel (xx, yy) of the ellipse centred on (cx, cy)
// with radii rx and ry, its edge smoothed over one pixel; 0 outside.
uint8_t EllipseAlpha(int xx, int yy, double cx, double cy, double rx, double ry, uint8_t alpha) {
  const double edge = 1.0 / std::min(rx, ry);  // one pixel, in unit-circle terms
  const double dx = (xx + 0.5 - cx) / rx, dy = (yy + 0.5 - cy) / ry;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d >= 1.0) return 0;
  const double cover = std::min(1.0, (1.0 - d) / edge);
  return uint8_t(std::lround(alpha * cover));
}

// Blends colour over the pixel at p with coverage alpha (1..255).
void BlendPixel(uint8_t* p, uint32_t colour, uint32_t a) {
  const uint32_t src[3] = {colour >> 16 & 255, colour >> 8 & 255, colour & 255};
  const uint32_t dstA = p[3];
  if (a == 255 || dstA == 0) {  // nothing shows through: the common case of every fill
    p[0] = uint8_t(src[0]);
    p[1] = uint8_t(src[1]);
    p[2] = uint8_t(src[2]);
    p[3] = uint8_t(a);
    return;
  }
  // Source over destination, with straight (not premultiplied) alpha.
  const uint32_t outA = a + dstA * (255 - a) / 255;
  if (outA == 0) return;
  for (int c = 0; c < 3; ++c) {
    const uint32_t blended = (src[c] * a + uint32_t(p[c]) * dstA * (255 - a) / 255) / outA;
    p[c] = uint8_t(std::min<uint32_t>(blended, 255));
  }
  p[3] = uint8_t(outA);
}

}  // namespace

void Canvas::Reset(int width, int height) {
  m_width = width;
  m_height = height;
  m_pixels.assign(size_t(width) * size_t(height) * 4, 0);
}

void Canvas::Blend(int x, int y, uint32_t colour, uint8_t alpha) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha == 0) return;
  BlendPixel(Row(y) + size_t(x) * 4, colour, alpha);
}

void Canvas::FillRect(int x, int y, int w, int h, uint32_t colour, uint8_t alpha) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, m_width), y1 = std::min(y + h, m_height);
  if (x1 <= x0 || y1 <= y0 || alpha == 0) return;
  if (alpha == 255) {  // opaque: the first row's pixels, then copies of that row
    const uint8_t pixel[4] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255};
    uint8_t* first = Row(y0) + size_t(x0) * 4;
    for (int xx = x0; xx < x1; ++xx) std::memcpy(first + size_t(xx - x0) * 4, pixel, 4);
    const size_t bytes = size_t(x1 - x0) * 4;
    for (int yy = y0 + 1; yy < y1; ++yy) std::memcpy(Row(yy) + size_t(x0) * 4, first, bytes);
    return;
  }
  for (int yy = y0; yy < y1; ++yy) {
    uint8_t* p = Row(yy) + size_t(x0) * 4;
    for (int xx = x0; xx < x1; ++xx, p += 4) BlendPixel(p, colour, alpha);
  }
}

void Canvas::FillEllipse(int x, int y, int w, int h, uint32_t colour, uint8_t alpha) {
  if (w <= 0 || h <= 0) return;
  const double rx = w / 2.0, ry = h / 2.0;
  const double cx = x + rx, cy = y + ry;
  const int x0 = std::max(x, 0), x1 = std::min(x + w, m_width);
  for (int yy = std::max(y, 0); yy < std::min(y + h, m_height); ++yy) {
    uint8_t* row = Row(yy);
    for (int xx = x0; xx < x1; ++xx) {
      const uint8_t a = EllipseAlpha(xx, yy, cx, cy, rx, ry, alpha);
      if (a != 0) BlendPixel(row + size_t(xx) * 4, colour, a);
    }
  }
}

void Canvas::FillRoundedRect(int x, int y, int w, int h, int radius, uint32_t colour, uint8_t alpha) {
  radius = std::max(0, std::min({radius, w / 2, h / 2}));
  if (radius == 0) return FillRect(x, y, w, h, colour, alpha);
  FillRect(x + radius, y, w - 2 * radius, h, colour, alpha);
  FillRect(x, y + radius, radius, h - 2 * radius, colour, alpha);
  FillRect(x + w - radius, y + radius, radius, h - 2 * radius, colour, alpha);
  // Quarter circles: each corner square takes its quarter of the circle of
  // that radius, blended once at the circle's own coverage.
  const double r = radius;
  const int cornersX[4] = {x, x + w - radius, x, x + w - radius};
  const int cornersY[4] = {y, y, y + h - radius, y + h - radius};
  for (int k = 0; k < 4; ++k) {
    const int sx = k % 2 ? radius : 0, sy = k / 2 ? radius : 0;
    for (int yy = 0; yy < radius; ++yy) {
      for (int xx = 0; xx < radius; ++xx)
        Blend(cornersX[k] + xx, cornersY[k] + yy, colour, EllipseAlpha(sx + xx, sy + yy, r, r, r, r, alpha));
    }
  }
}

void Canvas::Paste(const Canvas& source, int x, int y) {
  for (int sy = 0; sy < source.Height(); ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= m_height) continue;
    const int sx0 = std::max(0, -x), sx1 = std::min(source.Width(), m_width - x);
    if (sx1 <= sx0) continue;
    std::memcpy(Row(dy) + size_t(x + sx0) * 4, source.Row(sy) + size_t(sx0) * 4, size_t(sx1 - sx0) * 4);
  }
}

void Canvas::Surround(int width, int height, int x, int y) {
  const int oldWidth = m_width, oldHeight = m_height;
  const size_t oldRow = size_t(oldWidth) * 4, newRow = size_t(width) * 4;
  m_pixels.resize(newRow * size_t(height), 0);
  m_width = width;
  m_height = height;
  // Every row moves to a place at or after its old one, so going from the
  // last row up never overwrites a row still to move.
  for (int row = oldHeight - 1; row >= 0; --row) {
    uint8_t* to = m_pixels.data() + size_t(row + y) * newRow;
    std::memmove(to + size_t(x) * 4, m_pixels.data() + size_t(row) * oldRow, oldRow);
    std::memset(to, 0, size_t(x) * 4);
    std::memset(to + size_t(x) * 4 + oldRow, 0, newRow - oldRow - size_t(x) * 4);
  }
  std::memset(m_pixels.data(), 0, size_t(y) * newRow);
  const size_t below = size_t(y + oldHeight) * newRow;
  std::memset(m_pixels.data() + below, 0, m_pixels.size() - below);
}

}  // namespace gameart
