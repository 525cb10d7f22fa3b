// GUIDE: a note file among the text field's scripts; its function does
// nothing and answers undefined.
#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace {

QJMemberName s_noteGUIDEName("GUIDE");

}  // namespace

RValue& kzl_Script_GUIDE(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_GUIDE", 1);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_GUIDE(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_GUIDE", 1);
  BindGlobalFunction(self, s_noteGUIDEName, kzl_Script_GUIDE);
  return result;
}
