// obj_testes, the developer test object: it removes itself at once and, in
// the camp (room 2), sets up player 0 as the first playable character.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Runs once, when the instance is created, as one straight pass: the destroy call, the setup that
// depends on the room, then the zeroing of four debug members. The event carries on after
// instance_destroy, so self can still be used by the later steps.
constexpr double kCampRoom = 2;

QJBuiltin s_testesInstanceDestroy("instance_destroy");
QJBuiltinVariable s_testesRoom("room");

QJMemberName s_testesPersonagemDefinir("player_personagem_jogavel_definir");
QJMemberName s_testesCriarInstancia("player_criar_instancia");
QJMemberName s_debugCarta("debug_carta");
QJMemberName s_debugItem("debug_item");
QJMemberName s_debugArma("debug_arma");
QJMemberName s_debugModificador("debug_modificador");

}  // namespace

void kzl_Object_obj_testes_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_testes_Create_0", 1);
  Call(s_testesInstanceDestroy, self, other);
  frame.Line(2);
  if (s_testesRoom.Get(self).asReal() == kCampRoom) {
    // Both calls get the same player value, 0, so the character is set for the player whose
    // instance the second call then creates.
    QJRValue player(0.0), character("PE000"), period("Acampamento");
    CallGlobal(self, other, s_testesPersonagemDefinir, {&player, &character});
    CallGlobal(self, other, s_testesCriarInstancia, {&player, &period});
  }
  frame.Line(3);
  // Outside the room test, so the four members are set to 0 in every room.
  for (QJMemberName* name : {&s_debugCarta, &s_debugItem, &s_debugArma, &s_debugModificador})
    QJMemberSet(AsObject(self), name->Id(), QJRValue(0.0));
}
