// The drawing family of CSprite: frame choice, culling against the view
// frustum, and the hand-over to the drawer of the sprite's kind. Bitmap
// frames go to the page-entry drawing; enabled nine-slice settings to their
// own drawer; SWF and vector sprites to theirs (SWFDraw.cpp); skeleton
// sprites to the skeleton drawer (SkeletonDraw.cpp).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawPageLookup.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/QuadLane.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/TexturedQuad.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewFrustum.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/SkeletonDraw.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteQuickDraw.h"

SpriteQuick::CullVolume SpriteQuick::g_cullVolume;

namespace {

using SpriteQuick::AxisAlignedInView;
using SpriteQuick::CullVolume;
using SpriteQuick::g_cullVolume;

using SpriteQuick::DrawEntryDirect;
using SpriteQuick::kDegreesToRadians;
constexpr const char* kNineSliceRefusal =
    "This function can't be used to draw sprites that have nine-slice drawing enabled";

// Whether plane i of the volume has component `axis` (0 a, 1 b, 2 c) 1 or -1
// and both others 0.
bool FacesAlong(const CullVolume& volume, int i, int axis) {
  const float components[3] = {volume.a[i], volume.b[i], volume.c[i]};
  for (int k = 0; k < 3; ++k) {
    const float u = components[k];
    if (k == axis ? !(u == 1.0f || u == -1.0f) : u != 0.0f) return false;
  }
  return true;
}

[[gnu::noinline]] const CullVolume& RebuildCullVolume() {
  CullVolume& volume = g_cullVolume;
  float* m = volume.world;
  Graphics::GetMatrix(eMatrix_World, m);
  const float s0 = std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
  const float s1 = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
  const float s2 = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
  volume.scale = std::fmax(std::fmax(s0, s1), s2);
  volume.negatedScale = -volume.scale;
  volume.identity = true;
  for (int i = 0; i < 16; ++i) volume.identity = volume.identity && m[i] == (i % 5 == 0 ? 1.0f : 0.0f);
  const qjFrustum* frustum = Graphics::GetViewFrustum();
  for (int i = 0; i < 8; ++i) {
    const float* plane = frustum->planes[i < 6 ? i : 0];
    const bool used = i < 6;
    volume.a[i] = used ? plane[0] : 0.0f;
    volume.b[i] = used ? plane[1] : 0.0f;
    volume.c[i] = used ? plane[2] : 0.0f;
    volume.d[i] = used ? plane[3] : std::numeric_limits<float>::infinity();
  }
  volume.axisAligned = volume.identity;
  for (int i = 0; i < 6; ++i) {
    const int axis = i / 2;
    volume.axisAligned = volume.axisAligned && FacesAlong(volume, i, axis);
    const float u = axis == 0 ? volume.a[i] : axis == 1 ? volume.b[i] : volume.c[i];
    volume.flip[i] = u < 0.0f ? 0x80000000u : 0u;
  }
  volume.flip[6] = volume.flip[7] = 0;
  volume.stamp = Graphics::m_MatrixStamp;
  volume.built = true;
  volume.axisAlignedStamp = volume.axisAligned ? uint64_t(volume.stamp) : ~uint64_t(0);
  return volume;
}

// The rebuild stays out of line, keeping the test every sprite takes short.
inline const CullVolume& CurrentCullVolume() {
  const CullVolume& volume = g_cullVolume;
  if (volume.built && volume.stamp == Graphics::m_MatrixStamp && !Graphics::m_ViewFrustumDirty) return volume;
  return RebuildCullVolume();
}

// A sphere around (x, y) at the current depth, carried through the world
// matrix, against the view frustum. Inlined into the sprite draws.
[[gnu::always_inline]] inline bool SphereInView(float x, float y, float radius) {
  const CullVolume& volume = CurrentCullVolume();
  const float* m = volume.world;
  const float z = GR_Depth;
  float px = x, py = y, pz = z;
  // Through the identity a finite point comes out as it went in, but for the
  // sign of a zero, which none of the sums and comparisons below can see.
  // Skipping the transform shortens the wait for the answer, which drawing
  // branches on and which no predictor guesses well.
  const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
  if (!volume.identity || !finite) {
    px = x * m[0] + y * m[4] + z * m[8] + m[12];
    py = x * m[1] + y * m[5] + z * m[9] + m[13];
    pz = x * m[2] + y * m[6] + z * m[10] + m[14];
  }
  const float scaled = volume.scale * radius;
#if defined(__SSE__)
  if (volume.axisAligned && finite) return AxisAlignedInView(volume, px, py, pz, -scaled);
#endif
    // All planes without branching: which one culls is unpredictable. Each
    // lane sums in the scalar order, so the answers match the plain loop.
#if defined(__SSE__)
  const __m128 vx = _mm_set1_ps(px), vy = _mm_set1_ps(py), vz = _mm_set1_ps(pz);
  const __m128 limit = _mm_set1_ps(-scaled);
  __m128 outside = _mm_setzero_ps();
  for (int i = 0; i < 8; i += 4) {
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(volume.a + i), vx),
                                                        _mm_mul_ps(_mm_load_ps(volume.b + i), vy)),
                                             _mm_mul_ps(_mm_load_ps(volume.c + i), vz)),
                                  _mm_load_ps(volume.d + i));
    outside = _mm_or_ps(outside, _mm_cmplt_ps(sum, limit));
  }
  return _mm_movemask_ps(outside) == 0;
