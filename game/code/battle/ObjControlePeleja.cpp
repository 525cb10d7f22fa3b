// obj_controle_peleja: the battle's controller, placed once in the battle
// room. Its Create starts a battle: every per-player battle value back to its
// start (the timeline first, the characters' stores before any character
// exists), then each local player's day and night characters with their
// starting weapons, then the timeline running. Returning from planning keeps
// the room alive, so this runs once a battle.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr int kControlePlayers = 4;

QJMemberName s_controlePontos("pontos_de_bencao");
QJMemberName s_controleNJogadores("multiplayer_n_jogadores");
QJMemberName s_controleArmaAnimal("arma_inicial_animal");
QJMemberName s_controleArmaHumano("arma_inicial_humano");
QJMemberName s_controleTimelineSet("linha_do_tempo_set");
QJMemberName s_controleTimelineStart("linha_do_tempo_start");
QJMemberName s_controleCriar("player_criar_instancia");
QJMemberName s_controleEquipar("arma_equipar");
// Run after the blessing points, in this order.
QJMemberName s_controleResets[] = {
    QJMemberName("mochila_limpar_todos_equipados"),
    QJMemberName("efeito_temp_limpar_todos"),
    QJMemberName("itens_atributos_reset"),
    QJMemberName("modificadores_atributos_reset"),
    QJMemberName("efeitos_temp_atributos_reset"),
    QJMemberName("cartas_banidas_reset"),
    QJMemberName("rerolls_reset"),
};

}  // namespace

void kzl_Object_obj_controle_peleja_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_peleja_Create_0", 1);
  CallGlobal(self, other, s_controleTimelineSet);
  frame.Line(2);
  QJRValue points = NewArray(self, other, kControlePlayers);
  SetGlobal(s_controlePontos, points);
  frame.Line(3);
  for (QJMemberName& reset : s_controleResets) CallGlobal(self, other, reset);
  frame.Line(10);
  for (int i = 0; i < Global(s_controleNJogadores).asReal(); ++i) {
    QJRValue player(static_cast<double>(i)), day("Dia"), night("Noite");
    CallGlobal(self, other, s_controleCriar, {&player, &day});
    CallGlobal(self, other, s_controleCriar, {&player, &night});
    QJRValue animal(Global(s_controleArmaAnimal)[i]), humano(Global(s_controleArmaHumano)[i]);
    CallGlobal(self, other, s_controleEquipar, {&animal, &day, &player});
    CallGlobal(self, other, s_controleEquipar, {&humano, &night, &player});
  }
  frame.Line(11);
  CallGlobal(self, other, s_controleTimelineStart);
}
