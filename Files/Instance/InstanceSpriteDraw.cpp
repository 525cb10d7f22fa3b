// The instance forms of sprite drawing: an instance's sprite drawn with the
// instance's position, scales, angle, blend, alpha and image index. They
// live with instances because the sprite module sits below them.
#include <cmath>

#include "Files/Instance/Instance.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

void CSprite::Draw(CInstance* instance) {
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
