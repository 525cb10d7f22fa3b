// scr_efeitos_temp_funcoes: the temporary effects' behaviour functions and
// the map from their ids to them (efeitos_temp_funcoes), which
// efeito_temp_get_funcao answers for the table's function columns. Each
// function takes the effect instance's id and changes state outside it: the
// temporary effects' attribute store, the flags of obj_aux_cachaca and
// obj_aux_pes_curupira, a character's spinning top, the enemies' freeze
// timers. A second effect of the same row for the same character lengthens
// or takes over the first rather than stacking.
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/ContributionStore.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_etfMapCreate("ds_map_create");
QJBuiltin s_etfMapSet("ds_map_set");
QJBuiltin s_etfMapFind("ds_map_find_value");
QJBuiltin s_etfExists("instance_exists");
QJBuiltin s_etfCreateLayer("instance_create_layer");

QJMemberName s_etfMap("efeitos_temp_funcoes");
QJMemberName s_etfGetName("efeito_temp_get_funcao");
QJMemberName s_etfId("id");
QJMemberName s_etfX("x");
QJMemberName s_etfY("y");
QJMemberName s_etfPlayerN("player_n");
QJMemberName s_etfPeriodo("periodo_do_dia");
QJMemberName s_etfPlayerInstance("player_instance");
QJMemberName s_etfEfeitoId("efeito_temp_id");
QJMemberName s_etfDuracao("duracao");
QJMemberName s_etfTimer("timer");
QJMemberName s_etfRealA("valor_auxiliar_real_a");
QJMemberName s_etfRealB("valor_auxiliar_real_b");
QJMemberName s_etfStringA("valor_auxiliar_string_a");
QJMemberName s_etfStringB("valor_auxiliar_string_b");
QJMemberName s_etfFuncaoFinal("funcao_final");
QJMemberName s_etfInicializou("inicializou");
QJMemberName s_etfCachacaAtivo("cachaca_ativo");
QJMemberName s_etfCachacaDesligando("cachaca_desligando");
QJMemberName s_etfCurupiraAtivo("curupira_ativo");
QJMemberName s_etfVirarPiao("virar_piao");
QJMemberName s_etfPiaoInst("piao_inst");
QJMemberName s_etfInstPlayer("inst_player");
QJMemberName s_etfInstFumaca("inst_fumaca");
QJMemberName s_etfFimStart("fim_start");
QJMemberName s_etfCongelar("efeito_congelar");

#define EFEITO_TEMP_FUNCAO(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