#else
  int outside = 0;
  for (int i = 0; i < 8; ++i)
    outside |= volume.a[i] * px + volume.b[i] * py + volume.c[i] * pz + volume.d[i] < -scaled ? 1 : 0;
  return outside == 0;
#endif
}

bool IsBitmap(const CSprite* sprite) { return sprite->i_kind == SPRITE_KIND_BITMAP; }

[[gnu::always_inline]] inline bool SpriteInView(const CSprite* sprite, float x, float y, float xscale,
                                                float yscale) {
  if (CSprite::ms_ignoreCull || sprite->i_kind == SPRITE_KIND_SKELETON) return true;
  const float cull = float(sprite->i_cullRadius);
  const float radius = std::max(std::fabs(xscale) * cull, std::fabs(yscale) * cull);
  return SphereInView(x, y, radius);
}

// GetIndexFromImageIndex with the answer for a frame the sprite has inline.
[[gnu::always_inline]] inline int FrameIndex(float subimg, int count) {
  if (subimg >= 0.0f && subimg < float(count)) return int(subimg);
  return GetIndexFromImageIndex(subimg, count);
}

// Draws a frame from its page entry, or from its texture when the sprite has
// no entries, and reports a missing page or a failed draw. A message number
// below 0 reports without one.
template <class ByEntry, class ById>
void DrawFrameWith(const CSprite* sprite, int frame, int pageMessage, int textureMessage, ByEntry byEntry,
                   ById byId) {
  bool drawn = false;
  int message = textureMessage;
  if (sprite->i_pageEntries != nullptr) {
    QJTPageEntry* entry = sprite->i_pageEntries[frame];
    if (entry == nullptr) {
      dbg_csol->Output("Error: Texture page for %s is not loaded\n", sprite->i_name);
      return;
    }
    message = pageMessage;
    drawn = byEntry(entry);
  } else if (size_t(frame) < sprite->i_textures.size()) {
    drawn = byId(sprite->i_textures[size_t(frame)]);
  }
  if (drawn) return;
  if (message < 0)
    dbg_csol->Output("Error attempting to draw sprite %s\n", sprite->i_name);
  else
    dbg_csol->Output("Error attempting to draw sprite (%d) %s\n", message, sprite->i_name);
}

// DrawBitmapFrame past its direct write: the frame through GR_Texture_Draw,
// or its report. Out of line, for the draws the direct write declines.
[[gnu::noinline]] void DrawFrameThroughTexture(const CSprite* sprite, int frame, float x, float y,
                                               float xscale, float yscale, float angle, uint32_t colour,
                                               float alpha, int pageMessage, int textureMessage) {
  const float radians = angle * kDegreesToRadians;
  const float xo = float(sprite->i_xorigin), yo = float(sprite->i_yorigin);
  DrawFrameWith(
      sprite, frame, pageMessage, textureMessage,
      [&](QJTPageEntry* e) {
        return GR_Texture_Draw(e, xo, yo, x, y, xscale, yscale, radians, colour, alpha);
      },
      [&](int id) { return GR_Texture_Draw(id, xo, yo, x, y, xscale, yscale, radians, colour, alpha); });
}

// The members other than Draw refuse enabled nine-slice settings.
bool RefusesNineSlice(const CSprite* sprite) {
  if (!sprite->NineSliceEnabled()) return false;
  QJError(kNineSliceRefusal);
  return true;
}

// An image index truncated towards zero; 0 outside the int range.
int Truncated(float subimg) {
  const float t = std::trunc(subimg);
  return t > -2147483648.0f && t < 2147483648.0f ? int(t) : 0;
}

// No frames, or a negative frame of a sprite that carries a sequence: nothing to draw.
bool NoFrameToDraw(const CSprite* sprite, float subimg) {
  return sprite->i_numFrames <= 0 || (subimg < 0.0f && sprite->i_sequence != nullptr);
}

