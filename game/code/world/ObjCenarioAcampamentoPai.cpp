// obj_cenario_acampamento_pai: the parent of the camp's props (bushes, small
// rocks, cacti, big rocks, ground tiles). A prop draws, then follows a
// changed texture size, so it shows the new variant from its next draw on.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_campPropDrawSelf("draw_self");

}  // namespace

void kzl_Object_obj_cenario_acampamento_pai_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cenario_acampamento_pai_Draw_0", 1);
  Call(s_campPropDrawSelf, self, other);
  frame.Line(2);
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
}
