// scr_efeito_outline: sprites and texts drawn with a solid outline. The
// outline is copies of the thing shifted around a circle of the outline's
// width, `precision` of them. A sprite's copies add up on a scratch surface
// into a silhouette that is then recoloured, with the sprite drawn on top,
// and the surface is drawn so that the sprite's origin lands on (x, y).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_olSpriteGetWidth("sprite_get_width");
QJBuiltin s_olSpriteGetHeight("sprite_get_height");
QJBuiltin s_olSpriteGetXoffset("sprite_get_xoffset");
QJBuiltin s_olSpriteGetYoffset("sprite_get_yoffset");
QJBuiltin s_olSurfaceCreate("surface_create");
QJBuiltin s_olSurfaceSetTarget("surface_set_target");
QJBuiltin s_olSurfaceResetTarget("surface_reset_target");
QJBuiltin s_olSurfaceFree("surface_free");
QJBuiltin s_olDrawClearAlpha("draw_clear_alpha");
QJBuiltin s_olSetAlpha("draw_set_alpha");
QJBuiltin s_olSetColour("draw_set_colour");
QJBuiltin s_olGetColour("draw_get_colour");
QJBuiltin s_olBlendmodeExt("gpu_set_blendmode_ext");
QJBuiltin s_olBlendmode("gpu_set_blendmode");
QJBuiltin s_olColourWrite("gpu_set_colorwriteenable");
QJBuiltin s_olDrawSpriteExt("draw_sprite_ext");
QJBuiltin s_olDrawRectangle("draw_rectangle");
QJBuiltin s_olDrawSurfaceExt("draw_surface_ext");
QJBuiltin s_olStringWidth("string_width");
QJBuiltin s_olStringHeight("string_height");
QJBuiltin s_olStringWidthExt("string_width_ext");
QJBuiltin s_olStringHeightExt("string_height_ext");
QJBuiltin s_olDrawTextTransformed("draw_text_transformed");
QJBuiltin s_olDrawTextExtTransformed("draw_text_ext_transformed");

QJMemberName s_olSpriteIndex("sprite_index");
QJMemberName s_olImageIndex("image_index");
QJMemberName s_olX("x");
QJMemberName s_olY("y");
QJMemberName s_olImageXscale("image_xscale");
QJMemberName s_olImageYscale("image_yscale");
QJMemberName s_olImageAngle("image_angle");
QJMemberName s_olImageBlend("image_blend");
QJMemberName s_olImageAlpha("image_alpha");

constexpr double kOutlineWhite = 16777215;
constexpr double kOutlineRed = 255;
constexpr double kOutlineMarginExtra = 40;
constexpr double kBlendOne = 2;  // the engine's blend-factor code for "one"
constexpr double kFullCircle = 6.283185307179586;

QJRValue Number(CInstance* self, CInstance* other, QJBuiltin& builtin, QJRValue& argument) {
  return Call(builtin, self, other, {&argument});
}

void SetNumber(CInstance* self, CInstance* other, QJBuiltin& builtin, double value) {
  QJRValue argument(value);
  Call(builtin, self, other, {&argument});
}

void SetColourWrites(CInstance* self, CInstance* other, bool alpha) {
  QJRValue on(true);
  QJRValue alphaOn(alpha);
  Call(s_olColourWrite, self, other, {&on, &on, &on, &alphaOn});
}

// Copy i of `precision`: the shift (width x cos, -width x sin) of the angle
// i / precision of a turn, so copy 0 lies straight right and the rest go on
// counterclockwise on screen.
struct Shift {
  double x;
  double y;
};
template <typename Each>
void ForEachShift(double width, double precision, Each each) {
  for (double i = 0; i < precision; ++i) {
    const double angle = kFullCircle * (i / precision);
    each(Shift{width * std::cos(angle), -width * std::sin(angle)});
  }
}

