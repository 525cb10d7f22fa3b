// obj_cozinha_1: the camp's kitchen, on the sprite its object data gives it; it follows the texture size as
// it draws.
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

void kzl_Object_obj_cozinha_1_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cozinha_1_Create_0", 1);
  StationCreate(self, other, nullptr);
}

void kzl_Object_obj_cozinha_1_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cozinha_1_Draw_0", 1);
  StationDraw(self, other);
}
