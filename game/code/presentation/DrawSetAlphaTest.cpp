// draw_set_alpha_test: the older name of gpu_set_alphatestenable, which it forwards its one argument to. Its
// file-level script binds it to the global of its name.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_alphaTestBuiltin("gpu_set_alphatestenable");
QJMemberName s_alphaTestName("draw_set_alpha_test");

}  // namespace

RValue& kzl_Script_draw_set_alpha_test(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_draw_set_alpha_test", 1);
  QJRValue argument(QJArgument(argc, args, 0));
  Call(s_alphaTestBuiltin, self, other, {&argument});
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_draw_set_alpha_test(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_draw_set_alpha_test", 1);
  BindGlobalFunction(self, s_alphaTestName, kzl_Script_draw_set_alpha_test);
  return result;
}
