#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gameart {

// An RGBA image, 8 bits a channel, rows top to bottom. Drawing clips to the
// image; colours are 0xRRGGBB with a separate alpha.
class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height)
      : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height) * 4, 0) {}

  // Makes this a blank (transparent) image of that size, keeping the
  // storage: a canvas reused from picture to picture writes memory it has
  // already touched, where a fresh one of a page's size maps and zeroes new
  // pages each time.
  void Reset(int width, int height);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const std::vector<uint8_t>& Pixels() const { return m_pixels; }
  uint8_t* Row(int y) { return m_pixels.data() + size_t(y) * size_t(m_width) * 4; }
  const uint8_t* Row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_width) * 4; }

  // Blends colour at (x, y) with coverage alpha (0..255) over what is there.
  void Blend(int x, int y, uint32_t colour, uint8_t alpha);
  void FillRect(int x, int y, int w, int h, uint32_t colour, uint8_t alpha = 255);
  // Ellipse inscribed in the rectangle, edge smoothed over one pixel.
  void FillEllipse(int x, int y, int w, int h, uint32_t colour, uint8_t alpha = 255);
  void FillRoundedRect(int x, int y, int w, int h, int radius, uint32_t colour, uint8_t alpha = 255);
  // Copies source with its top-left corner at (x, y), replacing pixels.
  void Paste(const Canvas& source, int x, int y);
  // Makes this image the part at (x, y) of a transparent one of the larger
  // size, in place. x + Width() <= width and y + Height() <= height.
  void Surround(int width, int height, int x, int y);

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
};

}  // namespace gameart
