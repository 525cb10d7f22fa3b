// The placeholder image a sprite gets when its download fails: a filled
// circle in the drawing colour, drawn into a 64 x 64 surface and read back.
#include <memory>

#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"

namespace {

constexpr int kSide = 64;

}  // namespace

int Surface_MakeSpritePlaceholder(int index) {
  const int surface = GR_Surface_Create(kSide, kSide, -1, eTextureFormat_RGBA8);
  if (surface < 0) return -1;
  if (!QJKZL_surface_set_target_ext(0, surface, -1)) {
    GR_Surface_Free(surface, true);
    return -1;
  }
  GR_Draw_Circle(kSide / 2.0f, kSide / 2.0f, kSide / 2.0f, false);
  std::unique_ptr<IBitmap> bitmap(GR_Surface_Screenshot_Part(surface, 0, 0, kSide, kSide));
  CSprite* sprite = Sprite_Data(index);
  if (bitmap != nullptr && sprite != nullptr)
    sprite->CreateFromBitmap(bitmap.get(), true, true, true, false, 0, 0, false);
  QJKZL_surface_reset_target();
  GR_Surface_Free(surface, true);
  return index;
}
