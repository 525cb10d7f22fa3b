// The 2-D drawing primitives that resources draw themselves with (paths as
// line strips, motion grids as filled rectangles). The primitives layer
// installs its implementation, which applies the current drawing colour,
// alpha and depth and batches on the solid white texture; with nothing
// installed a null one draws nothing, and tests install a recorder.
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

// Never null. Null installs the null primitives again.
IDrawPrimitives* DrawPrimitives_Get();
void DrawPrimitives_Set(IDrawPrimitives* primitives);