double SignOf(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

struct SpriteDraw {
  QJRValue sprite, frame;
  double x, y, xscale, yscale;
  QJRValue rotation, colour, alpha;
};

// The scratch surface of one outlined sprite. Freed, the target popped and
// the blend mode and colour writes put back also when a draw raises, so a
// missing sprite leaves neither a surface nor a pushed target behind.
class OutlineScratch {
 public:
  OutlineScratch(CInstance* self, CInstance* other, double width, double height)
      : m_self(self), m_other(other) {
    QJRValue w(width), h(height);
    m_surface = Call(s_olSurfaceCreate, self, other, {&w, &h});
    Call(s_olSurfaceSetTarget, self, other, {&m_surface});
    m_targeted = true;
  }
  ~OutlineScratch() {
    if (std::uncaught_exceptions() == m_exceptions) return;
    try {
      SetNumber(m_self, m_other, s_olBlendmode, 0);
      SetColourWrites(m_self, m_other, true);
      Release();
    } catch (...) {
      // The first error is the one reported.
    }
  }
  void Release() {
    if (m_targeted) Call(s_olSurfaceResetTarget, m_self, m_other);
    m_targeted = false;
    Call(s_olSurfaceFree, m_self, m_other, {&m_surface});
  }
  void ResetTarget() {
    Call(s_olSurfaceResetTarget, m_self, m_other);
    m_targeted = false;
  }
  QJRValue& Surface() { return m_surface; }

 private:
  CInstance* m_self;
  CInstance* m_other;
  QJRValue m_surface;
  bool m_targeted = false;
  int m_exceptions = std::uncaught_exceptions();
};

void DrawSpriteAt(CInstance* self, CInstance* other, SpriteDraw& d, double x, double y, QJRValue& colour) {
  QJRValue px(x), py(y), xs(std::fabs(d.xscale)), ys(std::fabs(d.yscale));
  Call(s_olDrawSpriteExt, self, other,
       {&d.sprite, &d.frame, &px, &py, &xs, &ys, &d.rotation, &colour, &d.alpha});
}

void DrawSpriteWithOutline(CInstance* self, CInstance* other, SpriteDraw d, const QJRValue& outlineColour,
                           double outlineWidth, double precision) {
  const double w = Number(self, other, s_olSpriteGetWidth, d.sprite).asReal();
  const double h = Number(self, other, s_olSpriteGetHeight, d.sprite).asReal();
  const double xo = Number(self, other, s_olSpriteGetXoffset, d.sprite).asReal();
  const double yo = Number(self, other, s_olSpriteGetYoffset, d.sprite).asReal();
  const double margin = std::ceil(outlineWidth) + kOutlineMarginExtra;
  const double width = std::ceil(std::fabs(w * d.xscale)) + 2 * margin;
  const double height = std::ceil(std::fabs(h * d.yscale)) + 2 * margin;
  OutlineScratch scratch(self, other, width, height);
  {
    QJRValue black(0.0), clear(0.0);
    Call(s_olDrawClearAlpha, self, other, {&black, &clear});
  }
  const double ox = margin + std::fabs(xo * d.xscale);
  const double oy = margin + std::fabs(yo * d.yscale);
  Call(s_olSetAlpha, self, other, {&d.alpha});
  SetNumber(self, other, s_olSetColour, kOutlineWhite);
  {
    QJRValue one(kBlendOne);
    Call(s_olBlendmodeExt, self, other, {&one, &one});
  }
  QJRValue white(kOutlineWhite);
  ForEachShift(outlineWidth, precision,
               [&](Shift s) { DrawSpriteAt(self, other, d, ox + s.x, oy + s.y, white); });
  SetNumber(self, other, s_olBlendmode, 0);
  // The silhouette takes the outline colour and keeps its alpha.
  SetColourWrites(self, other, false);
  {
    QJRValue colour(outlineColour);
    Call(s_olSetColour, self, other, {&colour});
    QJRValue x1(0.0), y1(0.0), x2(width), y2(height), filled(false);
    Call(s_olDrawRectangle, self, other, {&x1, &y1, &x2, &y2, &filled});
  }
  SetColourWrites(self, other, true);
  Call(s_olSetColour, self, other, {&d.colour});
  DrawSpriteAt(self, other, d, ox, oy, d.colour);
  scratch.ResetTarget();
  QJRValue sx(d.x - margin * SignOf(d.xscale) - xo * d.xscale);
  QJRValue sy(d.y - margin * SignOf(d.yscale) - yo * d.yscale);
  QJRValue signX(SignOf(d.xscale)), signY(SignOf(d.yscale)), noRotation(0.0), opaque(1.0);
  Call(s_olDrawSurfaceExt, self, other,
       {&scratch.Surface(), &sx, &sy, &signX, &signY, &noRotation, &white, &opaque});
  scratch.Release();
}

double Real(int argc, RValue** args, int i) { return QJRValue(QJArgument(argc, args, i)).asReal(); }

struct OutlineDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
OutlineDeclaration s_outlineFunctions[] = {
    {QJMemberName("draw_sprite_ext_with_outline"), kzl_Script_draw_sprite_ext_with_outline},
    {QJMemberName("draw_sprite_with_outline"), kzl_Script_draw_sprite_with_outline},
    {QJMemberName("draw_self_with_outline"), kzl_Script_draw_self_with_outline},
    {QJMemberName("draw_text_stretched_with_outline"), kzl_Script_draw_text_stretched_with_outline},
    {QJMemberName("draw_text_ext_transformed_with_outline"),
     kzl_Script_draw_text_ext_transformed_with_outline},
};

}  // namespace

