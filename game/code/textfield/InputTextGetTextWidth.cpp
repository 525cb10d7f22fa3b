// input_text_get_text_width(field): the width of the text block the field's
// last Step laid out.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_getTextWidthName("input_text_get_text_width");

}  // namespace

RValue& kzl_Script_input_text_get_text_width(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_get_text_width", 1);
  // Only reads the stored member, so a change to the field shows up here once a Step has laid the
  // text out again. Setting the text does that within its own call, so the width may be read
  // straight afterwards.
  return Return(result, ReadField(self, other, QJArgument(argc, args, 0), kTextWidth));
}

RValue& kzl_GlobalScript_input_text_get_text_width(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_get_text_width", 1);
  BindGlobalFunction(self, s_getTextWidthName, kzl_Script_input_text_get_text_width);
  return result;
}
