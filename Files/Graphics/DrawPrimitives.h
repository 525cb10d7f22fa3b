// The 2-D drawing primitives that resources draw themselves with (paths as
// line strips, motion grids as filled rectangles). Unless something else is
// installed they go into the vertex batch through the shapes of DrawShapes.h
// (current drawing alpha and depth, the solid white texture); tests install
// a recorder.
#pragma once

#include <cstdint>

class IDrawPrimitives {
 public:
  virtual ~IDrawPrimitives() = default;
  // A line strip through count points (xy holds x0, y0, x1, y1 ...) in the
  // current drawing colour at the current depth.
  virtual void LineStrip(const float* xy, int count) = 0;
  // A filled rectangle between two corners, every corner in colour
  // (red + green * 256 + blue * 65536).
  virtual void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t colour) = 0;
};

// Never null. Null installs the batched primitives again.
IDrawPrimitives* DrawPrimitives_Get();
void DrawPrimitives_Set(IDrawPrimitives* primitives);
