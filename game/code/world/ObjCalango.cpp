// obj_calango: the lizard. It has no character number and no action of its
// own; the second lizard of the room belongs to the tent
// (obj_calango_barraca), which switches its sprites.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

QJBuiltin s_calangoEventInherited("event_inherited");
QJMemberName s_calangoMaskIndex("mask_index");

}  // namespace

void kzl_Object_obj_calango_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_calango_Create_0", 1);
  Call(s_calangoEventInherited, self, other);
  frame.Line(2);
  SetCharacterSprites(self, other, "spr_acamp_calango_001");
  // It collides with its sprite's own mask.
  SelfSet(self, s_calangoMaskIndex, QJRValue(-1.0));
}
