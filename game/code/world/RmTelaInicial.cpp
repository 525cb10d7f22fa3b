// Pre-create code of the title screen rm_tela_inicial: its three scenery
// layers follow the texture-size setting, and placed instance 1 is the
// settings button (tipo 2; a button placed without code starts the game).
#include "Files/Code/GameCodeApi.h"
#include "game/code/world/PlacedInstanceCode.h"

using namespace game_code;

void kzl_RoomCC_rm_tela_inicial_0_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_tela_inicial_0_PreCreate", 1);
  SetPlacedLayers(self, {"Cenario_frente", "Cenario_dia", "Cenario_noite"});
}

void kzl_RoomCC_rm_tela_inicial_1_PreCreate(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_RoomCC_rm_tela_inicial_1_PreCreate", 1);
  SetPlacedInt(self, PlacedName::Tipo(), 2);
}
