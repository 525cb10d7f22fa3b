// The corners, texture rectangle and six vertices of a textured quad, as
// every texture draw and the sprite drawing write them (inline: each sprite
// drawn passes through here).
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Graphics/TexturePageEntry.h"

namespace TexturedQuad {

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(Vertex) == 24, "the textured layout");

// Corners top-left, top-right, bottom-right, bottom-left.
struct Corners {
  float x[4];
  float y[4];
};

struct TexRect {
  float u0, v0, u1, v1;
};

// The local rectangle (lx0, ly0)-(lx1, ly1) around the drawing point, turned
// by `angle` unless it is below the threshold. Inlined: every sprite draw
// comes through here, and the call kept the corners in memory.
[[gnu::always_inline]] inline Corners Place(float x, float y, float lx0, float ly0, float lx1, float ly1,
                                            float angle, float threshold) {
  const float lx[4] = {lx0, lx1, lx1, lx0};
  const float ly[4] = {ly0, ly0, ly1, ly1};
  Corners c;
  if (std::fabs(angle) < threshold) {
    for (int i = 0; i < 4; ++i) {
      c.x[i] = x + lx[i];
      c.y[i] = y + ly[i];
    }
    return c;
  }
  const float cs = std::cos(angle);
  const float sn = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    c.x[i] = x + lx[i] * cs + ly[i] * sn;
    c.y[i] = y - lx[i] * sn + ly[i] * cs;
  }
  return c;
}

inline Vertex Corner(const Corners& c, int i, const TexRect& t, float z, const uint32_t colours[4]) {
  const float u = i == 1 || i == 2 ? t.u1 : t.u0;
  const float v = i >= 2 ? t.v1 : t.v0;
  return Vertex{c.x[i], c.y[i], z, colours[i], u, v};
}

constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
constexpr int kTiledOrder[6] = {0, 1, 2, 0, 2, 3};

// Six triangle-list vertices in the given corner order at depth z.
[[gnu::always_inline]] inline void Write(Vertex* v, const Corners& c, const TexRect& t, float z,
                                         const uint32_t colours[4], const int (&order)[6]) {
  for (int k = 0; k < 6; ++k) v[k] = Corner(c, order[k], t, z, colours);
}

// Write(v, c, t, z, colours, kOrder) from the four corners as numbers, the
// colours read before any store (a store through v could change them, so the
// loop reads them again after every vertex) and each corner's vertex made
// once.
[[gnu::always_inline]] inline void WriteCorners(Vertex* v, float x0, float y0, float x1, float y1, float x2,
                                                float y2, float x3, float y3, const TexRect& t, float z,
                                                const uint32_t colours[4]) {
  const uint32_t k0 = colours[0], k1 = colours[1], k2 = colours[2], k3 = colours[3];
  const Vertex a{x0, y0, z, k0, t.u0, t.v0};
  const Vertex b{x1, y1, z, k1, t.u1, t.v0};
  const Vertex d{x2, y2, z, k2, t.u1, t.v1};
  const Vertex e{x3, y3, z, k3, t.u0, t.v1};
  v[0] = a;
  v[1] = b;
  v[2] = d;
  v[3] = d;
  v[4] = e;
  v[5] = a;
}

[[gnu::always_inline]] inline void WriteList(Vertex* v, const Corners& c, const TexRect& t, float z,
                                             const uint32_t colours[4]) {
  WriteCorners(v, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3], t, z, colours);
}

// An entry's rectangle on a page with these inverse sides.
inline TexRect PageRect(const QJTPageEntry* entry, float inverseWidth, float inverseHeight) {
  return TexRect{float(entry->x) * inverseWidth, float(entry->y) * inverseHeight,
                 float(entry->x + entry->w) * inverseWidth, float(entry->y + entry->h) * inverseHeight};
}

// The quad of an entry drawn at (x, y) with its origin at (xorig, yorig),
// scaled and turned by `angle` (radians): the cropped image where it lies
// inside the untrimmed one, as Place puts it and Write(..., kOrder) writes
// it. The crop sizes are not zero.
[[gnu::always_inline]] inline void WriteEntry(Vertex* v, const QJTPageEntry* entry, float xorig, float yorig,
                                              float x, float y, float xscale, float yscale, float angle,
                                              float threshold, const TexRect& t, float z,
                                              const uint32_t colours[4]) {
  const float lx0 = (float(entry->XOffset) - xorig) * xscale;
  const float ly0 = (float(entry->YOffset) - yorig) * yscale;
  const float lx1 = lx0 + float(entry->CropWidth) * xscale;
  const float ly1 = ly0 + float(entry->CropHeight) * yscale;
  if (std::fabs(angle) < threshold) {
    // Place's corners unturned, kept as numbers rather than in its arrays.
    const float left = x + lx0, right = x + lx1, top = y + ly0, bottom = y + ly1;
    WriteCorners(v, left, top, right, top, right, bottom, left, bottom, t, z, colours);
    return;
  }
  WriteList(v, Place(x, y, lx0, ly0, lx1, ly1, angle, threshold), t, z, colours);
}

// Below this a draw's angle leaves the corners unturned.
constexpr float kRotationThreshold = 0.001f;

