// obj_coletavel: a collectible lying on the battle field (objects 61 and 62
// are its children). It never moves; four times a second, while it is in
// view, it tests the characters of the period now and is collected by the
// first player whose collection area reaches it.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_coletavelInherited("event_inherited");
QJBuiltin s_coletavelGameSpeed("game_get_speed");
QJBuiltin s_coletavelDistance("point_distance");
QJBuiltin s_coletavelDrawSelf("draw_self");

QJMemberName s_coletavelX("x");
QJMemberName s_coletavelY("y");
QJMemberName s_coletavelInView("is_instance_in_view");
QJMemberName s_coletavelPeriodo("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_coletavelJogadores("multiplayer_n_jogadores");
QJMemberName s_coletavelPlayers("instance_players");
QJMemberName s_coletavelArea("atributo_get_valor_final_de_area_de_coleta");
QJMemberName s_coletavelXVisual("x_visual");
QJMemberName s_coletavelYVisual("y_visual");
QJMemberName s_coletavelColetar("coletar");
QJMemberName s_coletavelSpriteUpdate("sprite_peleja_update");
QJMemberName s_coletavelFuncao("funcao_coleta");

QJMemberName s_coletavelIdColetavel("id_coletavel");
QJMemberName s_coletavelNome("nome");
QJMemberName s_coletavelTipo("tipo_de_coletavel");
QJMemberName s_coletavelDestacar("destacar");
QJMemberName s_coletavelValorReal("valor_real");
QJMemberName s_coletavelValorString("valor_string");
QJMemberName s_coletavelRaridade("raridade");
QJMemberName s_coletavelPlayer("player_que_coletou");
QJMemberName s_coletavelSpriteBase("sprite_base");

// The pickup of a collectible whose row named none.
RValue& ColetavelColetaPadrao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, "Coleta padrão: Item coletado!");
  return ReturnUndefined(result);
}

// The first player (in player order) whose character of the period stands
// strictly within its collection area of the collectible; -1 for none.
int ColetavelJogadorNoAlcance(CInstance* self, CInstance* other) {
  const int column = Equal(CallGlobal(self, other, s_coletavelPeriodo), QJRValue("Dia")) ? 0 : 1;
  const int players = QJRValue(Global(s_coletavelJogadores)).asInt32();
  const QJRValue all = Global(s_coletavelPlayers);
  QJRValue x = SelfGet(self, s_coletavelX), y = SelfGet(self, s_coletavelY);
  for (int i = 0; i < players; ++i) {
    const QJRValue pair(all[i]);
    QJRValue character(pair[column]);
    const QJRValue radius = CallGlobal(self, other, s_coletavelArea, {&character});
    QJRValue cx = CallInstanceMethod(character, s_coletavelXVisual);
    QJRValue cy = CallInstanceMethod(character, s_coletavelYVisual);
    if (Call(s_coletavelDistance, self, other, {&x, &y, &cx, &cy}) < radius) return i;
  }
  return -1;
}

}  // namespace

void kzl_Object_obj_coletavel_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_Create_0", 1);
  QJRValue ignored;
  s_coletavelInherited.Call(self, other, ignored);
  SetAlarm(self, 0, 1);
  frame.Line(3);
  SelfSet(self, s_coletavelIdColetavel, QJRValue(""));
  SelfSet(self, s_coletavelNome, QJRValue(""));
  SelfSet(self, s_coletavelTipo, QJRValue(-1.0));
  SelfSet(self, s_coletavelDestacar, QJRValue(false));
  SelfSet(self, s_coletavelValorReal, QJRValue(0.0));
  SelfSet(self, s_coletavelValorString, QJRValue(""));
  SelfSet(self, s_coletavelRaridade, QJRValue(""));
  SelfSet(self, s_coletavelFuncao, EfeitoTempMethod(ColetavelColetaPadrao));
  SelfSet(self, s_coletavelPlayer, QJRValue(0.0));
  SelfSet(self, s_coletavelSpriteBase, QJRValue(""));
}

// The range test. A collectible is collected once: the first player in
// range takes it, and the others find it gone.
void kzl_Object_obj_coletavel_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_Alarm_0", 1);
  if (Truth(CallGlobal(self, other, s_coletavelInView))) {
    const int player = ColetavelJogadorNoAlcance(self, other);
    if (player >= 0) {
      QJRValue who(player);
      CallGlobal(self, other, s_coletavelColetar, {&who});
    }
  }
  frame.Line(8);
  QJRValue zero(0.0);
  SetAlarm(self, 0, Call(s_coletavelGameSpeed, self, other, {&zero}).asReal() / 4);
}

void kzl_Object_obj_coletavel_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_Draw_0", 1);
  CallGlobal(self, other, s_coletavelSpriteUpdate);
  Call(s_coletavelDrawSelf, self, other);
}
