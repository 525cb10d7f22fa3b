// input_text_create_singleline_ext(x, y, width, font, color, alpha,
// max_length, h_align, v_align, selection_enabled, fit_style): a one-line
// field as high as one line of its font.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_createSinglelineExtName("input_text_create_singleline_ext");

}  // namespace

RValue& kzl_Script_input_text_create_singleline_ext(CInstance* self, CInstance* other, RValue& result,
                                                    int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_create_singleline_ext", 1);
  // The fixed -1 values in slots 4, 8, 10 and 11 break the caller's arguments into runs: 0 to 2 go
  // to slots 1 to 3, 3 to 5 go to 5 to 7, 6 goes to 9, and 7 to 10 go to 12 to 15. Thus
  // max_length, argument 6, lands in slot 9.
  QJRValue arguments[16] = {QJRValue(false),
                            QJRValue(QJArgument(argc, args, 0)),
                            QJRValue(QJArgument(argc, args, 1)),
                            QJRValue(QJArgument(argc, args, 2)),
                            QJRValue(-1.0),
                            QJRValue(QJArgument(argc, args, 3)),
                            QJRValue(QJArgument(argc, args, 4)),
                            QJRValue(QJArgument(argc, args, 5)),
                            QJRValue(-1.0),
                            QJRValue(QJArgument(argc, args, 6)),
                            QJRValue(-1.0),
                            QJRValue(-1.0),
                            QJRValue(QJArgument(argc, args, 7)),
                            QJRValue(QJArgument(argc, args, 8)),
                            QJRValue(QJArgument(argc, args, 9)),
                            QJRValue(QJArgument(argc, args, 10))};
  // Creation turns the -1 height into the font's line height before it works out the origin, so
  // v_align is measured against the real height: 18 with v_align 1 gives a vertical origin of 9.
  // The -1 line separation becomes the same line height.
  return CreateField(self, other, result, arguments);
}

RValue& kzl_GlobalScript_input_text_create_singleline_ext(CInstance* self, CInstance*, RValue& result, int,
                                                          RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_create_singleline_ext", 1);
  BindGlobalFunction(self, s_createSinglelineExtName, kzl_Script_input_text_create_singleline_ext);
  return result;
}
