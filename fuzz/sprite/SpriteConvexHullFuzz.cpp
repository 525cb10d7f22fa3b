// Bytes as the first frame of a sprite in the table, its box anywhere around
// the image, and a point limit; then its convex hull.
#include <cstdint>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteConvexHull.h"
#include "Files/Sprite/SpriteTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const int width = 1 + data[0] % 48, height = 1 + data[1] % 48;
  const tagQJRECT box = {float(int8_t(data[2]) / 4), float(int8_t(data[3]) / 4), float(data[4] % 64),
                         float(data[5] % 64)};
  const int maxPoints = int(int8_t(data[6]));
  data += 7;
  size -= 7;
  Sprite_Init();
  const int index = Sprite_AddEmpty();
  CSprite* sprite = Sprite_Data(index);
  auto* bitmap = new CBitmap32(width, height, 0);
  auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
  for (int i = 0; i < width * height; ++i)
    pixels[i] = size_t(i) < size * 8 && (data[i / 8] >> (i % 8) & 1) ? ~0u : 0u;
  sprite->i_bitmaps.push_back(bitmap);
  sprite->i_numFrames = 1;
  sprite->i_width = width;
  sprite->i_height = height;
  sprite->i_bbox = box;
  const std::vector<HullPt> hull = GenConvHull(index, maxPoints);
  if (maxPoints > 0 && hull.size() > size_t(maxPoints)) __builtin_trap();
  FINALIZE_Sprite_Main();
  return 0;
}