// Draw's full path, out of line so that the quick one needs no registers saved.
[[gnu::noinline]] void DrawAnyway(CSprite* sprite, float subimg, float x, float y, float xscale, float yscale,
                                  float angle, uint32_t colour, float alpha);

}  // namespace

bool CSprite::InView(float x, float y, float xscale, float yscale) const {
  return SpriteInView(this, x, y, xscale, yscale);
}

int CSprite::FrameOf(float subimg) const { return FrameIndex(subimg, i_numFrames); }

bool CSprite::DrawVectorKind(int frame, float x, float y, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha) {
  if (i_kind == SPRITE_KIND_SWF) {
    DrawSWF(frame, float(i_xorigin), float(i_yorigin), x, y, xscale, yscale, angle, colour, alpha);
    return true;
  }
  if (i_kind == SPRITE_KIND_VECTOR) {
    DrawVector(float(i_xorigin), float(i_yorigin), x, y, xscale, yscale, angle, colour, alpha);
    return true;
  }
  return false;
}

void CSprite::DrawBitmapFrame(int frame, float x, float y, float xscale, float yscale, float angle,
                              uint32_t colour, float alpha, int pageMessage, int textureMessage) {
  const float radians = angle * kDegreesToRadians;
  const float xo = float(i_xorigin), yo = float(i_yorigin);
  if (i_pageEntries != nullptr &&
      DrawEntryDirect(i_pageEntries[frame], xo, yo, x, y, xscale, yscale, radians, colour, alpha))
    return;
  DrawFrameThroughTexture(this, frame, x, y, xscale, yscale, angle, colour, alpha, pageMessage,
                          textureMessage);
}

void CSprite::DrawSimpleFrame(int frame, float x, float y, int pageMessage, int textureMessage) {
  const float left = x - float(i_xorigin), top = y - float(i_yorigin);
  DrawFrameWith(
      this, frame, pageMessage, textureMessage,
      [&](QJTPageEntry* e) { return GR_Texture_Draw_Simple(e, left, top); },
      [&](int id) { return GR_Texture_Draw_Simple(id, left, top); });
}

void CSprite::Draw(float subimg, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) {
#if defined(__SSE__)
  if (SpriteQuick::Draw(this, subimg, x, y, xscale, yscale, angle, colour, alpha)) return;
#endif
  DrawAnyway(this, subimg, x, y, xscale, yscale, angle, colour, alpha);
}

void CSprite::DrawAfterQuick(float subimg, float x, float y, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha) {
  DrawAnyway(this, subimg, x, y, xscale, yscale, angle, colour, alpha);
}

namespace {

void DrawAnyway(CSprite* sprite, float subimg, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha) {
  if (NoFrameToDraw(sprite, subimg)) return;
  if (sprite->IsSkeleton()) {
    SkeletonDraw_Sprite(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha);
    return;
  }
  if (!SpriteInView(sprite, x, y, xscale, yscale)) return;
  const int frame = FrameIndex(subimg, sprite->i_numFrames);
  if (!IsBitmap(sprite)) {
    sprite->DrawVectorKind(frame, x, y, xscale, yscale, angle, colour, alpha);
    return;
  }
  if (sprite->i_nineSlice != nullptr && sprite->NineSliceEnabled()) {
    sprite->i_nineSlice->Draw(x, y, float(sprite->i_width) * xscale, float(sprite->i_height) * yscale, angle,
                              colour, alpha, frame, sprite, false);
    return;
  }
  // DrawBitmapFrame, its first step here so that it is inlined.
  if (sprite->i_pageEntries != nullptr &&
      DrawEntryDirect(sprite->i_pageEntries[frame], float(sprite->i_xorigin), float(sprite->i_yorigin), x, y,
                      xscale, yscale, angle * kDegreesToRadians, colour, alpha))
    return;
  DrawFrameThroughTexture(sprite, frame, x, y, xscale, yscale, angle, colour, alpha, -1, -1);
}

}  // namespace

void CSprite::DrawSimple(float subimg, float x, float y) {
  if (IsSkeleton()) {
    SkeletonDraw_Sprite(this, subimg, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, 1.0f);
    return;
  }
  if (NoFrameToDraw(this, subimg)) return;
  if (!InView(x, y, 1.0f, 1.0f)) return;
  const int frame = FrameOf(subimg);
  if (DrawVectorKind(frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, 1.0f)) return;
  if (!IsBitmap(this)) return;
  if (NineSliceEnabled()) {
    i_nineSlice->Draw(x, y, float(i_width), float(i_height), 0.0f, 0xFFFFFFFF, 1.0f, frame, this, false);
    return;
  }
  DrawSimpleFrame(frame, x, y, 7, 6);
}

