// README: a note file among the text field's scripts; its function does
// nothing and answers undefined.
#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace {

QJMemberName s_noteREADMEName("README");

}  // namespace

RValue& kzl_Script_README(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_README", 1);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_README(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_README", 1);
  BindGlobalFunction(self, s_noteREADMEName, kzl_Script_README);
  return result;
}
