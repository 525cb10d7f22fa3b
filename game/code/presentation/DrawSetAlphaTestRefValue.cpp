// draw_set_alpha_test_ref_value: the older name of gpu_set_alphatestref, which it forwards its one argument
// to. Its file-level script binds it to the global of its name.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_alphaTestRefBuiltin("gpu_set_alphatestref");
QJMemberName s_alphaTestRefName("draw_set_alpha_test_ref_value");

}  // namespace

RValue& kzl_Script_draw_set_alpha_test_ref_value(CInstance* self, CInstance* other, RValue& result, int argc,
                                                 RValue** args) {
  QJStackFrame frame("kzl_Script_draw_set_alpha_test_ref_value", 1);
  QJRValue argument(QJArgument(argc, args, 0));
  Call(s_alphaTestRefBuiltin, self, other, {&argument});
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_draw_set_alpha_test_ref_value(CInstance* self, CInstance*, RValue& result, int,
                                                       RValue**) {
  QJStackFrame frame("kzl_GlobalScript_draw_set_alpha_test_ref_value", 1);
  BindGlobalFunction(self, s_alphaTestRefName, kzl_Script_draw_set_alpha_test_ref_value);
  return result;
}
