// Bytes as a bitmap sprite of odd size and frame count, then the mask
// builders with every mode, kind, tolerance and manual box the bytes name,
// and every bit of the result read back through the lookup. After each
// builder, unscaled, unturned pairs at places the bytes name must answer
// through the masks' word copies as sampling every pixel centre does, which
// also shows copies left over from masks a builder replaced.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteMaskWords.h"
#include "FuzzBytes.h"

namespace {
void StraightPairs(const CSprite& sprite, const CSprite& other, FuzzBytes& in) {
  for (int i = 0; i < 4; ++i) {
    const float x1 = float(in.Signed()) / 4, y1 = float(in.Signed()) / 4;
    const float x2 = float(in.Signed()) / 4, y2 = float(in.Signed()) / 4;
    const tagQJRECT box1 = {x1 - 8, y1 - 8, x1 + 48, y1 + 32}, box2 = {x2 - 2.5f, y2 - 8, x2 + 12, y2 + 40};
    const int frame = in.Signed() % 5;
    const bool words =
        sprite.PreciseCollision(frame, &box1, x1, y1, 1, 1, 0, &other, frame - 1, &box2, x2, y2, 1, 1, 0);
    const bool sampled = SampledPairCollision(sprite, frame, &box1, x1, y1, 1, 1, 0, &other, frame - 1, &box2,
                                              x2, y2, 1, 1, 0);
    if (words != sampled) std::abort();
  }
}
}  // namespace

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
  // A second sprite whose masks stay: the pair tests read both.
  CSprite other;
  other.i_width = 1 + in.Byte() % 70;
  other.i_height = 1 + in.Byte() % 9;
  other.i_numFrames = 1;
  auto* picture = new CBitmap32(other.i_width, other.i_height, 0);
  auto* dots = reinterpret_cast<uint32_t*>(picture->GetData(nullptr));
  for (int i = 0; i < other.i_width * other.i_height; ++i) dots[i] = in.Byte() % 5 == 0 ? 0xFF000000u : 0;
  other.i_bitmaps.push_back(picture);
  other.ComputeBoundingBox();
  other.CreateMask();

  sprite.ComputeBoundingBox();
  sprite.CreateMask();
  StraightPairs(sprite, other, in);
  sprite.ComputeMask(sepmasks, mode, rect, kind, tolerance);
  StraightPairs(sprite, other, in);
  sprite.SetBoundingBox(&rect);
  StraightPairs(sprite, other, in);
  sprite.UpdateAutomaticBoundingBoxForNewFrame();
  StraightPairs(other, sprite, in);
  for (int f = -1; f <= frames; ++f) {
    const uint8_t* mask = sprite.GetMaskData(f);
    for (int y = int(sprite.i_bbox.top) - 1; y <= int(sprite.i_bbox.bottom) + 1; ++y)
      for (int x = int(sprite.i_bbox.left) - 1; x <= int(sprite.i_bbox.right) + 1; ++x)
        (void)sprite.ColMaskSet(x, y, mask);
  }
  return 0;
}
