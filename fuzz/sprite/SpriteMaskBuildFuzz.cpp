// Bytes as a bitmap sprite of odd size and frame count, then the mask
// builders with every mode, kind, tolerance and manual box the bytes name,
// and every bit of the result read back through the lookup.
#include <cstdint>
#include <cstring>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Sprite/Sprite.h"
#include "FuzzBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  CSprite sprite;
  const int width = 1 + in.Byte() % 40, height = 1 + in.Byte() % 24, frames = in.Byte() % 4;
  sprite.i_width = width;
  sprite.i_height = height;
  sprite.i_numFrames = frames;
  sprite.i_xorigin = in.Signed();
  sprite.i_yorigin = in.Signed();
  for (int f = 0; f < frames; ++f) {
    // The last frame may go without a bitmap, as after a read-back that stopped.
    if (f == frames - 1 && in.Byte() % 4 == 0) break;
    auto* bitmap = new CBitmap32(width, height, 0);
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
    for (int i = 0; i < width * height; ++i) pixels[i] = uint32_t(in.Byte()) << 24;
    sprite.i_bitmaps.push_back(bitmap);
  }
  const bool sepmasks = in.Byte() & 1;
  const int mode = in.Byte() % 3, kind = in.Byte() % 4;
  const tagQJRECT rect = {float(in.Signed()), float(in.Signed()), float(in.Signed()), float(in.Signed())};
  const unsigned tolerance = unsigned(in.Byte()) << 24;
  if (in.Byte() & 1) sprite.InitLocalTPE();
  sprite.ComputeBoundingBox();
  sprite.CreateMask();
  sprite.ComputeMask(sepmasks, mode, rect, kind, tolerance);
  sprite.SetBoundingBox(&rect);
  sprite.UpdateAutomaticBoundingBoxForNewFrame();
  for (int f = -1; f <= frames; ++f) {
    const uint8_t* mask = sprite.GetMaskData(f);
    for (int y = int(sprite.i_bbox.top) - 1; y <= int(sprite.i_bbox.bottom) + 1; ++y)
      for (int x = int(sprite.i_bbox.left) - 1; x <= int(sprite.i_bbox.right) + 1; ++x)
        (void)sprite.ColMaskSet(x, y, mask);
  }
  return 0;
}