RValue& EfeitoFuncaoIgnore(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

QJRValue EfeitoDe(int argc, RValue** args, QJMemberName& name) {
  return TargetVariable(QJArgument(argc, args, 0), name);
}

// The first other effect, in instance order, of the same row on the same
// character; noone when there is none.
QJRValue EfeitoIgualOutro(CInstance* self, CInstance* other, const RValue& ef) {
  const QJRValue character = TargetVariable(ef, s_etfPlayerInstance);
  const QJRValue row = TargetVariable(ef, s_etfEfeitoId);
  QJRValue found(kEfeitoTempNoone);
  WithInstances(self, other, QJRValue(kEfeitoTempObject), [&](CInstance* effect, CInstance*) {
    if (!Equal(found, QJRValue(kEfeitoTempNoone))) return;
    QJObjectBase* object = AsObject(effect);
    const QJRValue id = QJMemberGet(object, s_etfId.Id());
    if (Equal(id, ef)) return;
    if (Equal(QJMemberGet(object, s_etfPlayerInstance.Id()), character) &&
        Equal(QJMemberGet(object, s_etfEfeitoId.Id()), row))
      found = id;
  });
  return found;
}
bool Existe(const QJRValue& id) { return !Equal(id, QJRValue(kEfeitoTempNoone)); }

// The attribute a text value names; undefined for the empty text.
QJRValue AtributoDe(CInstance* self, CInstance* other, QJRValue text) {
  RValue* arguments[] = {&text};
  QJRValue tipo;
  kzl_Script_csv_data_to_tipo_de_atributo(self, other, tipo, 1, arguments);
  return tipo;
}

// The effect's change cell of the temporary effects' store.
QJRValue CelulaDoAtributo(int player, int half, const QJRValue& attribute) {
  const QJRValue lists = Global(EfeitosTempAtributos().changes);
  const QJRValue halves(lists[player]);
  QJRValue cells(halves[half]);
  const int index = attribute.asInt32();
  if (QJRValue(cells[index]).Kind() != VALUE_ARRAY) QJArraySet(cells, index, QJNewArray(0));
  return QJRValue(cells[index]);
}

QJRValue Entrada(const RValue& ef, const QJRValue& value) {
  QJRValue entry = QJNewArray(2);
  QJArraySet(entry, 0, ef);
  QJArraySet(entry, 1, value);
  return entry;
}

// The effect's attribute changes: A by numeric value A and, when text B
// names one, B by numeric value B. An empty text A changes nothing, as an
// empty B does (the store has no cell for "no attribute").
struct Alteracao {
  QJMemberName& text;
  QJMemberName& value;
};
constexpr int kAlteracoes = 2;
Alteracao s_etfAlteracoes[kAlteracoes] = {{s_etfStringA, s_etfRealA}, {s_etfStringB, s_etfRealB}};

template <typename Change>
void AlterarAtributos(CInstance* self, CInstance* other, const RValue& ef, Change change) {
  QJRValue player = TargetVariable(ef, s_etfPlayerN);
  const int half = EfeitoTempMetade(TargetVariable(ef, s_etfPeriodo));
  for (Alteracao& alteracao : s_etfAlteracoes) {
    const QJRValue attribute = AtributoDe(self, other, TargetVariable(ef, alteracao.text));
    if (attribute.Kind() == VALUE_UNDEFINED) continue;
    change(CelulaDoAtributo(player.asInt32(), half, attribute),
           Entrada(ef, TargetVariable(ef, alteracao.value)));
  }
  CallGlobal(self, other, EfeitosTempAtributos().update, {&player});
}

EFEITO_TEMP_FUNCAO(EfeitoFuncaoLigarAtributo) {
  QJStackFrame frame("efeito LIGAR_ATRIBUTO", 1);
  AlterarAtributos(self, other, QJArgument(argc, args, 0),
                   [](QJRValue cell, const QJRValue& entry) { QJArraySet(cell, Length(cell), entry); });
  return ReturnUndefined(result);
}

EFEITO_TEMP_FUNCAO(EfeitoFuncaoDesligarAtributo) {
  QJStackFrame frame("efeito DESLIGAR_ATRIBUTO", 1);
  AlterarAtributos(self, other, QJArgument(argc, args, 0), [self, other](QJRValue cell, QJRValue entry) {
    RValue* arguments[] = {&cell, &entry};
    QJRValue ignored;
    kzl_Script_array_remove(self, other, ignored, 2, arguments);
  });
  return ReturnUndefined(result);
}

QJRValue AuxFlag(double object, QJMemberName& flag) { return TargetVariable(QJRValue(object), flag); }
void SetAuxFlag(double object, QJMemberName& flag, bool on) {
  SetTargetVariable(QJRValue(object), flag, QJRValue(on));
}

// A running cachaça of the same character lasts its own duration longer;
// this one runs beside it.
EFEITO_TEMP_FUNCAO(EfeitoFuncaoLigarCachaca) {
  QJStackFrame frame("efeito LIGAR_CACHACA", 1);
  const RValue& ef = QJArgument(argc, args, 0);
  if (Truth(AuxFlag(kAuxCachacaObject, s_etfCachacaAtivo))) {
    const QJRValue running = EfeitoIgualOutro(self, other, ef);
    if (Existe(running)) {
      SetTargetVariable(running, s_etfTimer,
                        TargetVariable(running, s_etfTimer) + TargetVariable(running, s_etfDuracao));
      return ReturnUndefined(result);
    }
  }
  SetAuxFlag(kAuxCachacaObject, s_etfCachacaAtivo, true);
  return ReturnUndefined(result);
}

RValue& EfeitoFuncaoUpdateCachaca(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("efeito UPDATE_CACHACA", 1);
  SetAuxFlag(kAuxCachacaObject, s_etfCachacaAtivo, true);
  return ReturnUndefined(result);
}

// obj_aux_cachaca fades the screen out and clears both flags itself.
RValue& EfeitoFuncaoDesligarCachaca(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("efeito DESLIGAR_CACHACA", 1);
  SetAuxFlag(kAuxCachacaObject, s_etfCachacaDesligando, true);
  return ReturnUndefined(result);
}

// The other effect's end no longer clears the flag this one now owns. Only
// an effect that has started hands it over: two copies starting in the same
// step would otherwise each take the other's end, and the flag would stay
// on for good.
void TomarOFinal(CInstance* self, CInstance* other, const RValue& ef) {
  const QJRValue running = EfeitoIgualOutro(self, other, ef);
  if (Existe(running) && Truth(TargetVariable(running, s_etfInicializou)))
    SetTargetVariable(running, s_etfFuncaoFinal, EfeitoTempMethod(EfeitoFuncaoIgnore));
}

EFEITO_TEMP_FUNCAO(EfeitoFuncaoLigarPesCurupira) {
  QJStackFrame frame("efeito LIGAR_PES_CURUPIRA", 1);
  SetAuxFlag(kAuxPesCurupiraObject, s_etfCurupiraAtivo, true);
  DebugLine(self, other, "dentro do curupira ativo");
  TomarOFinal(self, other, QJArgument(argc, args, 0));
  return ReturnUndefined(result);
}

RValue& EfeitoFuncaoDesligarPesCurupira(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("efeito DESLIGAR_PES_CURUPIRA", 1);
  SetAuxFlag(kAuxPesCurupiraObject, s_etfCurupiraAtivo, false);
  return ReturnUndefined(result);
}

// The character turns into a top, unless it already spins for an earlier
// copy of this effect, whose top this one ends instead.
EFEITO_TEMP_FUNCAO(EfeitoFuncaoLigarPiao) {
  QJStackFrame frame("efeito LIGAR_PIAO", 1);
  const RValue& ef = QJArgument(argc, args, 0);
  const QJRValue character = EfeitoDe(argc, args, s_etfPlayerInstance);
  if (Truth(TargetVariable(character, s_etfVirarPiao))) {
    const QJRValue running = EfeitoIgualOutro(self, other, ef);
    if (Existe(running)) {
      SetTargetVariable(running, s_etfFuncaoFinal, EfeitoTempMethod(EfeitoFuncaoIgnore));
      return ReturnUndefined(result);
    }
  }
  frame.Line(2);
  QJRValue x = TargetVariable(character, s_etfX), y = TargetVariable(character, s_etfY);
  QJRValue layer("Ataques"), object(kPiaoObject);
  const QJRValue top = Call(s_etfCreateLayer, self, other, {&x, &y, &layer, &object});
  SetTargetVariable(top, s_etfInstPlayer, character);
  SetTargetVariable(character, s_etfVirarPiao, QJRValue(true));
  SetTargetVariable(character, s_etfPiaoInst, top);
  return ReturnUndefined(result);
}

// The top's smoke plays the final puff, which ends the top; the character's
// flags clear even when the top is gone already.
EFEITO_TEMP_FUNCAO(EfeitoFuncaoDesligarPiao) {
  QJStackFrame frame("efeito DESLIGAR_PIAO", 1);
  const QJRValue character = EfeitoDe(argc, args, s_etfPlayerInstance);
  QJRValue top = TargetVariable(character, s_etfPiaoInst);
  if (Call(s_etfExists, self, other, {&top}).asBool())
    CallInstanceMethod(TargetVariable(top, s_etfInstFumaca), s_etfFimStart);
  SetTargetVariable(character, s_etfVirarPiao, QJRValue(false));
  SetTargetVariable(character, s_etfPiaoInst, QJRValue(kEfeitoTempNoone));
  return ReturnUndefined(result);
}

// Every enemy's freeze timer of the effect's period raised to at least
// `least` microseconds. Called every step for hundreds of enemies: the
// timer arrays are read and written in place.
void Congelar(CInstance* self, CInstance* other, const RValue& ef, QJMemberName& least) {
  const double minimum = TargetVariable(ef, least).asReal();
  const int half = EfeitoTempMetade(TargetVariable(ef, s_etfPeriodo));
  const int congelar = s_etfCongelar.Id();
  WithInstances(self, other, QJRValue(kInimigoObject), [&](CInstance* enemy, CInstance*) {
    QJRValue timers = QJMemberGet(AsObject(enemy), congelar);
    if (QJRValue(timers[half]).asReal() < minimum) QJArraySet(timers, half, QJRValue(minimum));
  });
}

EFEITO_TEMP_FUNCAO(EfeitoFuncaoLigarRelogio) {
  QJStackFrame frame("efeito LIGAR_RELOGIO", 1);
  Congelar(self, other, QJArgument(argc, args, 0), s_etfDuracao);
  return ReturnUndefined(result);
}

// Enemies made after the start freeze here too.
EFEITO_TEMP_FUNCAO(EfeitoFuncaoUpdateRelogio) {
  QJStackFrame frame("efeito UPDATE_RELOGIO", 1);
  Congelar(self, other, QJArgument(argc, args, 0), s_etfTimer);
  return ReturnUndefined(result);
}

#undef EFEITO_TEMP_FUNCAO

// The map's rows, in the order they are set.
const std::pair<const char*, PFUNC_QJC> kEfeitosTempFuncoes[] = {
    {"LIGAR_ATRIBUTO", EfeitoFuncaoLigarAtributo},
    {"DESLIGAR_ATRIBUTO", EfeitoFuncaoDesligarAtributo},
    {"LIGAR_CACHACA", EfeitoFuncaoLigarCachaca},
    {"UPDATE_CACHACA", EfeitoFuncaoUpdateCachaca},
    {"DESLIGAR_CACHACA", EfeitoFuncaoDesligarCachaca},
    {"LIGAR_PES_CURUPIRA", EfeitoFuncaoLigarPesCurupira},
    {"DESLIGAR_PES_CURUPIRA", EfeitoFuncaoDesligarPesCurupira},
    {"LIGAR_PIAO", EfeitoFuncaoLigarPiao},
    {"DESLIGAR_PIAO", EfeitoFuncaoDesligarPiao},
    {"LIGAR_RELOGIO", EfeitoFuncaoLigarRelogio},
    {"UPDATE_RELOGIO", EfeitoFuncaoUpdateRelogio},
    {"IGNORE", EfeitoFuncaoIgnore},
};

}  // namespace

// efeito_temp_get_funcao(id): the behaviour function of that id, or
// undefined for an id the map lacks.
RValue& kzl_Script_efeito_temp_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_efeito_temp_get_funcao", 1);
  QJRValue map = Global(s_etfMap);
  QJRValue id(QJArgument(argc, args, 0));
  return Return(result, Call(s_etfMapFind, self, other, {&map, &id}));
}

RValue& kzl_GlobalScript_scr_efeitos_temp_funcoes(CInstance* self, CInstance* other, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_efeitos_temp_funcoes", 1);
  QJRValue map = Call(s_etfMapCreate, self, other);
  SetGlobal(s_etfMap, map);
  for (const auto& [id, function] : kEfeitosTempFuncoes) {
    QJRValue key(id);
    QJRValue method = EfeitoTempMethod(function);
    Call(s_etfMapSet, self, other, {&map, &key, &method});
  }
  BindGlobalFunction(self, s_etfGetName, kzl_Script_efeito_temp_get_funcao);
  return result;
}
