// obj_pai_depth: the parent of every depth-sorted object. Its instances
// register for depth sorting when created and leave the list when
// destroyed; the depth controller performs their Draw, which draws the
// sprite as the room would.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/World.h"

using namespace game_code;

namespace {

QJBuiltin s_paiDepthDrawSelf("draw_self");
QJMemberName s_paiDepthId("id");

void CallWithOwnId(CInstance* self, CInstance* other, PFUNC_QJC function) {
  QJRValue id = QJMemberGet(AsObject(self), s_paiDepthId.Id());
  RValue* pointers[] = {&id};
  QJRValue ignored;
  function(self, other, ignored, 1, pointers);
}

}  // namespace

void kzl_Object_obj_pai_depth_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_depth_Create_0", 1);
  CallWithOwnId(self, other, kzl_Script_depth_add_instance);
}

void kzl_Object_obj_pai_depth_Destroy_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_depth_Destroy_0", 1);
  CallWithOwnId(self, other, kzl_Script_depth_remove_instance);
}

void kzl_Object_obj_pai_depth_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_depth_Draw_0", 1);
  Call(s_paiDepthDrawSelf, self, other);
}
