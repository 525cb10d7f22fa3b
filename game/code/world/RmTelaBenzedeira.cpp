// Pre-create code of the healer screen rm_tela_benzedeira: its neutral
// (tipo 4), day (2) and night (3) buttons.
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/PlacedInstanceCode.h"

using namespace game_code;

// The types do not follow the instance numbers: instances 0, 1 and 2 get 4, 2 and 3, so neither
// can be worked out from the other.
void kzl_RoomCC_rm_tela_benzedeira_0_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_tela_benzedeira_0_PreCreate", 1);
  // SetPlacedInt stores the type as a 64-bit integer, not as a real.
  SetPlacedInt(self, PlacedName::Tipo(), 4);
}

void kzl_RoomCC_rm_tela_benzedeira_1_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_tela_benzedeira_1_PreCreate", 1);
  SetPlacedInt(self, PlacedName::Tipo(), 2);
}

void kzl_RoomCC_rm_tela_benzedeira_2_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_tela_benzedeira_2_PreCreate", 1);
  SetPlacedInt(self, PlacedName::Tipo(), 3);
}
