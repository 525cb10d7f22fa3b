#include "Files/Graphics/DrawShapes.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/Transforms3D.h"

float g_CoordFixScaleX = 1.0f;
float g_CoordFixScaleY = 1.0f;

namespace {

constexpr int kMaxSteps = 64;
constexpr int kTableSize = 68;
constexpr float kPi = 3.14159265358979323846f;
constexpr uint32_t kButtonLight = 0xFFFFFFu;
constexpr uint32_t kButtonDark = 0x808080u;

int g_circle_steps = 0;
float g_circle_cos[kTableSize];
float g_circle_sin[kTableSize];

void BuildCircleTables(int steps) {
  g_circle_steps = steps;
  for (int i = 0; i <= steps; ++i) {
    const float angle = 2.0f * kPi * float(i) / float(steps);
    g_circle_cos[i] = std::cos(angle);
    g_circle_sin[i] = std::sin(angle);
  }
  // The closing entry repeats the first exactly, so rims join without a gap.
  g_circle_cos[steps] = g_circle_cos[0];
  g_circle_sin[steps] = g_circle_sin[0];
}

struct CircleTablesAtStart {
  CircleTablesAtStart() { BuildCircleTables(24); }
} g_circleTablesAtStart;

float FixX(float x) { return x + 0.01f * g_CoordFixScaleX; }
float FixY(float y) { return y + 0.01f * g_CoordFixScaleY; }

uint32_t WithAlpha(uint32_t colour) { return (colour & 0xFFFFFFu) | (uint32_t(Draw_Alpha) << 24); }

// A right or bottom edge on a whole pixel moves just past it.
float PastWhole(float edge) { return std::floor(edge) == edge ? edge + 0.01f : edge; }

template <typename Vertex>
Vertex* Alloc(int type, int count) {
  return static_cast<Vertex*>(Graphics::AllocVerts(type, g_SolidWhiteTexturePtr, int(sizeof(Vertex)), count));
}

PrimVertex16 V16(float x, float y, uint32_t colour) { return PrimVertex16{x, y, GR_Depth, colour}; }
PrimVertex24 V24(float x, float y, uint32_t colour) {
  return PrimVertex24{x, y, GR_Depth, colour, 0.0f, 0.0f};
}

struct Edges {
  float left, top, right, bottom;
};

Edges Order(float x1, float y1, float x2, float y2) {
  return Edges{std::min(x1, x2), std::min(y1, y2), PastWhole(std::max(x1, x2)), PastWhole(std::max(y1, y2))};
}

// Colours already carry their alpha.
void FilledRectangle(float x1, float y1, float x2, float y2, const uint32_t c[4]) {
  const Edges e = Order(x1, y1, x2 + g_CoordFixScaleX, y2 + g_CoordFixScaleY);
  PrimVertex24* v = Alloc<PrimVertex24>(ePrimTriangleList, 6);
  if (v == nullptr) return;
  v[0] = V24(e.left, e.top, c[0]);
  v[1] = V24(e.right, e.top, c[1]);
  v[2] = V24(e.right, e.bottom, c[2]);
  v[3] = v[2];
  v[4] = V24(e.left, e.bottom, c[3]);
  v[5] = v[0];
}

void OutlineRectangle(float x1, float y1, float x2, float y2, const uint32_t c[4]) {
  const Edges e = Order(FixX(x1), FixY(y1), FixX(x2), FixY(y2));
  const PrimVertex24 corners[4] = {V24(e.left, e.top, c[0]), V24(e.right, e.top, c[1]),
                                   V24(e.right, e.bottom, c[2]), V24(e.left, e.bottom, c[3])};
  if (PrimVertex24* v = Alloc<PrimVertex24>(ePrimLineStrip, 5)) {
    std::copy(corners, corners + 4, v);
    v[4] = corners[0];
  }
  // Line rasterisation leaves out a strip's last pixel; the points light
  // every corner.
  if (PrimVertex24* v = Alloc<PrimVertex24>(ePrimPointList, 4)) std::copy(corners, corners + 4, v);
}

void SameFour(uint32_t colour, uint32_t out[4]) { std::fill(out, out + 4, colour); }

void Ellipse(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
  const float cx = (x1 + x2) / 2.0f;
  const float cy = (y1 + y2) / 2.0f;
  const float rx = std::fabs(x1 - x2) / 2.0f;
  const float ry = std::fabs(y1 - y2) / 2.0f;
  const int steps = g_circle_steps;
  if (outline) {
    PrimVertex16* v = Alloc<PrimVertex16>(ePrimLineStrip, steps + 1);
    if (v == nullptr) return;
    for (int i = 0; i <= steps; ++i) v[i] = V16(cx + g_circle_cos[i] * rx, cy + g_circle_sin[i] * ry, edge);
    return;
  }
  PrimVertex16* v = Alloc<PrimVertex16>(ePrimTriangleList, steps * 3);
  if (v == nullptr) return;
  for (int i = 0; i < steps; ++i) {
    *v++ = V16(cx, cy, centre);
    *v++ = V16(cx + g_circle_cos[i] * rx, cy + g_circle_sin[i] * ry, edge);
    *v++ = V16(cx + g_circle_cos[i + 1] * rx, cy + g_circle_sin[i + 1] * ry, edge);
  }
}

void RoundRect(const Edges& e, float rx, float ry, uint32_t centre, uint32_t edge, bool outline) {
  const float cx = (e.left + e.right) / 2.0f;
  const float cy = (e.top + e.bottom) / 2.0f;
  const float w = std::fabs(e.right - e.left);
  const float h = std::fabs(e.bottom - e.top);
  const float a = std::min(w, rx) / 2.0f;
  const float b = std::min(h, ry) / 2.0f;
  const float dx = w / 2.0f - a;
  const float dy = h / 2.0f - b;
  const int steps = g_circle_steps;
  const int q = steps / 4;
  // Four quarter arcs, each around its own corner centre, then the first
  // point again: steps + 5 points.
  const float arcX[4] = {cx + dx, cx - dx, cx - dx, cx + dx};
  const float arcY[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
  float px[kMaxSteps + 5];
  float py[kMaxSteps + 5];
  int n = 0;
  for (int arc = 0; arc < 4; ++arc) {
    const int last = arc == 3 ? steps : (arc + 1) * q;
    for (int i = arc * q; i <= last; ++i) {
      px[n] = arcX[arc] + g_circle_cos[i] * a;
      py[n] = arcY[arc] + g_circle_sin[i] * b;
      ++n;
    }
  }
  px[n] = px[0];
  py[n] = py[0];
  ++n;
  if (outline) {
    PrimVertex24* v = Alloc<PrimVertex24>(ePrimLineStrip, n);
    if (v == nullptr) return;
    for (int k = 0; k < n; ++k) v[k] = V24(px[k], py[k], edge);
    return;
  }
  PrimVertex24* v = Alloc<PrimVertex24>(ePrimTriangleList, (n - 1) * 3);
  if (v == nullptr) return;
  for (int k = 0; k + 1 < n; ++k) {
    *v++ = V24(cx, cy, centre);
    *v++ = V24(px[k], py[k], edge);
    *v++ = V24(px[k + 1], py[k + 1], edge);
  }
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
              uint32_t c3, bool outline) {
  const PrimVertex24 corners[3] = {V24(FixX(x1), FixY(y1), c1), V24(FixX(x2), FixY(y2), c2),
                                   V24(FixX(x3), FixY(y3), c3)};
  PrimVertex24* v = Alloc<PrimVertex24>(outline ? ePrimLineStrip : ePrimTriangleList, outline ? 4 : 3);
  if (v == nullptr) return;
  std::copy(corners, corners + 3, v);
  if (outline) v[3] = corners[0];
}

void Point(float x, float y, uint32_t colour) {
  PrimVertex16* v = Alloc<PrimVertex16>(ePrimPointList, 1);
  if (v != nullptr) v[0] = V16(FixX(x), FixY(y), colour);
}

void Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
  PrimVertex16* v = Alloc<PrimVertex16>(ePrimLineList, 2);
  if (v == nullptr) return;
  v[0] = V16(FixX(x1), FixY(y1), c1);
  v[1] = V16(FixX(x2), FixY(y2), c2);
}

void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
  const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (length == 0.0f) return;
  const float h = width / 2.0f;
  const float ox = h * (y2 - y1) / length;
  const float oy = h * (x2 - x1) / length;
  x1 = FixX(x1);
  y1 = FixY(y1);
  x2 = FixX(x2);
  y2 = FixY(y2);
  PrimVertex16* v = Alloc<PrimVertex16>(ePrimTriangleList, 6);
  if (v == nullptr) return;
  v[0] = V16(x1 - ox, y1 + oy, c1);
  v[1] = V16(x2 - ox, y2 + oy, c2);
  v[2] = V16(x2 + ox, y2 - oy, c2);
  v[3] = v[2];
  v[4] = V16(x1 + ox, y1 - oy, c1);
  v[5] = v[0];
}

}  // namespace

