// obj_armeira_ui: the characters' panel, a popup (obj_pai_ui). It draws its
// panel sprite at the view's centre after everything else in the room.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_armeiraUiEventInherited("event_inherited");
QJBuiltin s_armeiraUiDrawSprite("draw_sprite");
QJMemberName s_armeiraUiCamX("cam_x");
QJMemberName s_armeiraUiCamY("cam_y");

}  // namespace

void kzl_Object_obj_armeira_ui_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_armeira_ui_Create_0", 1);
  Call(s_armeiraUiEventInherited, self, other);
}

void kzl_Object_obj_armeira_ui_Draw_73(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_armeira_ui_Draw_73", 1);
  QJRValue sprite = WorldAssetIndex(self, other, "spr_npc_ui_painel"), frameIndex(0.0);
  QJRValue x = Global(s_armeiraUiCamX), y = Global(s_armeiraUiCamY);
  Call(s_armeiraUiDrawSprite, self, other, {&sprite, &frameIndex, &x, &y});
}
