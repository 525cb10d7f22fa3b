#include "Files/Graphics/DrawPrimitives.h"

namespace {
class NullDrawPrimitives final : public IDrawPrimitives {
 public:
  void LineStrip(const float*, int) override {}
  void FilledRectangle(float, float, float, float, uint32_t) override {}
};

NullDrawPrimitives g_nullDrawPrimitives;
IDrawPrimitives* g_drawPrimitives = &g_nullDrawPrimitives;
}  // namespace

IDrawPrimitives* DrawPrimitives_Get() { return g_drawPrimitives; }

void DrawPrimitives_Set(IDrawPrimitives* primitives) {
  g_drawPrimitives = primitives != nullptr ? primitives : &g_nullDrawPrimitives;
}
