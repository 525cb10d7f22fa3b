// input_text_create_multiline_ext(x, y, width, height, font, color,
// alpha, wrapping_width, max_length, max_lines, line_separation, h_align,
// v_align, selection_enabled, fit_style): a field of several lines.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_createMultilineExtName("input_text_create_multiline_ext");

}  // namespace

RValue& kzl_Script_input_text_create_multiline_ext(CInstance* self, CInstance* other, RValue& result,
                                                   int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_create_multiline_ext", 1);
  // Only the leading true is fixed, so the caller's argument i lands in slot i + 1: color goes
  // from 5 to 6, and fit_style from 14 to 15. A new parameter has to keep this shift and the order
  // of input_text_create.
  QJRValue arguments[16] = {QJRValue(true),
                            QJRValue(QJArgument(argc, args, 0)),
                            QJRValue(QJArgument(argc, args, 1)),
                            QJRValue(QJArgument(argc, args, 2)),
                            QJRValue(QJArgument(argc, args, 3)),
                            QJRValue(QJArgument(argc, args, 4)),
                            QJRValue(QJArgument(argc, args, 5)),
                            QJRValue(QJArgument(argc, args, 6)),
                            QJRValue(QJArgument(argc, args, 7)),
                            QJRValue(QJArgument(argc, args, 8)),
                            QJRValue(QJArgument(argc, args, 9)),
                            QJRValue(QJArgument(argc, args, 10)),
                            QJRValue(QJArgument(argc, args, 11)),
                            QJRValue(QJArgument(argc, args, 12)),
                            QJRValue(QJArgument(argc, args, 13)),
                            QJRValue(QJArgument(argc, args, 14))};
  // Special values pass through unchanged and get their meaning during creation. A line_separation
  // of -1 becomes the font's line height, while a height of -1 stays as it is, because the field
  // is multiline. A fit_style other than 0 leaves the local matrix unset at creation.
  return CreateField(self, other, result, arguments);
}

// The only effect is to bind the script to its name; result is handed back untouched.
RValue& kzl_GlobalScript_input_text_create_multiline_ext(CInstance* self, CInstance*, RValue& result, int,
                                                         RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_create_multiline_ext", 1);
  BindGlobalFunction(self, s_createMultilineExtName, kzl_Script_input_text_create_multiline_ext);
  return result;
}
