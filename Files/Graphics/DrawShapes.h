// The 2-D shapes scripts draw without a sprite: points, lines, wide lines,
// triangles, rectangles, ellipses, rounded rectangles, arrows, buttons and
// health bars. Every shape is written straight into the vertex batch
// (Graphics::AllocVerts) on the solid white texture, so the vertex colour
// alone decides the colour, and every vertex lies at GR_Depth. Colours are in
// the script layout; the alpha is always Draw_Alpha.
//
// Points, lines and outlines sit 0.01 past the pixel corner (scaled by
// g_CoordFixScaleX/Y) so rasterisers light the pixel they name; filled
// rectangles instead reach one pixel past their second corner, so they cover
// the pixels of both corners. Main thread only.
#pragma once

#include <cstdint>

// Scale of the 0.01 pixel offsets (both 1.0).
extern float g_CoordFixScaleX;
extern float g_CoordFixScaleY;

// Batch vertex layouts.
struct PrimVertex16 {
  float x, y, z;
  uint32_t colour;
};
struct PrimVertex24 {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(PrimVertex16) == 16 && sizeof(PrimVertex24) == 24, "the built-in vertex layouts");

// Primitive types of the batch.
enum ePrimType : int {
  ePrimPointList = 1,
  ePrimLineList = 2,
  ePrimLineStrip = 3,
  ePrimTriangleList = 4,
  ePrimTriangleStrip = 5,
  ePrimTriangleFan = 6,
};

void QJKZL_draw_point(float x, float y);
void QJKZL_draw_point_ext(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Line_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
// Nothing for a zero-length line.
void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width);
void GR_Draw_Line_Width_Ext(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_Triangle_Ext(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1,
                          uint32_t c2, uint32_t c3, bool outline);
void QJKZL_draw_rectangle(float x1, float y1, float x2, float y2, bool outline);
// Corner colours top-left, top-right, bottom-right, bottom-left.
void GR_Draw_Rectangle_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_Circle_Ext(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Ellipse_Ext(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge,
                         bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline);
void GR_Draw_RoundRect_Ext(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre,
                           uint32_t edge, bool outline);
// Nothing for a zero-length arrow.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool raised);
// Amount 0-100 (clamped); direction 0 left, 1 right, 2 top, 3 bottom edge kept.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back,
                       uint32_t minColour, uint32_t midColour, uint32_t maxColour, int direction,
                       bool showBack, bool showBorder);

// Steps of circles and ellipses: 4-64 in multiples of 4 (start 24).
void GR_Draw_Circle_Precision(int steps);
int GR_Draw_Get_Circle_Precision();

// The filled rectangle and outline rules on their own (motion grids, paths).
void DrawShapes_FilledRectangle(float x1, float y1, float x2, float y2, const uint32_t colours[4]);
void DrawShapes_LineStrip(const float* xy, int count, uint32_t colour);
