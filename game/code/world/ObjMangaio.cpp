// obj_mangaio: a station of the camp; it follows the texture size as it draws.
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

void kzl_Object_obj_mangaio_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_mangaio_Create_0", 1);
  StationCreate(self, other, "spr_acamp_mangaio");
}

void kzl_Object_obj_mangaio_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_mangaio_Draw_0", 1);
  StationDraw(self, other);
}
