// obj_pai_npc: the parent of the camp's characters. It keeps the
// interactive parent's circle, follows the texture size, credits a tap to the
// player who owns the mouse, and holds the character's sprites and number.
// It registers for depth sorting itself rather than through an inherited
// Create, so the depth controller alone draws a character; an interaction
// ends when the panel that answers it closes, and at the room's end.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"
#include "game/code/world/World.h"

using namespace game_code;

namespace {

QJBuiltin s_paiNpcEventInherited("event_inherited");
QJMemberName s_paiNpcId("id");
QJMemberName s_paiNpcPlayerInteracted("player_interacted");
QJMemberName s_paiNpcPlayerClicked("comando_player_clicked");

RValue& PaiNpcDefaultAction(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_pai_npc interact_action", 1);
  return ReturnUndefined(result);
}

void PaiNpcTextureSizeUpdate(CInstance* self, CInstance* other) {
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
}

}  // namespace

void kzl_Object_obj_pai_npc_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_npc_Create_0", 1);
  QJRValue id = SelfGet(self, s_paiNpcId), ignored;
  RValue* arguments[] = {&id};
  kzl_Script_depth_add_instance(self, other, ignored, 1, arguments);
  frame.Line(2);
  InteractiveDefaults(self);
  for (QJMemberName* name : {&CampNames::NpcId(), &CampNames::SprInRange(), &CampNames::SprInteracted(),
                             &CampNames::SprOriginal()})
    SelfSet(self, *name, QJRValue(kCampNoone));
  BindInteractAction(self, PaiNpcDefaultAction);
  frame.Line(3);
  kzl_Script_texture_size_init(self, other, ignored, 0, nullptr);
}

void kzl_Object_obj_pai_npc_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_npc_Step_0", 1);
  PaiNpcTextureSizeUpdate(self, other);
  frame.Line(2);
  EndInteractionWhenPanelGone(self, other);
  frame.Line(3);
  InteractiveRangeStep(self, other, false);
}

void kzl_Object_obj_pai_npc_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_npc_Draw_0", 1);
  Call(s_paiNpcEventInherited, self, other);
  frame.Line(2);
  PaiNpcTextureSizeUpdate(self, other);
}

void kzl_Object_obj_pai_npc_Gesture_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_npc_Gesture_0", 1);
  if (!InteractiveTapAllowed(self)) return;
  // A tap is the mouse owner's; with no player on the mouse nobody acts,
  // since the screens a talk opens read the acting player's characters.
  QJRValue player = CallGlobal(self, other, s_paiNpcPlayerClicked);
  if (player.asReal() < 0) return;
  CallInteractAction(self, other);
  frame.Line(2);
  SetGlobal(s_paiNpcPlayerInteracted, player);
}

void kzl_Object_obj_pai_npc_Other_5(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_pai_npc_Other_5", 1);
  EndInteraction(self);
}
