// obj_barraca_armeira: the armourer's tent, on the sprite its object data gives it.
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

void kzl_Object_obj_barraca_armeira_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_barraca_armeira_Create_0", 1);
  StationCreate(self, other, nullptr);
}
