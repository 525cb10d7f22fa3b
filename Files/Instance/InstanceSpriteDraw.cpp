// The instance forms of sprite drawing: an instance's sprite drawn with the
// instance's position, scales, angle, blend, alpha and image index. They
// live with instances because the sprite module sits below them.
#include <cmath>

#include "Files/Instance/Instance.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/SkeletonDraw.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/Sprite.h"

namespace {

// The instance's own skeleton at its image index plus the frames it wrapped
// past since the last pose; its events reach it while it draws.
void DrawInstanceSkeleton(const CSprite* sprite, CInstance* instance, float xscale, float yscale, float angle,
                          uint32_t colour, float alpha) {
  const float frame = instance->GetImageIndex() + instance->i_imagedelta;
  instance->i_imagedelta = 0;
  CInstance* previous = g_SkeletonDrawInstance;
  g_SkeletonDrawInstance = instance;
  SkeletonDraw_Sprite(sprite, frame, instance->i_x, instance->i_y, xscale, yscale, angle, colour, alpha);
  g_SkeletonDrawInstance = previous;
}

}  // namespace

void CSprite::Draw(CInstance* instance) {
  if (IsSkeleton()) {
    DrawInstanceSkeleton(this, instance, instance->i_imagescalex, instance->i_imagescaley,
                         instance->i_imageangle, instance->i_imageblend, instance->i_imagealpha);
    return;
  }
  if (i_numFrames <= 0) return;
  if (!InView(instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley)) return;
  // Read after culling: the skeleton form may rescale the index.
  const int frame = FrameOf(instance->GetImageIndex());
  if (DrawVectorKind(frame, instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley,
                     instance->i_imageangle, instance->i_imageblend, instance->i_imagealpha))
    return;
  if (i_kind != SPRITE_KIND_BITMAP) return;
  if (NineSliceEnabled()) {
    i_nineSlice->Draw(instance->i_x, instance->i_y, float(i_width) * instance->i_imagescalex,
                      float(i_height) * instance->i_imagescaley, instance->i_imageangle,
                      instance->i_imageblend, instance->i_imagealpha, frame, this, false);
    return;
  }
  DrawBitmapFrame(frame, instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley,
                  instance->i_imageangle, instance->i_imageblend, instance->i_imagealpha, 3, 4);
}

void CSprite::DrawSimple(CInstance* instance) {
  if (IsSkeleton()) {
    DrawInstanceSkeleton(this, instance, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, 1.0f);
    return;
  }
  if (!InView(instance->i_x, instance->i_y, 1.0f, 1.0f)) return;
  if (i_numFrames <= 0) return;
  float index = instance->GetImageIndex();
  // Nine-slice frames wrap as a fraction first, so -0.5 is the last frame as in Draw.
  if (NineSliceEnabled()) index = fwrap(index, float(i_numFrames));
  const float truncated = std::trunc(index);
  int frame = 0;
  if (truncated > -2147483648.0f && truncated < 2147483648.0f) {
    frame = int(truncated) % i_numFrames;
    if (frame < 0) frame += i_numFrames;
  }
  if (DrawVectorKind(frame, instance->i_x, instance->i_y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, 1.0f)) return;
  if (i_kind != SPRITE_KIND_BITMAP) return;
  if (NineSliceEnabled()) {
    i_nineSlice->Draw(instance->i_x, instance->i_y, float(i_width), float(i_height), 0.0f, 0xFFFFFFFF, 1.0f,
                      frame, this, false);
    return;
  }
  DrawSimpleFrame(frame, instance->i_x, instance->i_y, 9, 8);
}
