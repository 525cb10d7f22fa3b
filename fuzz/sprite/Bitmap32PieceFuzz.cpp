// A bitmap of odd size cut by the piece constructor at any rectangle the
// bytes name (negative, past the edges, empty), then stretched, cleaned and
// measured, and given alpha from the piece.
#include <cstdint>
#include <cstring>

#include "Files/Graphics/Bitmap32.h"
#include "FuzzBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  const int width = in.Byte() % 48, height = in.Byte() % 48;  // 0 becomes 1
  CBitmap32 source(width, height, 0);
  auto* pixels = reinterpret_cast<uint32_t*>(source.GetData(nullptr));
  for (int i = 0; i < source.GetWidth() * source.GetHeight(); ++i)
    pixels[i] = uint32_t(in.Byte()) << 24 | uint32_t(in.Byte()) << 8 | uint32_t(in.Byte());
  const int x = in.Signed(), y = in.Signed(), w = in.Signed(), h = in.Signed();
  CBitmap32 piece(&source, x, y, w, h);
  tagQJRECT box;
  piece.BoundingBox(&box);
  piece.RemoveBackground();
  piece.SmoothEdges();
  piece.Stretch(1 + in.Byte() % 64, 1 + in.Byte() % 64);
  source.SetAlphaFromBitmap(&piece);
  source.BoundingBox(&box);
  CBitmap32 gradient(in.Signed(), in.Signed(), uint32_t(in.Byte()) * 0x10101u, 0xFFFFFFu, in.Byte() % 8);
  return 0;
}
