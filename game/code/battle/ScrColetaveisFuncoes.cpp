// scr_coletaveis_funcoes: what a collectible does when it reaches the
// player, by the id its content row names, and the lookup the content
// getter resolves a row's id with. Each pickup takes the flying item's id
// and reads only its valor_real, valor_string and player_que_coletou.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kPickupBencaoObject = 61;
constexpr double kPickupCompartimentoObject = 64;

QJBuiltin s_pickupMapCreate("ds_map_create");
QJBuiltin s_pickupMapSet("ds_map_set");
QJBuiltin s_pickupMapFind("ds_map_find_value");
QJBuiltin s_pickupCreateLayer("instance_create_layer");

QJMemberName s_pickupMap("coletaveis_funcoes");
QJMemberName s_pickupLookup("coletaveis_get_funcao");
QJMemberName s_pickupValorReal("valor_real");
QJMemberName s_pickupValorString("valor_string");
QJMemberName s_pickupPlayer("player_que_coletou");
QJMemberName s_pickupPontosAdd("pontos_de_bencao_add");
QJMemberName s_pickupReisAdd("reis_add");
QJMemberName s_pickupPlayerGet("player_get_instancia");
QJMemberName s_pickupVidaAdd("vida_add");
QJMemberName s_pickupAtivar("efeito_temp_ativar");
QJMemberName s_pickupColetar("coletar");
QJMemberName s_pickupId("id");
QJMemberName s_pickupObjectIndex("object_index");
QJMemberName s_pickupXVisual("x_visual");
QJMemberName s_pickupYVisual("y_visual");
QJMemberName s_pickupInstInimigo("inst_inimigo");
QJMemberName s_pickupMamonaAssociada("inst_coletavel_mamona_associada");

QJRValue PickupItem(int argc, RValue** args, QJMemberName& name) {
  return TargetVariable(QJRValue(QJArgument(argc, args, 0)), name);
}

RValue& PickupPontosBencao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("PONTOS_BENCAO", 1);
  QJRValue valor = PickupItem(argc, args, s_pickupValorReal);
  CallGlobal(self, other, s_pickupPontosAdd, {&valor});
  return ReturnUndefined(result);
}

RValue& PickupReis(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("REIS", 1);
  QJRValue valor = PickupItem(argc, args, s_pickupValorReal);
  CallGlobal(self, other, s_pickupReisAdd, {&valor});
  return ReturnUndefined(result);
}

// Heals the collector's character of the period, up to its final maximum.
RValue& PickupComida(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("COMIDA", 1);
  QJRValue player = PickupItem(argc, args, s_pickupPlayer), periodo = EfeitoTempPeriodoAgora(self, other);
  const QJRValue character = CallGlobal(self, other, s_pickupPlayerGet, {&player, &periodo});
  QJRValue valor = PickupItem(argc, args, s_pickupValorReal);
  CallInstanceMethod(character, s_pickupVidaAdd, {&valor});
  return ReturnUndefined(result);
}

// "PIAO" and "RELOGIO": the effect the row's text names, for the collector.
RValue& PickupEfeito(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("PIAO", 1);
  QJRValue efeito = PickupItem(argc, args, s_pickupValorString), periodo = EfeitoTempPeriodoAgora(self, other);
  QJRValue player = PickupItem(argc, args, s_pickupPlayer);
  CallGlobal(self, other, s_pickupAtivar, {&efeito, &periodo, &player});
  return ReturnUndefined(result);
}

// Every blessing-point collectible on the field, in view or not, flies to
// the collector at once.
RValue& PickupLacoEncantado(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("LACO_ENCANTADO", 1);
  QJRValue player = PickupItem(argc, args, s_pickupPlayer);
  WithInstances(self, other, QJRValue(kPickupBencaoObject), [&player](CInstance* item, CInstance* caller) {
    CallGlobal(item, caller, s_pickupColetar, {&player});
  });
  return ReturnUndefined(result);
}

// A castor bean on every enemy on the field now, none on a compartment.
RValue& PickupMamona(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("MAMONA", 1);
  WithInstances(self, other, QJRValue(kInimigoObject), [](CInstance* enemy, CInstance* caller) {
    if (Equal(SelfGet(enemy, s_pickupObjectIndex), QJRValue(kPickupCompartimentoObject))) return;
    const QJRValue id = SelfGet(enemy, s_pickupId);
    QJRValue x = CallInstanceMethod(id, s_pickupXVisual), y = CallInstanceMethod(id, s_pickupYVisual);
    QJRValue layer("Ataques"), object(kMamonaObject);
    const QJRValue bean = Call(s_pickupCreateLayer, enemy, caller, {&x, &y, &layer, &object});
    SetTargetVariable(bean, s_pickupInstInimigo, id);
    SelfSet(enemy, s_pickupMamonaAssociada, bean);
  });
  return ReturnUndefined(result);
}

struct Pickup {
  const char* id;
  PFUNC_QJC function;
};
// In the order the table is filled.
const Pickup kPickups[] = {
    {"PONTOS_BENCAO", PickupPontosBencao}, {"REIS", PickupReis},     {"COMIDA", PickupComida},
    {"PIAO", PickupEfeito},                {"LACO_ENCANTADO", PickupLacoEncantado},
    {"RELOGIO", PickupEfeito},             {"MAMONA", PickupMamona},
};

}  // namespace

// coletaveis_get_funcao(id): the pickup stored under id, undefined for an id
// the table lacks.
RValue& kzl_Script_coletaveis_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args) {
  QJStackFrame frame("kzl_Script_coletaveis_get_funcao", 1);
  QJRValue map = Global(s_pickupMap), id(QJArgument(argc, args, 0));
  return Return(result, Call(s_pickupMapFind, self, other, {&map, &id}));
}

RValue& kzl_GlobalScript_scr_coletaveis_funcoes(CInstance* self, CInstance* other, RValue& result, int,
                                                RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_coletaveis_funcoes", 1);
  QJRValue map = Call(s_pickupMapCreate, self, other);
  SetGlobal(s_pickupMap, map);
  for (const Pickup& pickup : kPickups) {
    QJRValue key(pickup.id), function = EfeitoTempMethod(pickup.function);
    QJRValue ignored;
    s_pickupMapSet.Call(self, other, ignored, {&map, &key, &function});
  }
  frame.Line(10);
  BindGlobalFunction(self, s_pickupLookup, kzl_Script_coletaveis_get_funcao);
  return result;
}
