// input_text_get_text_height(field): the height of the text block the field's
// last Step laid out.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_getTextHeightName("input_text_get_text_height");

}  // namespace

RValue& kzl_Script_input_text_get_text_height(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_get_text_height", 1);
  // Nothing is measured here; the stored member is read as it stands. After input_text_set_text
  // the value is current, because that call runs a Step, whereas input_text_set_misc and
  // input_text_set_offset run none and leave the height of the earlier layout.
  return Return(result, ReadField(self, other, QJArgument(argc, args, 0), kTextHeight));
}

RValue& kzl_GlobalScript_input_text_get_text_height(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_get_text_height", 1);
  BindGlobalFunction(self, s_getTextHeightName, kzl_Script_input_text_get_text_height);
  return result;
}
