// draw_rectangle_width(x1, y1, x2, y2, width, colour): a rectangle outline
// of four lines of the given width, for debug drawing.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

// Sets the draw colour, then joins the two given corners with four thick lines, each starting
// where the last one ended. The file-level script binds the function to its global name.
QJMemberName s_rectangleWidthName("draw_rectangle_width");

QJBuiltin s_outlineColour("draw_set_colour");
QJBuiltin s_lineWidth("draw_line_width");

}  // namespace

RValue& kzl_Script_draw_rectangle_width(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_draw_rectangle_width", 1);
  QJRValue x1(QJArgument(argc, args, 0));
  QJRValue y1(QJArgument(argc, args, 1));
  QJRValue x2(QJArgument(argc, args, 2));
  QJRValue y2(QJArgument(argc, args, 3));
  QJRValue width(QJArgument(argc, args, 4));
  // The colour may be left out: 16777215 is 0xFFFFFF, white.
  QJRValue colour = ArgumentOr(argc, args, 5, QJRValue(16777215.0));
  frame.Line(3);
  // Must come before the lines, which use the current colour; it stays set after the return.
  Call(s_outlineColour, self, other, {&colour});
  // For corners (10, 20) and (110, 70) the path runs (10, 20), (110, 20), (110, 70), (10, 70) and
  // back to (10, 20).
  Call(s_lineWidth, self, other, {&x1, &y1, &x2, &y1, &width});
  Call(s_lineWidth, self, other, {&x2, &y1, &x2, &y2, &width});
  Call(s_lineWidth, self, other, {&x2, &y2, &x1, &y2, &width});
  Call(s_lineWidth, self, other, {&x1, &y2, &x1, &y1, &width});
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_draws_para_debugs(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_draws_para_debugs", 1);
  BindGlobalFunction(self, s_rectangleWidthName, kzl_Script_draw_rectangle_width);
  return result;
}
