// obj_camera: the view's follower, placed in every room that shows the
// world. Create puts it straight onto the playable character (after making
// the first screen fitting apply); End Step follows the character every step.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_objCamSpriteIndex("sprite_index");
QJMemberName s_objCamDisplayW("display_w");
QJMemberName s_objCamDisplayH("display_h");
QJMemberName s_objCamResolucaoPrevia("resolucao_previa");
QJMemberName s_objCamAngle("cam_angle");

}  // namespace

void kzl_Object_obj_camera_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_camera_Create_0", 1);
  QJObjectBase* me = AsObject(self);
  QJMemberSet(me, s_objCamSpriteIndex.Id(), QJRValue(-1.0));
  for (QJMemberName* name : {&s_objCamDisplayW, &s_objCamDisplayH, &s_objCamResolucaoPrevia})
    QJMemberSet(me, name->Id(), QJRValue(0.0));
  // Read by the pseudo-cutscenes and the sound director; nothing turns the
  // camera yet.
  QJMemberSet(me, s_objCamAngle.Id(), QJRValue(0.0));
  frame.Line(2);
  QJRValue instantaneo(true);
  RValue* pointers[] = {&instantaneo};
  QJRValue ignored;
  kzl_Script_camera_update(self, other, ignored, 1, pointers);
}

void kzl_Object_obj_camera_Step_2(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_camera_Step_2", 1);
  QJRValue ignored;
  kzl_Script_camera_update(self, other, ignored, 0, nullptr);
}
