// scr_modificador_funcoes: the modifiers' behaviour functions, which a
// modifier row names by id in four columns, and their look-up. Its
// file-level script makes the map modificadores_funcoes (id -> function, five
// entries) and binds modificador_get_funcao, which the modifier getters call
// (undefined for an id the map lacks).
//
// Each function takes the modifier's id and works on its entries in the
// modifiers' store, at its player, half and the attribute its first text
// names (converted anew on every call):
// - MOD_ATRIBUTO_ESCALAVEL: runs the modifier's final function (taking back
//   its previous entry), then appends [m, v] with v following the player's
//   items of the modifier's class: base x count where the store adds the
//   attribute (armour and critical chance included), base ^ count where it
//   multiplies, 0 for an attribute the store does not compute;
// - MOD_ATRIBUTO_MINIMO: once the player holds the minimum count of the
//   class, runs the final function first and then appends the fixed value,
//   as the scalable rule does, so one entry is kept with either final
//   function; below the minimum it only makes the cell a list;
// - DESLIGAR_ATRIBUTO and DESLIGAR_ATRIBUTO_ESCALAVEL: delete the modifier's
//   first entry and recompute (also when there was none);
// - IGNORE: nothing.
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_modFnArrayDelete("array_delete");

QJMemberName s_modFnMap("modificadores_funcoes");
QJMemberName s_modFnGetName("modificador_get_funcao");
QJMemberName s_modFnTipoDeAtributo("csv_data_to_tipo_de_atributo");
QJMemberName s_modFnComClasse("item_get_numero_itens_com_classe");
QJMemberName s_modFnPlayerN("player_n");
QJMemberName s_modFnPeriodo("periodo_do_dia");
QJMemberName s_modFnStringA("valor_string_a");
QJMemberName s_modFnStringB("valor_string_b");
QJMemberName s_modFnNumeroA("valor_numerico_a");
QJMemberName s_modFnNumeroB("valor_numerico_b");
QJMemberName s_modFnFinal("funcao_final");

// What the functions read of the modifier: its player, its half and the
// attribute of its entries.
struct ModFnModifier {
  QJRValue id;
  QJRValue player;
  int half;
  int attribute;
};

ModFnModifier ModFnRead(CInstance* self, CInstance* other, const RValue& modifier) {
  ModFnModifier read{QJRValue(modifier), EquipMember(modifier, s_modFnPlayerN), 0, 0};
  QJRValue text = EquipMember(modifier, s_modFnStringA);
  read.attribute = CallGlobal(self, other, s_modFnTipoDeAtributo, {&text}).asInt32();
  read.half = EquipMetadeDe(EquipMember(modifier, s_modFnPeriodo));
  return read;
}

// What the two value rules start with: the modifier read, the player's
// items of its class counted, and its cell made a list.
struct ModFnCounted {
  ModFnModifier read;
  double count;
};

ModFnCounted ModFnCount(CInstance* self, CInstance* other, const RValue& modifier) {
  ModFnCounted counted{ModFnRead(self, other, modifier), 0};
  QJRValue name = EquipMember(counted.read.id, s_modFnStringB);
  counted.count = CallGlobal(self, other, s_modFnComClasse, {&counted.read.player, &name}).asReal();
  EquipCellList(ModificadoresAtributos(), counted.read.player.asInt32(), counted.read.half,
                counted.read.attribute);
  return counted;
}

// The modifier's final function (taking back what it holds), then its new
// entry [m, value], then its player recomputed.
void ModFnReplace(CInstance* self, CInstance* other, ModFnModifier& read, const QJRValue& value) {
  QJRValue entry = QJNewArray(2);
  QJArraySet(entry, 0, read.id);
  QJArraySet(entry, 1, value);
  EquipCallOwn(self, read.id, s_modFnFinal);
  EquipCellAppend(ModificadoresAtributos(), read.player.asInt32(), read.half, read.attribute, entry);
  CallGlobal(self, other, ModificadoresAtributos().update, {&read.player});
}

RValue& ModFnIgnore(CInstance*, CInstance*, RValue& result, int, RValue**) { return ReturnUndefined(result); }

RValue& ModFnEscalavel(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("MOD_ATRIBUTO_ESCALAVEL", 1);
  ModFnCounted counted = ModFnCount(self, other, QJArgument(argc, args, 0));
  const double base = EquipMember(counted.read.id, s_modFnNumeroA).asReal();
  frame.Line(3);
  const AtributoRegra regra = AtributoRegraDe(counted.read.attribute);
  const double value = regra == AtributoRegra::kSoma      ? base * counted.count
                       : regra == AtributoRegra::kProduto ? std::pow(base, counted.count)
                                                          : 0;
  frame.Line(5);
  ModFnReplace(self, other, counted.read, QJRValue(value));
  return ReturnUndefined(result);
}

RValue& ModFnMinimo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("MOD_ATRIBUTO_MINIMO", 1);
  ModFnCounted counted = ModFnCount(self, other, QJArgument(argc, args, 0));
  const QJRValue minimum = EquipMember(counted.read.id, s_modFnNumeroB);
  frame.Line(3);
  // A minimum that is no number is never reached.
  const bool number = minimum.Kind() == VALUE_REAL || minimum.Kind() == VALUE_INT32 ||
                      minimum.Kind() == VALUE_INT64 || minimum.Kind() == VALUE_BOOL;
  if (!number || !(counted.count >= minimum.asReal())) return ReturnUndefined(result);
  frame.Line(4);
  ModFnReplace(self, other, counted.read, EquipMember(counted.read.id, s_modFnNumeroA));
  return ReturnUndefined(result);
}

RValue& ModFnDesligar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("DESLIGAR_ATRIBUTO", 1);
  ModFnModifier read = ModFnRead(self, other, QJArgument(argc, args, 0));
  frame.Line(2);
  QJRValue cell = EquipCell(ModificadoresAtributos(), read.player.asInt32(), read.half, read.attribute);
  const int length = Length(cell);
  for (int i = 0; i < length; ++i) {
    frame.Line(3);
    const QJRValue entry(cell[i]);
    if (!Equal(QJRValue(entry[0]), read.id)) continue;
    QJRValue at(i), one(1.0);
    Call(s_modFnArrayDelete, self, other, {&cell, &at, &one});
    break;
  }
  frame.Line(4);
  CallGlobal(self, other, ModificadoresAtributos().update, {&read.player});
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_Script_modificador_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_modificador_get_funcao", 1);
  return Return(result, EquipFunctionOf(self, other, s_modFnMap, QJArgument(argc, args, 0)));
}

RValue& kzl_GlobalScript_scr_modificador_funcoes(CInstance* self, CInstance* other, RValue& result, int,
                                                 RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_modificador_funcoes", 1);
  EquipFunctionMap(self, other, s_modFnMap,
                   {{"IGNORE", ModFnIgnore},
                    {"MOD_ATRIBUTO_ESCALAVEL", ModFnEscalavel},
                    {"DESLIGAR_ATRIBUTO", ModFnDesligar},
                    {"MOD_ATRIBUTO_MINIMO", ModFnMinimo},
                    {"DESLIGAR_ATRIBUTO_ESCALAVEL", ModFnDesligar}});
  frame.Line(7);
  BindGlobalFunction(self, s_modFnGetName, kzl_Script_modificador_get_funcao);
  return result;
}
