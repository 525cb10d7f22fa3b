// Pre-create code of the planning screen rm_planejamento: the banners of
// the day character and of the night character.
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/PlacedInstanceCode.h"

using namespace game_code;

void kzl_RoomCC_rm_planejamento_0_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_planejamento_0_PreCreate", 1);
  SetPlacedText(self, PlacedName::PeriodoDoDia(), "Dia");
}

void kzl_RoomCC_rm_planejamento_1_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_planejamento_1_PreCreate", 1);
  SetPlacedText(self, PlacedName::PeriodoDoDia(), "Noite");
}
