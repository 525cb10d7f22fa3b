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

class CBitmap32 {
 public:
  // Converts a platform bitmap of any pixel format (formats below 32 bits
  // come out opaque). `removeback`: every pixel with the red, green and blue
  // of the bottom-left pixel becomes transparent, and the transparent pixels
  // along the image take their opaque neighbours' colour so filtering does
  // not bleed the background in. `smooth`: opaque pixels next to transparent
  // ones take the mean alpha of their 3 x 3 neighbourhood. A null bitmap
  // gives an empty one.
  CBitmap32(IBitmap* bitmap, bool removeback, bool smooth);
  // Copies the rows of a 32-bit platform bitmap unchanged (other formats are
  // converted as above), then applies the same options. `frame` is not read.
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

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  // The pixels (null when empty) and, when asked, their byte count.
  uint8_t* GetData(int* byteCount);
  const uint32_t* Pixels() const { return m_Pixels.empty() ? nullptr : m_Pixels.data(); }
  uint32_t Pixel(int x, int y) const { return m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)]; }

  // The inclusive box of the pixels whose alpha is not zero; 0, 0, 0, 0 when
  // there is none. The search narrows from left = width - 1, top = height - 1,
  // right = bottom = 0, and only a left beyond the right counts as "none", so
  // a fully transparent bitmap one pixel wide answers top = height - 1, as
  // sprite bounding boxes have always been computed.
  void BoundingBox(tagQJRECT* box) const;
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
  void RemoveBackground();
  void SmoothEdges();

  int m_Width = 0;
  int m_Height = 0;
  std::vector<uint32_t> m_Pixels;
};
