// Clears, points, lines, rectangles, rounded rectangles, triangles, circles,
// ellipses, arrows, buttons, health bars, paths and primitives built vertex
// by vertex. Each handler reads its arguments and calls one shape of the
// drawing module, which puts the vertices in the batch.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/UserPrimitives.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "Files/Support/Colour.h"

namespace {

// ORed into the colour by draw_clear, so the clear is opaque whatever the script's top byte holds:
// 0x0000FF becomes 0xFF0000FF.
constexpr uint32_t kOpaqueAlpha = 0xFF000000u;
// Used for both radii by the rounded-rectangle built-ins that take no radius arguments.
constexpr float kDefaultCornerRadius = 10;

// Arguments read as floats from `first` on.
struct Floats {
  // Room for eight, so count must not exceed 8; the largest run read below is the six coordinates
  // of a triangle. Elements past count stay unset.
  float value[8];
  Floats(RValue* arguments, int first, int count) {
    for (int i = 0; i < count; ++i) value[i] = QJGetFloat(arguments, first + i);
  }
  float operator[](int i) const { return value[i]; }
};

// The signed integer is reinterpreted bit for bit, so -1 becomes 0xFFFFFFFF and a set top bit
// survives.
uint32_t Colour(RValue* arguments, int index) { return static_cast<uint32_t>(QJGetInt32(arguments, index)); }

// The index is tested first so that nothing past the passed arguments is read. The mask removes
// the bits of the kind field that are not part of the type.
bool Given(const RValue* arguments, int argumentCount, int index) {
  return index < argumentCount && (arguments[index].kind & KIND_MASK) != VALUE_UNDEFINED;
}

void F_DrawClear(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Draw_Clear(Colour(arguments, 0) | kOpaqueAlpha);
}

void F_DrawClearAlpha(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const uint32_t colour = Colour(arguments, 0);
  GR_Draw_Clear_Alpha(colour, QJGetFloat(arguments, 1));
}

void F_DrawClearDepth(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Checks the count the script passed and returns after the error, so a wrong call clears
  // nothing.
  if (argumentCount != 1) {
    QJError("draw_clear_depth() - should be passed a single parameter");
    return;
  }
  GR_Draw_Clear_Depth(QJGetFloat(arguments, 0));
}

void F_DrawClearStencil(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount != 1) {
    QJError("draw_clear_stencil() - should be passed a single parameter");
    return;
  }
  GR_Draw_Clear_Stencil(QJGetInt32(arguments, 0));
}

// Each buffer is cleared only when its argument is given; colour and alpha
// come as a pair.
void F_DrawClearExt(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // A call without arguments is accepted and clears nothing.
  if (argumentCount == 0) return;
  const bool colour = Given(arguments, argumentCount, 0);
  const bool alpha = Given(arguments, argumentCount, 1);
  // Colour and alpha must both be given or both be left undefined. draw_clear_ext(undefined,
  // undefined, 1) passes both tests and clears only the depth buffer.
  if (colour && !alpha) {
    QJError("draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
    return;
  }
  if (alpha && !colour) {
    QJError("draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
    return;
  }
  // Depth and stencil are independent of each other and of the colour pair.
  const bool depth = Given(arguments, argumentCount, 2);
  const bool stencil = Given(arguments, argumentCount, 3);
  uint32_t word = 0;
  // Alpha is ORed into the top byte, so bits the script's colour already has there stay set.
  if (colour) word = Colour(arguments, 0) | (AlphaByteTruncated(QJGetFloat(arguments, 1)) << 24);
  // A buffer that is not cleared gets a false flag and a 0. Its argument is not read at all, so an
  // undefined value never reaches the number readers.
  GR_Draw_Clear_Ext(colour, word, depth, depth ? QJGetFloat(arguments, 2) : 0, stencil,
                    stencil ? QJGetInt32(arguments, 3) : 0);
}

void F_DrawPoint(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 2);
  QJKZL_draw_point(f[0], f[1]);
}

void F_DrawPointExt(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 2);
  QJKZL_draw_point_ext(f[0], f[1], Colour(arguments, 2));
}

