// CBitmap32: a CPU copy of an image as 32-bit pixels, row by row from the
// top, each word red in the low byte and alpha in the top byte (in memory
// the bytes R, G, B, A, as textures take them). Sprites and tilesets made at
// run time keep their frames in these and make textures from them. Built
// from a platform bitmap (Bitmap.h), optionally with the background colour
// removed and the edges smoothed. Used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics/QJRect.h"

class IBitmap;

namespace Graphics_Bitmap32 {
// The colour between a and b at t (0 to 1), byte by byte over the low three
// bytes, rounded to nearest (ties to even); the top byte is 0.
uint32_t Color_Merge(uint32_t a, uint32_t b, double t);
}  // namespace Graphics_Bitmap32

class CBitmap32 {
 public:
  // Converts a platform bitmap of any pixel format; every pixel comes out
  // opaque, 32-bit ones too. `removeback`: RemoveBackground. `smooth`, only
  // together with `removeback`: SmoothEdges. A null bitmap gives an empty one.
  CBitmap32(IBitmap* bitmap, bool removeback, bool smooth);
  // Copies the rows of a 32-bit platform bitmap unchanged, alpha included
  // (other formats are converted as above), then applies the same options.
  // `frame` is not read.
  CBitmap32(IBitmap* bitmap, bool removeback, bool smooth, int frame);
  // The copying form when `rawcopy`, else the converting one.
  CBitmap32(IBitmap* bitmap, bool removeback, bool smooth, bool rawcopy);
  // A copy; of null, an empty bitmap.
  explicit CBitmap32(const CBitmap32* other);
  // The w x h rectangle at (x, y) of `other`; empty when it does not lie
  // wholly inside.
  CBitmap32(const CBitmap32* other, int x, int y, int w, int h);
  // At least 1 x 1, filled with `colour` with its red and blue bytes
  // exchanged, at alpha 255. Empty when the size would not fit in memory.
  CBitmap32(int w, int h, uint32_t colour);
  // A w x h gradient (sizes below 1 become 1) from colour1 to colour2, both in
  // the engine's form, opaque. kind 0 left to right, 1 top to bottom, 2 edges
  // towards the centre, 3 rings of ellipses, 4 both sides towards the middle
  // column, 5 top and bottom towards the middle row; any other kind is black.
  CBitmap32(int w, int h, uint32_t colour1, uint32_t colour2, int kind);

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  // The pixels (null when empty) and, when asked, their byte count.
  uint8_t* GetData(int* byteCount);
  const uint32_t* Pixels() const { return m_Pixels.empty() ? nullptr : m_Pixels.data(); }
  uint32_t Pixel(int x, int y) const { return m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)]; }

  // The inclusive box of the pixels whose alpha is not zero; 0, 0, 0, 0 when
  // there is none.
  void BoundingBox(tagQJRECT* box) const;
  // Becomes a copy of `source` (null: nothing).
  void Assign(const CBitmap32* source);
  // Every pixel's alpha becomes the low 8 bits of `alpha`.
  void SetAlpha(int alpha);
  // The bottom-left pixel's colour is the background: every pixel of that
  // colour becomes transparent, keeping its colour; then ImproveBoundary.
  void RemoveBackground();
  // Each fully transparent pixel takes the colour (not the alpha) of its
  // first visible neighbour, left, right, above, below, so that filtering at
  // a shape's edge does not pull in a foreign colour.
  void ImproveBoundary();
  // Every pixel of the 3 x 3 neighbourhood of a fully transparent pixel loses
  // 32 of its alpha while it has that much, row by row in place.
  void SmoothEdges();
  // Writes a PNG file at `path`; false (with a "[write_png_file]" console
  // line) when it cannot be opened or encoded, or for an empty bitmap.
  bool SaveToFile(const char* path) const;
  // Over the overlap, each alpha becomes the smaller of itself and the other
  // pixel's brightness (the mean of its red, green and blue). Null: nothing.
  void SetAlphaFromBitmap(const CBitmap32* other);
  // Nearest sampling to w x h. Nothing at the same size, for a size below
  // 1 x 1 or too large, or for an empty bitmap.
  void Stretch(int w, int h);
  // A new 32-bit platform bitmap holding a copy of the pixels; the caller
  // destroys it.
  IBitmap* CreateBitmap32() const;

 private:
  bool Allocate(int w, int h);
  void ConvertFrom(IBitmap* bitmap);
  void CopyRowsFrom(IBitmap* bitmap);
  void ApplyOptions(bool removeback, bool smooth);

  int m_Width = 0;
  int m_Height = 0;
  std::vector<uint32_t> m_Pixels;
};
