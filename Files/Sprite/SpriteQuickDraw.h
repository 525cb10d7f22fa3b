// The commonest sprite draw as one inline piece, for the drawing members and
// the draw_sprite_ext built-in, and the culling volume it shares with them.
// Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawPageLookup.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/QuadLane.h"
#include "Files/Graphics/TexturedQuad.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Sprite/Sprite.h"

namespace SpriteQuick {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// What culling needs of the world matrix and the view frustum, kept until a
// matrix changes: every sprite of a room is tested against it, and fetching
// the matrix and its scale per sprite was most of a room's drawing time.
struct CullVolume {
  uint32_t stamp = 0;
  bool built = false;
  float world[16] = {};
  float scale = 0.0f;  // the largest axis scale of the world matrix
  float negatedScale = -0.0f;
  bool identity = false;  // the world matrix is the identity (the usual 2-D case)
  // The six frustum planes by component, so the six tests run side by side;
  // two more planes nothing lies outside of fill the rows to eight.
  alignas(16) float a[8] = {}, b[8] = {}, c[8] = {}, d[8] = {};
  // The usual 2-D view: the world matrix the identity, the first two planes
  // facing along x, the next two along y and the last two along z, each with
  // a component of exactly 1 or -1 and none other. For a finite point a
  // plane's sum is then that one coordinate, negated where the component is
  // -1, plus d: the number the full sum gives, without the products.
  bool axisAligned = false;
  alignas(16) uint32_t flip[8] = {};  // the sign bit where the component is -1
  // The matrix stamp the volume was built at when it is built and axis
  // aligned, else a value no stamp has: the quick draw's one test of the
  // volume (with the frustum's own dirty mark).
  uint64_t axisAlignedStamp = ~uint64_t(0);
};

extern CullVolume g_cullVolume;

// GR_Texture_Draw of an entry in the case nearly every sprite draw is, its
// quad written straight into the open batch: crop sizes set, the page in
// memory and drawable without asking the loader, the batch open for that page (see
// QuadLane.h). The same vertices as GR_Texture_Draw's. False, having drawn
// nothing, when GR_Texture_Draw must draw it.
[[gnu::always_inline]] inline bool DrawEntryDirect(const QJTPageEntry* entry, float xo, float yo, float x,
                                                   float y, float xscale, float yscale, float radians,
                                                   uint32_t colour, float alpha) {
  if (entry == nullptr || entry->CropWidth == 0 || entry->CropHeight == 0) return false;
  const TextureTableEntry* page = GR_Texture_DrawablePage(entry->tp);
  if (page == nullptr) return false;
  const uint32_t* colours = Graphics::ColourWords(colour, alpha);
  if (!QuadLane_Takes(page->texture)) return false;
  TexturedQuad::WriteEntryOnPage(static_cast<TexturedQuad::Vertex*>(QuadLane_TakeAccepted()), entry, xo, yo,
                                 x, y, xscale, yscale, radians, TexturedQuad::kRotationThreshold,
                                 page->inverseTextureWidth, page->inverseTextureHeight, GR_Depth, colours);
  return true;
}

#if defined(__SSE__)
// The planes' test for an axis-aligned volume, whose world matrix is the
// identity, for a point with finite coordinates; `limit` is minus the scaled
// radius.
[[gnu::always_inline]] inline bool AxisAlignedInView(const CullVolume& volume, float px, float py, float pz,
                                                     float limit) {
  // Lanes x, x, y, y and z, z, z, z (the last two against d = infinity).
  const __m128 xxyy = _mm_set_ps(py, py, px, px);
  const __m128 first = _mm_add_ps(_mm_xor_ps(xxyy, _mm_load_ps(reinterpret_cast<const float*>(volume.flip))),
                                  _mm_load_ps(volume.d));
  const __m128 second =
      _mm_add_ps(_mm_xor_ps(_mm_set1_ps(pz), _mm_load_ps(reinterpret_cast<const float*>(volume.flip + 4))),
                 _mm_load_ps(volume.d + 4));
  const __m128 limits = _mm_set1_ps(limit);
  return _mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(first, limits), _mm_cmplt_ps(second, limits))) == 0;
}

// The same test for any point. One with an infinite or NaN coordinate is in
// view: the full test carries it through the matrix, where a zero times that
// coordinate makes every plane's sum NaN, and no NaN compares below the
// limit. The lanes answer "in view" for nearly every drawn point, so the
// finiteness is asked only of a point they would cull.
[[gnu::always_inline]] inline bool AxisAlignedInViewAnyPoint(const CullVolume& volume, float px, float py,
                                                             float pz, float limit) {
  if (__builtin_expect(AxisAlignedInView(volume, px, py, pz, limit), 1)) return true;
  return !(std::isfinite(px) && std::isfinite(py) && std::isfinite(pz));
}

// The commonest sprite draw whole, without a call: a bitmap sprite without
// nine-slice settings, a frame it has, culled against a current 2-D volume,
// white at the alpha of the last white draw, the frame's entry with its crop
// sizes set on a page drawable without asking the loader, and the batch's
// quad lane open for that page. True when it was drawn or culled; false, having done
// nothing, when Draw's full path must take it. What it writes is what that
// path writes.
[[gnu::always_inline]] inline bool Draw(const CSprite* sprite, float subimg, float x, float y, float xscale,
                                        float yscale, float angle, uint32_t colour, float alpha) {
  if (!(subimg >= 0.0f && subimg < float(sprite->i_numFrames))) return false;
  if (sprite->i_kind != SPRITE_KIND_BITMAP || sprite->i_nineSlice != nullptr ||
      sprite->i_pageEntries == nullptr)
    return false;
  const float z = GR_Depth;
  if (!CSprite::ms_ignoreCull) {
    const CullVolume& volume = g_cullVolume;
    if (volume.axisAlignedStamp != Graphics::m_MatrixStamp || Graphics::m_ViewFrustumDirty) return false;
    const float cull = float(sprite->i_cullRadius);
    const float radius = std::max(std::fabs(xscale) * cull, std::fabs(yscale) * cull);
    // -(scale * radius), the product's rounding being the same either sign.
    if (!AxisAlignedInViewAnyPoint(volume, x, y, z, volume.negatedScale * radius)) return true;
  }
  // Other colours and alphas need GetColourArray's call: the full path's.
  if (Graphics::CachedWhite(colour, alpha) == nullptr) return false;
  return DrawEntryDirect(sprite->i_pageEntries[int(subimg)], float(sprite->i_xorigin),
                         float(sprite->i_yorigin), x, y, xscale, yscale, angle * kDegreesToRadians, colour,
                         alpha);
}
#endif

}  // namespace SpriteQuick
