// input_text_set_offset(field, offset_x, offset_y): scrolls the field's text;
// its next action clamps the offset again.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_setOffsetName("input_text_set_offset");

}  // namespace

RValue& kzl_Script_input_text_set_offset(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_set_offset", 1);
  CInstance* instance = FieldInstance(self, other, QJArgument(argc, args, 0));
  if (instance == nullptr) return ReturnUndefined(result);
  const Field field(instance);
  // Both values are stored as given and no Step runs here, so an offset beyond the text stays in
  // the members until that next action. Passing 0 and 0 restores the offsets a new field starts
  // with.
  field.Set(kOffsetX, QJRValue(QJArgument(argc, args, 1)));
  field.Set(kOffsetY, QJRValue(QJArgument(argc, args, 2)));
  return ReturnUndefined(result);
}

// Binds the name and leaves result as it came.
RValue& kzl_GlobalScript_input_text_set_offset(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_set_offset", 1);
  BindGlobalFunction(self, s_setOffsetName, kzl_Script_input_text_set_offset);
  return result;
}
