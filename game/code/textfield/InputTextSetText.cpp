// input_text_set_text(field, new_text): gives the field a new text, without
// carriage returns; its Step runs within the call and takes it, with the
// cursor after its end.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_setTextName("input_text_set_text");
QJBuiltin s_setTextReplaceAll("string_replace_all");

}  // namespace

RValue& kzl_Script_input_text_set_text(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_set_text", 1);
  CInstance* instance = FieldInstance(self, other, QJArgument(argc, args, 0));
  if (instance == nullptr) return ReturnUndefined(result);
  const Field field(instance);
  frame.Line(2);
  field.Set(kTextChangeFromOutside,
            FieldCall(s_setTextReplaceAll, field,
                      {QJRValue(QJArgument(argc, args, 1)), QJRValue("\r"), QJRValue("")}));
  frame.Line(3);
  PerformStep(field);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_input_text_set_text(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_set_text", 1);
  BindGlobalFunction(self, s_setTextName, kzl_Script_input_text_set_text);
  return result;
}