void F_DrawLine(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_Line(f[0], f[1], f[2], f[3]);
}

void F_DrawLineWidth(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 5);
  GR_Draw_Line_Width(f[0], f[1], f[2], f[3], f[4]);
}

void F_DrawLineExt(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_Line_Ext(f[0], f[1], f[2], f[3], Colour(arguments, 4), Colour(arguments, 5));
}

void F_DrawLineWidthExt(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 5);
  // The width takes index 4, which moves the two colours to 5 and 6, one place later than in
  // F_DrawLineExt.
  GR_Draw_Line_Width_Ext(f[0], f[1], f[2], f[3], f[4], Colour(arguments, 5), Colour(arguments, 6));
}

void F_DrawRectangle(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  QJKZL_draw_rectangle(f[0], f[1], f[2], f[3], QJGetBool(arguments, 4));
}

// One colour per corner, at 4 to 7. The corners are read first, in order; the colours and the flag
// are read inside the call's argument list, where C++ leaves the order of evaluation open.
void F_DrawRectangleExt(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_Rectangle_Ext(f[0], f[1], f[2], f[3], Colour(arguments, 4), Colour(arguments, 5),
                        Colour(arguments, 6), Colour(arguments, 7), QJGetBool(arguments, 8));
}

void F_DrawRoundRect(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_RoundRect(f[0], f[1], f[2], f[3], kDefaultCornerRadius, kDefaultCornerRadius,
                    QJGetBool(arguments, 4));
}

// The radii (arguments 4 and 5) are read before the corners, so a bad radius
// is the error reported first.
void F_DrawRoundRect_EXT(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats radii(arguments, 4, 2);
  const Floats f(arguments, 0, 4);
  // The flag is read as a float and counts when above 0, so 0.25 is true while 0 and -1 are false.
  // The colour variants use QJGetBool instead.
  GR_Draw_RoundRect(f[0], f[1], f[2], f[3], radii[0], radii[1], QJGetFloat(arguments, 6) > 0);
}

void F_DrawRoundRectColour(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_RoundRect_Ext(f[0], f[1], f[2], f[3], kDefaultCornerRadius, kDefaultCornerRadius,
                        Colour(arguments, 4), Colour(arguments, 5), QJGetBool(arguments, 6));
}

void F_DrawRoundRectColour_EXT(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The radii come first here for the same reason as in F_DrawRoundRect_EXT; the colours then
  // follow at 6 and 7.
  const Floats radii(arguments, 4, 2);
  const Floats f(arguments, 0, 4);
  GR_Draw_RoundRect_Ext(f[0], f[1], f[2], f[3], radii[0], radii[1], Colour(arguments, 6),
                        Colour(arguments, 7), QJGetBool(arguments, 8));
}

void F_DrawTriangle(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 6);
  // Same test as in F_DrawRoundRect_EXT: a value above 0 turns the flag on.
  GR_Draw_Triangle(f[0], f[1], f[2], f[3], f[4], f[5], QJGetFloat(arguments, 6) > 0);
}

void F_DrawTriangleExt(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 6);
  // The colours at 6, 7 and 8 follow the order of the three corner points.
  GR_Draw_Triangle_Ext(f[0], f[1], f[2], f[3], f[4], f[5], Colour(arguments, 6), Colour(arguments, 7),
                       Colour(arguments, 8), QJGetBool(arguments, 9));
}

void F_DrawCircle(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 3);
  GR_Draw_Circle(f[0], f[1], f[2], QJGetBool(arguments, 3));
}

void F_DrawCircleExt(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 3);
  GR_Draw_Circle_Ext(f[0], f[1], f[2], Colour(arguments, 3), Colour(arguments, 4), QJGetBool(arguments, 5));
}

void F_DrawEllipse(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_Ellipse(f[0], f[1], f[2], f[3], QJGetBool(arguments, 4));
}

