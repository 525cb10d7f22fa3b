#include "Files/Graphics/DrawPrimitives.h"

#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"

namespace {
class BatchDrawPrimitives final : public IDrawPrimitives {
 public:
  void LineStrip(const float* xy, int count) override { DrawShapes_LineStrip(xy, count, Draw_Color); }
  void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t colour) override {
    const uint32_t corners[4] = {colour, colour, colour, colour};
    DrawShapes_FilledRectangle(x1, y1, x2, y2, corners);
  }
};

BatchDrawPrimitives g_batchDrawPrimitives;
IDrawPrimitives* g_drawPrimitives = &g_batchDrawPrimitives;
}  // namespace

IDrawPrimitives* DrawPrimitives_Get() { return g_drawPrimitives; }

void DrawPrimitives_Set(IDrawPrimitives* primitives) {
  g_drawPrimitives = primitives != nullptr ? primitives : &g_batchDrawPrimitives;
}
