// obj_barraca_3: a tent of the camp (the sprite's name has three r's).
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

void kzl_Object_obj_barraca_3_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_barraca_3_Create_0", 1);
  StationCreate(self, other, "spr_acamp_barrraca_003");
}