// sprite, frame, x, y, xscale, yscale, rotation, colour, alpha, outline
// colour, outline width, precision (6). Leaves the draw colour at the colour
// and the draw alpha at the alpha.
RValue& kzl_Script_draw_sprite_ext_with_outline(CInstance* self, CInstance* other, RValue& result, int argc,
                                                RValue** args) {
  QJStackFrame frame("kzl_Script_draw_sprite_ext_with_outline", 1);
  SpriteDraw d{QJArgument(argc, args, 0), QJArgument(argc, args, 1), Real(argc, args, 2),
               Real(argc, args, 3),       Real(argc, args, 4),       Real(argc, args, 5),
               QJArgument(argc, args, 6), QJArgument(argc, args, 7), QJArgument(argc, args, 8)};
  const double precision = ArgumentOr(argc, args, 11, QJRValue(6.0)).asReal();
  DrawSpriteWithOutline(self, other, d, QJArgument(argc, args, 9), Real(argc, args, 10), precision);
  return ReturnUndefined(result);
}

// sprite, frame, x, y, outline colour, outline width, precision (6).
RValue& kzl_Script_draw_sprite_with_outline(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_draw_sprite_with_outline", 1);
  SpriteDraw d{QJArgument(argc, args, 0),
               QJArgument(argc, args, 1),
               Real(argc, args, 2),
               Real(argc, args, 3),
               1,
               1,
               QJRValue(0.0),
               QJRValue(kOutlineWhite),
               QJRValue(1.0)};
  const double precision = ArgumentOr(argc, args, 6, QJRValue(6.0)).asReal();
  DrawSpriteWithOutline(self, other, d, QJArgument(argc, args, 4), Real(argc, args, 5), precision);
  return ReturnUndefined(result);
}

// outline colour, outline width, precision (6), with the instance's own sprite.
RValue& kzl_Script_draw_self_with_outline(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_draw_self_with_outline", 1);
  QJObjectBase* me = AsObject(self);
  SpriteDraw d{QJMemberGet(me, s_olSpriteIndex.Id()),
               QJMemberGet(me, s_olImageIndex.Id()),
               QJMemberGet(me, s_olX.Id()).asReal(),
               QJMemberGet(me, s_olY.Id()).asReal(),
               QJMemberGet(me, s_olImageXscale.Id()).asReal(),
               QJMemberGet(me, s_olImageYscale.Id()).asReal(),
               QJMemberGet(me, s_olImageAngle.Id()),
               QJMemberGet(me, s_olImageBlend.Id()),
               QJMemberGet(me, s_olImageAlpha.Id())};
  const double precision = ArgumentOr(argc, args, 2, QJRValue(6.0)).asReal();
  DrawSpriteWithOutline(self, other, d, QJArgument(argc, args, 0), Real(argc, args, 1), precision);
  return ReturnUndefined(result);
}