void QJKZL_draw_point(float x, float y) { Point(x, y, Draw_Color); }

void QJKZL_draw_point_ext(float x, float y, uint32_t colour) { Point(x, y, WithAlpha(colour)); }

void GR_Draw_Line(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, Draw_Color, Draw_Color); }

void GR_Draw_Line_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
  Line(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2));
}

void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width) {
  WideLine(x1, y1, x2, y2, width, Draw_Color, Draw_Color);
}

void GR_Draw_Line_Width_Ext(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
  WideLine(x1, y1, x2, y2, width, WithAlpha(c1), WithAlpha(c2));
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, Draw_Color, Draw_Color, Draw_Color, outline);
}

void GR_Draw_Triangle_Ext(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1,
                          uint32_t c2, uint32_t c3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), outline);
}

void QJKZL_draw_rectangle(float x1, float y1, float x2, float y2, bool outline) {
  GR_Draw_Rectangle_Ext(x1, y1, x2, y2, Draw_Color, Draw_Color, Draw_Color, Draw_Color, outline);
}

void GR_Draw_Rectangle_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, bool outline) {
  const uint32_t c[4] = {WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), WithAlpha(c4)};
  if (outline) {
    OutlineRectangle(x1, y1, x2, y2, c);
  } else {
    FilledRectangle(x1, y1, x2, y2, c);
  }
}

