// input_text_create_multiline(x, y, width, height, font,
// wrapping_width): a field of several lines of black text at alpha 1,
// without limits, with selection, scrolling.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_createMultilineName("input_text_create_multiline");

}  // namespace

RValue& kzl_Script_input_text_create_multiline(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_create_multiline", 1);
  // The values stand in the argument order of input_text_create. The caller's arguments 0 to 4
  // move up one place to slots 1 to 5, and argument 5, the wrapping width, lands in slot 8. Of the
  // fixed values, the -1 in slot 11 is later replaced by the font's line height, and the two
  // alignments of 0 put the origin at the box's first corner.
  QJRValue arguments[16] = {QJRValue(true),
                            QJRValue(QJArgument(argc, args, 0)),
                            QJRValue(QJArgument(argc, args, 1)),
                            QJRValue(QJArgument(argc, args, 2)),
                            QJRValue(QJArgument(argc, args, 3)),
                            QJRValue(QJArgument(argc, args, 4)),
                            QJRValue(0.0),
                            QJRValue(1.0),
                            QJRValue(QJArgument(argc, args, 5)),
                            QJRValue(-1.0),
                            QJRValue(-1.0),
                            QJRValue(-1.0),
                            QJRValue(0.0),
                            QJRValue(0.0),
                            QJRValue(true),
                            QJRValue(0.0)};
  // The slots are told apart by position alone, so a value added or dropped above would shift each
  // later one onto the wrong setting.
  return CreateField(self, other, result, arguments);
}

RValue& kzl_GlobalScript_input_text_create_multiline(CInstance* self, CInstance*, RValue& result, int,
                                                     RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_create_multiline", 1);
  BindGlobalFunction(self, s_createMultilineName, kzl_Script_input_text_create_multiline);
  return result;
}