void CSprite::DrawPos(float subimg, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, uint32_t colour, float alpha) {
  if (NoFrameToDraw(this, subimg)) return;
  const int frame = FrameOf(subimg);
  if (!IsBitmap(this)) return;
  if (RefusesNineSlice(this)) return;
  if (i_pageEntries == nullptr) return;
  DrawFrameWith(
      this, frame, 5, 5,
      [&](QJTPageEntry* e) { return GR_Texture_Draw_Pos(e, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha); },
      [](int) { return true; });
}

void CSprite::DrawStretched(float subimg, float x, float y, float w, float h, uint32_t colour, float alpha) {
  if (i_numFrames <= 0 || w <= 0.0f || h <= 0.0f || i_width < 1 || i_height < 1) return;
  if (subimg < 0.0f && i_sequence != nullptr) return;
  const int frame = FrameOf(subimg);
  // The origin stays at the top-left corner: the frame fills the rectangle.
  const float xscale = w / float(i_width), yscale = h / float(i_height);
  if (i_kind == SPRITE_KIND_SWF) {
    DrawSWF(Truncated(subimg), 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    return;
  }
  if (i_kind == SPRITE_KIND_VECTOR) {
    DrawVector(0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    return;
  }
  if (!IsBitmap(this)) return;
  if (NineSliceEnabled()) {
    i_nineSlice->Draw(x, y, w, h, 0.0f, colour, alpha, frame, this, true);
    return;
  }
  DrawFrameWith(
      this, frame, 10, 11,
      [&](QJTPageEntry* e) {
        return GR_Texture_Draw(e, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
      },
      [&](int id) { return GR_Texture_Draw(id, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha); });
}

void CSprite::DrawPart(float subimg, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) {
  if (NoFrameToDraw(this, subimg)) return;
  const int frame = FrameOf(subimg);
  if (!IsBitmap(this)) return;
  if (RefusesNineSlice(this)) return;
  DrawFrameWith(
      this, frame, 12, 13,
      [&](QJTPageEntry* e) {
        return GR_Texture_Draw_Part(e, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
      },
      [&](int id) {
        return GR_Texture_Draw_Part(id, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
      });
}

void CSprite::DrawGeneral(float subimg, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                          uint32_t c4, float alpha) {
  if (NoFrameToDraw(this, subimg)) return;
  const int frame = FrameOf(subimg);
  const float radians = float(double(angle) * M_PI / 180.0);
  if (!ms_ignoreCull) {
    // The part turns about its top-left corner: the sphere sits on its centre.
    const float w = width * xscale, h = height * yscale;
    const float co = std::cos(radians), si = std::sin(radians);
    const float cx = x + (w * co + h * si) / 2.0f, cy = y + (h * co - w * si) / 2.0f;
    if (!SphereInView(cx, cy, std::sqrt(w * w + h * h) / 2.0f)) return;
  }
  if (!IsBitmap(this)) return;
  if (RefusesNineSlice(this)) return;
  DrawFrameWith(
      this, frame, 14, 15,
      [&](QJTPageEntry* e) {
        return GR_Texture_Draw_Part_Color(e, left, top, width, height, x, y, xscale, yscale, radians, c1, c2,
                                          c3, c4, alpha);
      },
      [&](int id) {
        return GR_Texture_Draw_Part_Color(id, left, top, width, height, x, y, xscale, yscale, radians, c1, c2,
                                          c3, c4, alpha);
      });
}

void CSprite::DrawTiled(float subimg, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                        float a1, float a2, float a3, float a4, uint32_t colour, float alpha) {
  if (NoFrameToDraw(this, subimg)) return;
  const int frame = FrameOf(subimg);
  if (i_kind == SPRITE_KIND_SWF) {
    DrawSWFTiled(Truncated(subimg), x, y, xscale, yscale, htiled, vtiled, a1, a2, a3, a4, colour, alpha);
    return;
  }
  if (i_kind == SPRITE_KIND_VECTOR) {
    DrawVectorTiled(x, y, xscale, yscale, htiled, vtiled, a1, a2, a3, a4, colour, alpha);
    return;
  }
  if (!IsBitmap(this)) return;
  if (RefusesNineSlice(this)) return;
  const float xo = float(i_xorigin), yo = float(i_yorigin);
  DrawFrameWith(
      this, frame, 16, 17,
      [&](QJTPageEntry* e) {
        return GR_Texture_Draw_Tiled(e, xo, yo, x, y, xscale, yscale, htiled, vtiled, a1, a2, a3, a4, colour,
                                     alpha);
      },
      [&](int id) {
        return GR_Texture_Draw_Tiled(id, xo, yo, x, y, xscale, yscale, htiled, vtiled, a1, a2, a3, a4, colour,
                                     alpha);
      });
}
