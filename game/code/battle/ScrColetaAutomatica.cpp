// scr_coleta_automatica: coletar(player), run with a collectible as self,
// replaces it by a flying item (obj_coletando_auxiliar) that carries its
// data and look to the player's character of the period.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kColetaVooObject = 57;

QJBuiltin s_coletaCreateLayer("instance_create_layer");
QJBuiltin s_coletaDestroy("instance_destroy");

QJMemberName s_coletaName("coletar");
QJMemberName s_coletaX("x");
QJMemberName s_coletaY("y");
QJMemberName s_coletaDestacar("destacar");
QJMemberName s_coletaSpritePeleja("sprite_peleja");
QJMemberName s_coletaSpriteInit("sprite_peleja_init");
QJMemberName s_coletaPlayer("player_que_coletou");
QJMemberName s_coletaSpriteBase("sprite_base");

// What the flying item takes over before its look is set up, and after it.
QJMemberName s_coletaLook[] = {QJMemberName("sprite_index"), QJMemberName("image_index"),
                               QJMemberName("image_speed")};
QJMemberName s_coletaData[] = {QJMemberName("id_coletavel"), QJMemberName("nome"),
                               QJMemberName("tipo_de_coletavel"), QJMemberName("destacar"),
                               QJMemberName("valor_real"),   QJMemberName("valor_string"),
                               QJMemberName("raridade"),     QJMemberName("funcao_coleta")};

}  // namespace

RValue& kzl_Script_coletar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_coletar", 1);
  const QJRValue player(QJArgument(argc, args, 0));
  // A collectible with destacar set flies on a layer of its own; both layer names must exist in
  // the room.
  QJRValue layer(Truth(SelfGet(self, s_coletaDestacar)) ? "Coletando_Destaque" : "Coletando");
  QJRValue x = SelfGet(self, s_coletaX), y = SelfGet(self, s_coletaY), object(kColetaVooObject);
  const QJRValue made = Call(s_coletaCreateLayer, self, other, {&x, &y, &layer, &object});
  CInstance* flight = AsInstance(LiveInstance(made));
  // Returns before the destroy below, so a collectible whose flying item could not be made stays
  // in the room.
  if (flight == nullptr) return ReturnUndefined(result);
  frame.Line(3);
  for (QJMemberName& name : s_coletaLook) SelfSet(flight, name, SelfGet(self, name));
  QJRValue set = SelfGet(self, s_coletaSpritePeleja);
  // Runs with the flying item as self, after it has taken over the sprite, frame and animation
  // speed, so the setup starts from the collectible's look.
  CallGlobal(flight, self, s_coletaSpriteInit, {&set});
  frame.Line(5);
  // funcao_coleta is only handed over here, not called: coletar itself grants nothing, and the
  // flying item carries the function together with the values.
  for (QJMemberName& name : s_coletaData) SelfSet(flight, name, SelfGet(self, name));
  SelfSet(flight, s_coletaPlayer, player);
  // Written after sprite_peleja_init, so the collectible's own sprite_base is the value that
  // remains.
  SelfSet(flight, s_coletaSpriteBase, SelfGet(self, s_coletaSpriteBase));
  frame.Line(6);
  QJRValue ignored;
  // Without arguments instance_destroy removes self, the collectible. It comes last because all
  // the copies above read from it.
  s_coletaDestroy.Call(self, other, ignored);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_coleta_automatica(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_coleta_automatica", 1);
  // Makes coletar callable by name; nothing is collected at this point.
  BindGlobalFunction(self, s_coletaName, kzl_Script_coletar);
  return result;
}
