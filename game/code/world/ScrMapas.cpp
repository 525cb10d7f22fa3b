// scr_mapas: the battle map in play, mapa_atual, starts as map 0 (a whole
// number, as the battle start stores its choice).
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_mapasAtual("mapa_atual");

}  // namespace

RValue& kzl_GlobalScript_scr_mapas(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_mapas", 1);
  SetGlobal(s_mapasAtual, QJRValue::Int64(0));
  return result;
}