#if defined(__SSE2__)
// WriteEntry's unturned quad with the rectangle PageRect gives, four lanes at
// a time: the entry's first eight numbers converted in two steps, corners and
// rectangle as one vector each, the six vertices as nine 16-byte stores. Each
// lane does the scalar code's operations in its order, so every number is
// the same: float(x + w) is float(x) + float(w), both exact for 16-bit
// numbers, and no lane adds a zero it did not add before (-0 + 0 is +0).
[[gnu::always_inline]] inline void WriteUnturnedOnPage(Vertex* v, const QJTPageEntry* entry, float xorig,
                                                       float yorig, float x, float y, float xscale,
                                                       float yscale, float inverseWidth, float inverseHeight,
                                                       float z, const uint32_t colours[4]) {
  // The colours first: a store through v could change them.
  const __m128 k = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colours)));
  const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry));
  // (x, y, w, h) and (XOffset, YOffset, CropWidth, CropHeight), sign-extended.
  const __m128 source = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16));
  const __m128 crop = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(packed, packed), 16));
  const __m128 scale = _mm_setr_ps(xscale, yscale, xscale, yscale);
  // (lx0, ly0) = (offset - origin) * scale; (lx1, ly1) = (lx0, ly0) + crop size * scale.
  const __m128 near = _mm_mul_ps(_mm_sub_ps(crop, _mm_setr_ps(xorig, yorig, xorig, yorig)), scale);
  const __m128 far = _mm_add_ps(_mm_movelh_ps(near, near), _mm_mul_ps(crop, scale));
  const __m128 local = _mm_shuffle_ps(near, far, _MM_SHUFFLE(3, 2, 1, 0));
  // (left, top, right, bottom).
  const __m128 q = _mm_add_ps(_mm_setr_ps(x, y, x, y), local);
  // (u0, v0, u1, v1) = (x, y, x + w, y + h) * inverse sides.
  const __m128 ends = _mm_add_ps(_mm_movelh_ps(source, source), source);
  const __m128 t = _mm_mul_ps(_mm_shuffle_ps(source, ends, _MM_SHUFFLE(3, 2, 1, 0)),
                              _mm_setr_ps(inverseWidth, inverseHeight, inverseWidth, inverseHeight));
  const __m128 zk01 = _mm_unpacklo_ps(_mm_set1_ps(z), k);  // z, c0, z, c1
  const __m128 zk23 = _mm_unpackhi_ps(_mm_set1_ps(z), k);  // z, c2, z, c3
  float* out = reinterpret_cast<float*>(v);
  // Vertices (l t z c0 u0 v0) (r t z c1 u1 v0) (r b z c2 u1 v1) twice (l b z c3 u0 v1) (l t z c0 u0 v0).
  _mm_storeu_ps(out + 0, _mm_movelh_ps(q, zk01));                             // l t z c0
  _mm_storeu_ps(out + 4, _mm_shuffle_ps(t, q, _MM_SHUFFLE(1, 2, 1, 0)));      // u0 v0 r t
  _mm_storeu_ps(out + 8, _mm_shuffle_ps(zk01, t, _MM_SHUFFLE(1, 2, 3, 2)));   // z c1 u1 v0
  _mm_storeu_ps(out + 12, _mm_shuffle_ps(q, zk23, _MM_SHUFFLE(1, 0, 3, 2)));  // r b z c2
  _mm_storeu_ps(out + 16, _mm_shuffle_ps(t, q, _MM_SHUFFLE(3, 2, 3, 2)));     // u1 v1 r b
  _mm_storeu_ps(out + 20, _mm_shuffle_ps(zk23, t, _MM_SHUFFLE(3, 2, 1, 0)));  // z c2 u1 v1
  _mm_storeu_ps(out + 24, _mm_shuffle_ps(q, zk23, _MM_SHUFFLE(3, 2, 3, 0)));  // l b z c3
  _mm_storeu_ps(out + 28, _mm_shuffle_ps(t, q, _MM_SHUFFLE(1, 0, 3, 0)));     // u0 v1 l t
  _mm_storeu_ps(out + 32, _mm_movelh_ps(zk01, t));                            // z c0 u0 v0
}
#endif

// WriteEntry with PageRect's rectangle, for a turned quad: out of line, so
// the unturned quad written inline keeps no values across the sine's call.
[[gnu::noinline]] inline void WriteTurnedOnPage(Vertex* v, const QJTPageEntry* entry, float xorig,
                                                float yorig, float x, float y, float xscale, float yscale,
                                                float angle, float threshold, float inverseWidth,
                                                float inverseHeight, float z, const uint32_t colours[4]) {
  WriteEntry(v, entry, xorig, yorig, x, y, xscale, yscale, angle, threshold,
             PageRect(entry, inverseWidth, inverseHeight), z, colours);
}

// WriteEntry with the rectangle of the entry on a page with these inverse
// sides (PageRect's).
[[gnu::always_inline]] inline void WriteEntryOnPage(Vertex* v, const QJTPageEntry* entry, float xorig,
                                                    float yorig, float x, float y, float xscale, float yscale,
                                                    float angle, float threshold, float inverseWidth,
                                                    float inverseHeight, float z, const uint32_t colours[4]) {
#if defined(__SSE2__)
  if (std::fabs(angle) < threshold) {
    WriteUnturnedOnPage(v, entry, xorig, yorig, x, y, xscale, yscale, inverseWidth, inverseHeight, z,
                        colours);
    return;
  }
  WriteTurnedOnPage(v, entry, xorig, yorig, x, y, xscale, yscale, angle, threshold, inverseWidth,
                    inverseHeight, z, colours);
#else
  WriteEntry(v, entry, xorig, yorig, x, y, xscale, yscale, angle, threshold,
             PageRect(entry, inverseWidth, inverseHeight), z, colours);
#endif
}

}  // namespace TexturedQuad
