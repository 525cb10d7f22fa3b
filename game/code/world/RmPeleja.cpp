// Pre-create code of the battle room rm_peleja: the two HUD buttons, pause
// (tipo 0) and feedback (tipo 1).
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/PlacedInstanceCode.h"

using namespace game_code;

void kzl_RoomCC_rm_peleja_0_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_peleja_0_PreCreate", 1);
  SetPlacedInt(self, PlacedName::Tipo(), 0);
}

void kzl_RoomCC_rm_peleja_1_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_peleja_1_PreCreate", 1);
  SetPlacedInt(self, PlacedName::Tipo(), 1);
}