void GR_Draw_Circle(float x, float y, float r, bool outline) {
  Ellipse(x - r, y - r, x + r, y + r, Draw_Color, Draw_Color, outline);
}

void GR_Draw_Circle_Ext(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline) {
  Ellipse(x - r, y - r, x + r, y + r, WithAlpha(centre), WithAlpha(edge), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
  Ellipse(x1, y1, x2, y2, Draw_Color, Draw_Color, outline);
}

void GR_Draw_Ellipse_Ext(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge,
                         bool outline) {
  Ellipse(x1, y1, x2, y2, WithAlpha(centre), WithAlpha(edge), outline);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline) {
  RoundRect(Order(x1, y1, x2, y2), rx, ry, Draw_Color, Draw_Color, outline);
}

void GR_Draw_RoundRect_Ext(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre,
                           uint32_t edge, bool outline) {
  RoundRect(Order(x1, y1, x2, y2), rx, ry, WithAlpha(centre), WithAlpha(edge), outline);
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
  const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (length == 0.0f) return;
  Line(x1, y1, x2, y2, Draw_Color, Draw_Color);
  const float s = std::min(size, length);
  const float dx = (x2 - x1) * s / length;
  const float dy = (y2 - y1) * s / length;
  PrimVertex24* v = Alloc<PrimVertex24>(ePrimTriangleList, 3);
  if (v == nullptr) return;
  v[0] = V24(FixX(x2 - dx - dy / 3.0f), FixY(y2 - dy + dx / 3.0f), Draw_Color);
  v[1] = V24(FixX(x2), FixY(y2), Draw_Color);
  v[2] = V24(FixX(x2 - dx + dy / 3.0f), FixY(y2 - dy - dx / 3.0f), Draw_Color);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool raised) {
  const uint32_t light = WithAlpha(kButtonLight);
  const uint32_t dark = WithAlpha(kButtonDark);
  const uint32_t topLeft = raised ? light : dark;
  const uint32_t bottomRight = raised ? dark : light;
  if (PrimVertex24* v = Alloc<PrimVertex24>(ePrimTriangleList, 3)) {
    v[0] = V24(FixX(x1), FixY(y1), topLeft);
    v[1] = V24(FixX(x2), FixY(y1), topLeft);
    v[2] = V24(FixX(x1), FixY(y2), topLeft);
  }
  if (PrimVertex24* v = Alloc<PrimVertex24>(ePrimTriangleList, 3)) {
    v[0] = V24(FixX(x1), FixY(y2), bottomRight);
    v[1] = V24(FixX(x2), FixY(y1), bottomRight);
    v[2] = V24(FixX(x2), FixY(y2), bottomRight);
  }
  uint32_t face[4];
  SameFour(WithAlpha(Draw_Color), face);
  FilledRectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, face);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back,
                       uint32_t minColour, uint32_t midColour, uint32_t maxColour, int direction,
                       bool showBack, bool showBorder) {
  uint32_t c[4];
  const uint32_t black = WithAlpha(0);
  if (showBack) {
    SameFour(WithAlpha(back), c);
    FilledRectangle(x1, y1, x2, y2, c);
    if (showBorder) {
      SameFour(black, c);
      OutlineRectangle(x1, y1, x2, y2, c);
    }
  }
  // Also turns a NaN amount into 0.
  amount = amount > 0.0f ? std::min(amount, 100.0f) : 0.0f;
  if (amount == 0.0f) return;
  const float f = amount / 100.0f;
  switch (direction) {
    case 1:
      x1 = x2 - f * (x2 - x1);
      break;
    case 2:
      y2 = y1 + f * (y2 - y1);
      break;
    case 3:
      y1 = y2 - f * (y2 - y1);
      break;
    default:
      x2 = x1 + f * (x2 - x1);
      break;
  }
  const uint32_t colour = amount > 50.0f ? GR_Color_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                         : GR_Color_Merge(minColour, midColour, amount / 50.0f);
  SameFour(WithAlpha(colour), c);
  FilledRectangle(x1, y1, x2, y2, c);
  if (showBorder) {
    SameFour(black, c);
    OutlineRectangle(x1, y1, x2, y2, c);
  }
}

void GR_Draw_Circle_Precision(int steps) {
  steps = std::clamp(steps, 4, kMaxSteps);
  BuildCircleTables(steps & ~3);
}

int GR_Draw_Get_Circle_Precision() { return g_circle_steps; }

void DrawShapes_FilledRectangle(float x1, float y1, float x2, float y2, const uint32_t colours[4]) {
  uint32_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = WithAlpha(colours[i]);
  FilledRectangle(x1, y1, x2, y2, c);
}

void DrawShapes_LineStrip(const float* xy, int count, uint32_t colour) {
  if (count <= 0) return;
  PrimVertex16* v = Alloc<PrimVertex16>(ePrimLineStrip, count);
  if (v == nullptr) return;
  for (int i = 0; i < count; ++i) v[i] = V16(xy[2 * i], xy[2 * i + 1], colour);
}
