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

QJBuiltin s_modFnMapCreate("ds_map_create");
QJBuiltin s_modFnMapSet("ds_map_set");
QJBuiltin s_modFnMapFind("ds_map_find_value");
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

// item_get_numero_itens_com_classe(player, valor_string_b).
QJRValue ModFnItemCount(CInstance* self, CInstance* other, ModFnModifier& read) {
  QJRValue name = EquipMember(read.id, s_modFnStringB);
  return CallGlobal(self, other, s_modFnComClasse, {&read.player, &name});
}

void ModFnRecompute(CInstance* self, CInstance* other, ModFnModifier& read) {
  CallGlobal(self, other, ModificadoresAtributos().update, {&read.player});
}

QJRValue ModFnEntry(const QJRValue& modifier, const QJRValue& value) {
  QJRValue entry = QJNewArray(2);
  QJArraySet(entry, 0, modifier);
  QJArraySet(entry, 1, value);
  return entry;
}

RValue& ModFnIgnore(CInstance*, CInstance*, RValue& result, int, RValue**) { return ReturnUndefined(result); }

RValue& ModFnEscalavel(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("MOD_ATRIBUTO_ESCALAVEL", 1);
  ModFnModifier read = ModFnRead(self, other, QJArgument(argc, args, 0));
  const double base = EquipMember(read.id, s_modFnNumeroA).asReal();
  const double count = ModFnItemCount(self, other, read).asReal();
  ContributionStore& store = ModificadoresAtributos();
  const int player = read.player.asInt32();
  frame.Line(2);
  EquipCellList(store, player, read.half, read.attribute);
  frame.Line(3);
  const AtributoRegra regra = AtributoRegraDe(read.attribute);
  const double value = regra == AtributoRegra::kSoma      ? base * count
                       : regra == AtributoRegra::kProduto ? std::pow(base, count)
                                                          : 0;
  const QJRValue entry = ModFnEntry(read.id, QJRValue(value));
  frame.Line(5);
  EquipCallOwn(self, read.id, s_modFnFinal);
  frame.Line(6);
  EquipCellAppend(store, player, read.half, read.attribute, entry);
  frame.Line(7);
  ModFnRecompute(self, other, read);
  return ReturnUndefined(result);
}

RValue& ModFnMinimo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("MOD_ATRIBUTO_MINIMO", 1);
  ModFnModifier read = ModFnRead(self, other, QJArgument(argc, args, 0));
  const QJRValue value = EquipMember(read.id, s_modFnNumeroA);
  const QJRValue minimum = EquipMember(read.id, s_modFnNumeroB);
  const double count = ModFnItemCount(self, other, read).asReal();
  ContributionStore& store = ModificadoresAtributos();
  const int player = read.player.asInt32();
  frame.Line(2);
  EquipCellList(store, player, read.half, read.attribute);
  frame.Line(3);
  // A minimum that is no number is never reached.
  const bool number = minimum.Kind() == VALUE_REAL || minimum.Kind() == VALUE_INT32 ||
                      minimum.Kind() == VALUE_INT64 || minimum.Kind() == VALUE_BOOL;
  if (!number || !(count >= minimum.asReal())) return ReturnUndefined(result);
  frame.Line(4);
  EquipCallOwn(self, read.id, s_modFnFinal);
  EquipCellAppend(store, player, read.half, read.attribute, ModFnEntry(read.id, value));
  frame.Line(5);
  ModFnRecompute(self, other, read);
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
  ModFnRecompute(self, other, read);
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_Script_modificador_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_modificador_get_funcao", 1);
  QJRValue map = Global(s_modFnMap), id(QJArgument(argc, args, 0));
  return Return(result, Call(s_modFnMapFind, self, other, {&map, &id}));
}

RValue& kzl_GlobalScript_scr_modificador_funcoes(CInstance* self, CInstance* other, RValue& result, int,
                                                 RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_modificador_funcoes", 1);
  QJRValue map = Call(s_modFnMapCreate, self, other);
  SetGlobal(s_modFnMap, map);
  const struct {
    const char* id;
    PFUNC_QJC function;
  } functions[] = {
      {"IGNORE", ModFnIgnore},
      {"MOD_ATRIBUTO_ESCALAVEL", ModFnEscalavel},
      {"DESLIGAR_ATRIBUTO", ModFnDesligar},
      {"MOD_ATRIBUTO_MINIMO", ModFnMinimo},
      {"DESLIGAR_ATRIBUTO_ESCALAVEL", ModFnDesligar},
  };
  for (const auto& entry : functions) {
    QJRValue key(entry.id), function;
    QJSetScriptRef(&function, entry.function, nullptr);
    Call(s_modFnMapSet, self, other, {&map, &key, &function});
  }
  frame.Line(7);
  BindGlobalFunction(self, s_modFnGetName, kzl_Script_modificador_get_funcao);
  return result;
}