void F_DrawEllipseExt(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_Ellipse_Ext(f[0], f[1], f[2], f[3], Colour(arguments, 4), Colour(arguments, 5),
                      QJGetBool(arguments, 6));
}

void F_DrawArrow(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 5);
  GR_Draw_Arrow(f[0], f[1], f[2], f[3], f[4]);
}

void F_DrawButton(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_Button(f[0], f[1], f[2], f[3], QJGetBool(arguments, 4));
}

void F_DrawHealthbar(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 5);
  // Each remaining argument is read in a statement of its own, which fixes the order in which they
  // are read; inside one call's argument list that order would be open.
  const uint32_t back = Colour(arguments, 5);
  const uint32_t low = Colour(arguments, 6);
  const uint32_t high = Colour(arguments, 7);
  const int direction = QJGetInt32(arguments, 8);
  const bool showBack = QJGetBool(arguments, 9);
  const bool showBorder = QJGetBool(arguments, 10);
  // The script gives only the two end colours. The shape also wants a middle one, which is mixed
  // here halfway between low and high.
  GR_Draw_Healthbar(f[0], f[1], f[2], f[3], f[4], back, low, Color_Merge(low, high, 0.5f), high, direction,
                    showBack, showBorder);
}

void F_DrawPath(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // An index without a path gives null, which is reported as a script error, and nothing is drawn.
  const CPath* path = Path_Data(QJGetInt32(arguments, 0));
  if (path == nullptr) {
    QJError("Trying to drawn non-existing path.");
    return;
  }
  // With argument 3 true the position arguments are not read: the path gets 0, 0 and the flag.
  // Otherwise arguments 1 and 2 are read and passed as the position.
  if (QJGetBool(arguments, 3)) {
    path->Draw(0, 0, true);
    return;
  }
  const Floats f(arguments, 1, 2);
  path->Draw(f[0], f[1], false);
}

void F_DrawSetCirclePrecision(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Draw_Circle_Precision(QJGetInt32(arguments, 0));
}

void F_DrawGetCirclePrecision(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Draw_Get_Circle_Precision());
}

void F_DrawPrimitiveBegin(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Passes -1 in the place where the textured form passes its texture, and does not look at the
  // answer.
  GR_Draw_Primitive_Begin(QJGetInt32(arguments, 0), -1);
}

void F_DrawPrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int kind = QJGetInt32(arguments, 0);
  // The kind is read in the statement before, so it is read ahead of the texture. A false answer
  // from the drawing module is reported as an illegal texture.
  if (!GR_Draw_Primitive_Begin(kind, QJGetPtrOrInt(arguments, 1))) QJError("%s", kIllegalTextureMessage);
}

// The vertex built-ins are separate script calls between a begin and an end. No state is kept here
// from one to the next; the drawing module holds the open primitive.
void F_DrawVertex(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 2);
  GR_Draw_Vertex(f[0], f[1]);
}

void F_DrawVertexColor(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 2);
  // Alpha is a float argument of its own here and is not packed into the colour.
  GR_Draw_Vertex_Color(f[0], f[1], Colour(arguments, 2), QJGetFloat(arguments, 3));
}

void F_DrawVertexTexture(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  GR_Draw_Vertex_Texture(f[0], f[1], f[2], f[3]);
}

void F_DrawVertexTextureColor(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const Floats f(arguments, 0, 4);
  // Position and texture coordinates fill the four floats, so the colour moves to index 4 and
  // alpha to 5.
  GR_Draw_Vertex_Texture_Color(f[0], f[1], f[2], f[3], Colour(arguments, 4), QJGetFloat(arguments, 5));
}

void F_DrawPrimitiveEnd(RValue&, CInstance*, CInstance*, int, RValue*) { GR_Draw_Primitive_End(); }

}  // namespace

