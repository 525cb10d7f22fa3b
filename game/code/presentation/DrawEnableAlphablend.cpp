// draw_enable_alphablend: the older name of gpu_set_blendenable, which it forwards its one argument to. Its
// file-level script binds it to the global of its name.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_enableAlphablendBuiltin("gpu_set_blendenable");
QJMemberName s_enableAlphablendName("draw_enable_alphablend");

}  // namespace

RValue& kzl_Script_draw_enable_alphablend(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_draw_enable_alphablend", 1);
  QJRValue argument(QJArgument(argc, args, 0));
  Call(s_enableAlphablendBuiltin, self, other, {&argument});
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_draw_enable_alphablend(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_draw_enable_alphablend", 1);
  BindGlobalFunction(self, s_enableAlphablendName, kzl_Script_draw_enable_alphablend);
  return result;
}