// x, y, text, box width, box height, outline colour, outline width, precision
// (15) and a ninth argument that changes nothing. The text shrinks to fit
// the box and never grows; the draw colour is put back.
RValue& kzl_Script_draw_text_stretched_with_outline(CInstance* self, CInstance* other, RValue& result,
                                                    int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_draw_text_stretched_with_outline", 1);
  const double x = Real(argc, args, 0), y = Real(argc, args, 1);
  QJRValue text(QJArgument(argc, args, 2));
  const double boxWidth = Real(argc, args, 3), boxHeight = Real(argc, args, 4);
  QJRValue outlineColour(QJArgument(argc, args, 5));
  const double outlineWidth = Real(argc, args, 6);
  const double precision = ArgumentOr(argc, args, 7, QJRValue(15.0)).asReal();
  const double textWidth = Number(self, other, s_olStringWidth, text).asReal();
  const double textHeight = Number(self, other, s_olStringHeight, text).asReal();
  QJRValue scale(std::min({boxWidth / textWidth, boxHeight / textHeight, 1.0}));
  QJRValue saved = Call(s_olGetColour, self, other);
  Call(s_olSetColour, self, other, {&outlineColour});
  QJRValue noAngle(0.0);
  const auto draw = [&](double at_x, double at_y) {
    QJRValue px(at_x), py(at_y);
    Call(s_olDrawTextTransformed, self, other, {&px, &py, &text, &scale, &scale, &noAngle});
  };
  ForEachShift(outlineWidth, precision, [&](Shift s) { draw(x + s.x, y + s.y); });
  Call(s_olSetColour, self, other, {&saved});
  draw(x, y);
  return ReturnUndefined(result);
}

// x, y, text, line separation, line width, xscale, yscale, angle, outline
// colour, outline width (5), precision (15), debug frame (false). The
// shifts are in screen space, whatever the scales and angle. The draw colour
// is put back, except after the debug frame, which leaves it red.
RValue& kzl_Script_draw_text_ext_transformed_with_outline(CInstance* self, CInstance* other, RValue& result,
                                                          int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_draw_text_ext_transformed_with_outline", 1);
  const double x = Real(argc, args, 0), y = Real(argc, args, 1);
  QJRValue text(QJArgument(argc, args, 2));
  QJRValue separation(QJArgument(argc, args, 3));
  QJRValue lineWidth(QJArgument(argc, args, 4));
  QJRValue xscale(QJArgument(argc, args, 5));
  QJRValue yscale(QJArgument(argc, args, 6));
  QJRValue angle(QJArgument(argc, args, 7));
  QJRValue outlineColour(QJArgument(argc, args, 8));
  const double outlineWidth = ArgumentOr(argc, args, 9, QJRValue(5.0)).asReal();
  const double precision = ArgumentOr(argc, args, 10, QJRValue(15.0)).asReal();
  const bool debugFrame = ArgumentOr(argc, args, 11, QJRValue(false)).asBool();
  QJRValue saved = Call(s_olGetColour, self, other);
  Call(s_olSetColour, self, other, {&outlineColour});
  const auto draw = [&](double at_x, double at_y) {
    QJRValue px(at_x), py(at_y);
    Call(s_olDrawTextExtTransformed, self, other,
         {&px, &py, &text, &separation, &lineWidth, &xscale, &yscale, &angle});
  };
  ForEachShift(outlineWidth, precision, [&](Shift s) { draw(x + s.x, y + s.y); });
  Call(s_olSetColour, self, other, {&saved});
  draw(x, y);
  if (debugFrame) {
    frame.Line(4);
    const double width =
        Call(s_olStringWidthExt, self, other, {&text, &separation, &lineWidth}).asReal() * xscale.asReal();
    const double height =
        Call(s_olStringHeightExt, self, other, {&text, &separation, &lineWidth}).asReal() * yscale.asReal();
    SetNumber(self, other, s_olSetColour, kOutlineRed);
    QJRValue x1(x), y1(y), x2(x + width), y2(y + height), outline(true);
    Call(s_olDrawRectangle, self, other, {&x1, &y1, &x2, &y2, &outline});
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_efeito_outline(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_efeito_outline", 1);
  for (OutlineDeclaration& declaration : s_outlineFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
