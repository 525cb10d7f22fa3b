// The drawing utilities of scr_utilitarios: text draw state in one call and
// the filled pie of the battle display. They change the global draw state
// for the draw event they run in.
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

// Wraps the runtime's draw setters and primitive calls to prepare text drawing and to fill a pie
// as a triangle fan. draw_set_text leaves all its settings in force, so draw_set_text_reset
// belongs after the text to bring alpha and blend mode back. draw_pie sets alpha to 1 itself when
// it reaches its end, but its colour stays set.
QJBuiltin s_setFont("draw_set_font");
QJBuiltin s_setHalign("draw_set_halign");
QJBuiltin s_setValign("draw_set_valign");
QJBuiltin s_setColour("draw_set_colour");
QJBuiltin s_setAlpha("draw_set_alpha");
QJBuiltin s_setBlendmode("gpu_set_blendmode");
QJBuiltin s_primitiveBegin("draw_primitive_begin");
QJBuiltin s_vertex("draw_vertex");
QJBuiltin s_primitiveEnd("draw_primitive_end");
QJBuiltin s_lengthdirX("lengthdir_x");
QJBuiltin s_lengthdirY("lengthdir_y");

constexpr double kWhite = 16777215;
constexpr double kPieSections = 60;
constexpr double kPieStartDegrees = 90;  // the rim starts at the top
constexpr double kTriangleFan = 6;
// A primitive keeps at most this many vertices and ignores the rest, so a
// pie filled past its maximum stops adding rim vertices there instead of
// looping on for vertices nobody draws.
constexpr int kMaxPrimitiveVertices = 1001;

void Set(QJBuiltin& setter, CInstance* self, CInstance* other, double value) {
  QJRValue argument(value);
  Call(setter, self, other, {&argument});
}

}  // namespace

RValue& kzl_Script_draw_set_text(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_draw_set_text", 1);
  QJRValue font(QJArgument(argc, args, 0));
  const double halign = ArgumentOr(argc, args, 1, QJRValue(0.0)).asReal();
  const double valign = ArgumentOr(argc, args, 2, QJRValue(0.0)).asReal();
  const double colour = ArgumentOr(argc, args, 3, QJRValue(kWhite)).asReal();
  const double alpha = ArgumentOr(argc, args, 4, QJRValue(1.0)).asReal();
  const double blend = ArgumentOr(argc, args, 5, QJRValue(0.0)).asReal();
  frame.Line(8);
  Call(s_setFont, self, other, {&font});
  // Alignments and colour are cut to whole numbers, 1.9 becoming 1. Alpha is passed as it is,
  // because its useful values are fractions.
  Set(s_setHalign, self, other, std::trunc(halign));
  Set(s_setValign, self, other, std::trunc(valign));
  Set(s_setColour, self, other, std::trunc(colour));
  Set(s_setAlpha, self, other, alpha);
  Set(s_setBlendmode, self, other, blend);
  return ReturnUndefined(result);
}

RValue& kzl_Script_draw_set_text_reset(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_draw_set_text_reset", 1);
  // Only alpha and blend mode go back to their defaults; font, alignment and colour stay as the
  // last caller set them.
  Set(s_setAlpha, self, other, 1);
  Set(s_setBlendmode, self, other, 0);
  return ReturnUndefined(result);
}

RValue& kzl_Script_draw_pie(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_draw_pie", 1);
  const QJRValue x(QJArgument(argc, args, 0));
  const QJRValue y(QJArgument(argc, args, 1));
  const QJRValue value(QJArgument(argc, args, 2));
  const QJRValue max(QJArgument(argc, args, 3));
  const QJRValue colour(QJArgument(argc, args, 4));
  QJRValue radius(QJArgument(argc, args, 5));
  const QJRValue alpha(QJArgument(argc, args, 6));
  // A value not above zero returns before any draw state is touched, so alpha is not reset on this
  // path either.
  if (!(value > 0.0)) return ReturnUndefined(result);
  frame.Line(4);
  // The filled share in sections: 25 of a maximum of 100 gives 15 of the 60. At 1 or less no pie
  // is drawn and only the alpha reset below runs.
  const double filled = (value / max * QJRValue(kPieSections)).asReal();
  if (filled > 1) {
    Set(s_setColour, self, other, colour.asReal());
    Set(s_setAlpha, self, other, alpha.asReal());
    Set(s_primitiveBegin, self, other, kTriangleFan);
    QJRValue centreX(x), centreY(y);
    // The centre has to be the first vertex, since every triangle of a fan shares it.
    Call(s_vertex, self, other, {&centreX, &centreY});
    const double step = 360 / kPieSections;
    // The fraction of a section is dropped: 15.7 still ends at k = 15, which is 16 rim vertices
    // spanning 15 sections of 6 degrees, from 90 to 180. The + 1 counts the centre, so k stops at
    // 999 and the total at 1001.
    for (int k = 0; k <= filled && k + 1 < kMaxPrimitiveVertices; ++k) {
      frame.Line(12);
      QJRValue direction(k * step + kPieStartDegrees);
      QJRValue rimX = x + Call(s_lengthdirX, self, other, {&radius, &direction});
      // lengthdir_y already allows for y growing downwards, so adding it at 90 degrees gives the
      // point above the centre.
      QJRValue rimY = y + Call(s_lengthdirY, self, other, {&radius, &direction});
      Call(s_vertex, self, other, {&rimX, &rimY});
    }
    Call(s_primitiveEnd, self, other);
  }
  Set(s_setAlpha, self, other, 1);
  return ReturnUndefined(result);
}