// Binds the handlers to their script names. The number given to Padded is one more than the
// highest argument index the handler reads: F_DrawHealthbar reads up to index 10 and so uses 11. A
// handler that starts to read a further argument needs its number raised with it.
void InstallPrimitiveFunctions() {
  Function_Replace("draw_clear", Padded<1, F_DrawClear>);
  Function_Replace("draw_clear_alpha", Padded<2, F_DrawClearAlpha>);
  Function_Replace("draw_clear_depth", Padded<1, F_DrawClearDepth>);
  Function_Replace("draw_clear_stencil", Padded<1, F_DrawClearStencil>);
  Function_Replace("draw_clear_ext", Padded<4, F_DrawClearExt>);
  Function_Replace("draw_point", Padded<2, F_DrawPoint>);
  // The colour variants are bound under both spellings with one handler, so the two names cannot
  // drift apart.
  ReplaceBothSpellings("draw_point_color", "draw_point_colour", Padded<3, F_DrawPointExt>);
  Function_Replace("draw_line", Padded<4, F_DrawLine>);
  Function_Replace("draw_line_width", Padded<5, F_DrawLineWidth>);
  ReplaceBothSpellings("draw_line_color", "draw_line_colour", Padded<6, F_DrawLineExt>);
  ReplaceBothSpellings("draw_line_width_color", "draw_line_width_colour", Padded<7, F_DrawLineWidthExt>);
  Function_Replace("draw_rectangle", Padded<5, F_DrawRectangle>);
  ReplaceBothSpellings("draw_rectangle_color", "draw_rectangle_colour", Padded<9, F_DrawRectangleExt>);
  Function_Replace("draw_roundrect", Padded<5, F_DrawRoundRect>);
  Function_Replace("draw_roundrect_ext", Padded<7, F_DrawRoundRect_EXT>);
  ReplaceBothSpellings("draw_roundrect_color", "draw_roundrect_colour", Padded<7, F_DrawRoundRectColour>);
  ReplaceBothSpellings("draw_roundrect_color_ext", "draw_roundrect_colour_ext",
                       Padded<9, F_DrawRoundRectColour_EXT>);
  Function_Replace("draw_triangle", Padded<7, F_DrawTriangle>);
  ReplaceBothSpellings("draw_triangle_color", "draw_triangle_colour", Padded<10, F_DrawTriangleExt>);
  Function_Replace("draw_circle", Padded<4, F_DrawCircle>);
  ReplaceBothSpellings("draw_circle_color", "draw_circle_colour", Padded<6, F_DrawCircleExt>);
  Function_Replace("draw_ellipse", Padded<5, F_DrawEllipse>);
  ReplaceBothSpellings("draw_ellipse_color", "draw_ellipse_colour", Padded<7, F_DrawEllipseExt>);
  Function_Replace("draw_arrow", Padded<5, F_DrawArrow>);
  Function_Replace("draw_button", Padded<5, F_DrawButton>);
  Function_Replace("draw_healthbar", Padded<11, F_DrawHealthbar>);
  Function_Replace("draw_path", Padded<4, F_DrawPath>);
  Function_Replace("draw_set_circle_precision", Padded<1, F_DrawSetCirclePrecision>);
  // Bound without Padded because the handler reads no arguments; the same goes for
  // draw_primitive_end.
  Function_Replace("draw_get_circle_precision", F_DrawGetCirclePrecision);
  Function_Replace("draw_primitive_begin", Padded<1, F_DrawPrimitiveBegin>);
  Function_Replace("draw_primitive_begin_texture", Padded<2, F_DrawPrimitiveBeginTexture>);
  Function_Replace("draw_vertex", Padded<2, F_DrawVertex>);
  ReplaceBothSpellings("draw_vertex_color", "draw_vertex_colour", Padded<4, F_DrawVertexColor>);
  Function_Replace("draw_vertex_texture", Padded<4, F_DrawVertexTexture>);
  ReplaceBothSpellings("draw_vertex_texture_color", "draw_vertex_texture_colour",
                       Padded<6, F_DrawVertexTextureColor>);
  Function_Replace("draw_primitive_end", F_DrawPrimitiveEnd);
}
