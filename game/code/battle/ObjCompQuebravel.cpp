// obj_comp_quebravel: the breakable compartment, a child of obj_inimigo so
// that walks over the enemies meet it. Until its own events are written it
// keeps the enemy's Step and Draw off: it neither walks nor hurts, and it
// is drawn as the room would draw it.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_compDrawSelf("draw_self");

}  // namespace

void kzl_Object_obj_comp_quebravel_Step_0(CInstance*, CInstance*) {}

void kzl_Object_obj_comp_quebravel_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_comp_quebravel_Draw_0", 1);
  Call(s_compDrawSelf, self, other);
}
