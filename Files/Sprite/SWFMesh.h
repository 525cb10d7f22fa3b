// Turning one triangulated shape into triangles of the vertex batch: every
// vertex placed by the caller's matrix and coloured through a colour
// transform; fills solid, per-vertex coloured, gradient or bitmap textured;
// strokes as their own meshes; and, when asked, a fringe along the outer
// edges for anti-aliasing. The caller sets the stencil and other states;
// only the texture wrap of stage 0 changes here. Main thread only: the
// vertices are transformed into static scratch buffers.
#pragma once

#include <cstdint>

#include "Files/Sprite/SWFData.h"

class CSprite;

// Vertices a subshape may have (indices keep 16 bits).
constexpr uint32_t kSWFMaxVerts = 65536;

struct ShapeDrawParams {
  qjMatrix matrix = {};  // shape space to the batch's space
  float aaWidth = 1.0f;  // fringe width in shape units
  bool aa = false;
  bool texturedSolids = false;  // solids and strokes in the textured layout, with texture and (u, v)
  qjMatrix gradientNormaliser = {};
  // Red, green, blue, alpha each: colours 0-255, multiply terms in 1/256.
  int32_t drawColour[4] = {255, 255, 255, 255};
  int32_t fringeColour[4] = {255, 255, 255, 0};
  int32_t multiply[4] = {256, 256, 256, 256};
  int32_t add[4] = {};
  int32_t fringeAdd[4] = {};
  Texture* texture = nullptr;
  float u = 0.0f, v = 0.0f;
};

// One colour through the transform: per channel
// clamp((((s * d) >> 8) * m >> 8) + a, 0, 255), red in the low byte.
uint32_t SWF_TransformColour(uint32_t source, const int32_t* draw, const int32_t* multiply,
                             const int32_t* add);

// Draws the shape; answers the triangles submitted (two per fringe edge
// plus every mesh triangle). `sprite` gives the dictionary of bitmap fills
// and the page entries of packed gradients and bitmaps.
int SWF_DrawShapeMesh(const CSprite& sprite, const Vector_Shape& shape, const ShapeDrawParams& params);

// a x b: a applies first.
qjMatrix SWF_Product(const qjMatrix& a, const qjMatrix& b);

// The gradient square (-16384..16384) onto texture coordinates 0..1.
qjMatrix SWF_GradientNormaliser();
