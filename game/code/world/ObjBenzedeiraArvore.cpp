// obj_benzedeira_arvore: the healer's tree; it follows the texture size as it draws.
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

void kzl_Object_obj_benzedeira_arvore_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_benzedeira_arvore_Create_0", 1);
  StationCreate(self, other, "spr_acamp_benzedeira_002");
}

void kzl_Object_obj_benzedeira_arvore_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_benzedeira_arvore_Draw_0", 1);
  StationDraw(self, other);
}
