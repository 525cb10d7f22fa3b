// scr_configuracao_quebravel: the collectibles a breakable compartment can
// hold, by rarity ("Comum", "Raro", "Épico", "Lendário"), the choice of a
// compartment's list (sometimes one rarity up), and the breaking that drops
// one of them 30 px above the compartment.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr int kQuebravelRaridades = 4;
constexpr double kQuebravelAcima = 30;
// Rows that never go into a compartment.
constexpr int kQuebravelFora[] = {2, 3, 9};
const char* const kQuebravelNomes[kQuebravelRaridades] = {"Comum", "Raro", "Épico", "Lendário"};

QJBuiltin s_quebravelRandomRange("random_range");
QJBuiltin s_quebravelIrandomRange("irandom_range");
QJBuiltin s_quebravelDebugExt("show_debug_message_ext");

QJMemberName s_quebravelTabela("array_raridade_coletaveis");
QJMemberName s_quebravelConteudo("conteudo_coletaveis");
QJMemberName s_quebravelGetRaridade("conteudo_coletaveis_get_raridade");
QJMemberName s_quebravelDropar("coletavel_dropar");
QJMemberName s_quebravelSetSprite("sprite_peleja_set_sprite");
QJMemberName s_quebravelX("x");
QJMemberName s_quebravelY("y");
QJMemberName s_quebravelAbrindo("estou_abrindo");
QJMemberName s_quebravelSpriteAbrindo("sprite_abrindo");

QJMemberName s_quebravelNames[] = {
    QJMemberName("def_coletaveis_possiveis_por_raridade"),
    QJMemberName("def_meus_coletaveis_quebravel"),
    QJMemberName("quebrar_compartimento"),
};

// The rarity index of a word, -1 for any other value.
int QuebravelRaridade(const RValue& word) {
  for (int i = 0; i < kQuebravelRaridades; ++i)
    if (Equal(word, QJRValue(kQuebravelNomes[i]))) return i;
  return -1;
}

bool QuebravelFora(int row) {
  for (int skipped : kQuebravelFora)
    if (row == skipped) return true;
  return false;
}

// The table with its four lists, each made empty if missing: a rarity no
// collectible has still has a list, so a compartment of it finds nothing
// rather than a missing entry.
QJRValue QuebravelTabela(CInstance* self, CInstance* other) {
  QJRValue table = Global(s_quebravelTabela);
  if (table.Kind() != VALUE_ARRAY) table = NewArray(self, other, 0);
  for (int i = 0; i < kQuebravelRaridades; ++i)
    if (i >= Length(table) || table[i].Kind() != VALUE_ARRAY) QJArraySet(table, i, NewArray(self, other, 0));
  SetGlobal(s_quebravelTabela, table);
  return table;
}

}  // namespace

// def_coletaveis_possiveis_por_raridade(): the rows of each rarity, in row
// order, written over the lists from their start (a longer list keeps its
// old tail), then logged.
RValue& kzl_Script_def_coletaveis_possiveis_por_raridade(CInstance* self, CInstance* other, RValue& result,
                                                         int, RValue**) {
  QJStackFrame frame("kzl_Script_def_coletaveis_possiveis_por_raridade", 1);
  const int rows = Length(Global(s_quebravelConteudo));
  QJRValue table = QuebravelTabela(self, other);
  int counts[kQuebravelRaridades] = {};
  for (int row = 0; row < rows; ++row) {
    if (QuebravelFora(row)) continue;
    frame.Line(4);
    QJRValue number(row);
    const int rarity = QuebravelRaridade(CallGlobal(self, other, s_quebravelGetRaridade, {&number}));
    if (rarity < 0) continue;
    QJRValue list(table[rarity]);
    QJArraySet(list, counts[rarity]++, number);
  }
  frame.Line(8);
  QJRValue format("Array de coletaveis por raridade = {0}"), values = NewArray(self, other, 1);
  QJArraySet(values, 0, Global(s_quebravelTabela));
  QJRValue ignored;
  s_quebravelDebugExt.Call(self, other, ignored, {&format, &values});
  return ReturnUndefined(result);
}

// def_meus_coletaveis_quebravel(raridade, chance): the table's own list for
// the rarity, one rarity up with probability chance; undefined for a word
// that is none of the four.
RValue& kzl_Script_def_meus_coletaveis_quebravel(CInstance* self, CInstance* other, RValue& result, int argc,
                                                 RValue** args) {
  QJStackFrame frame("kzl_Script_def_meus_coletaveis_quebravel", 1);
  QJRValue low(0.0), high(1.0);
  const QJRValue r = Call(s_quebravelRandomRange, self, other, {&low, &high});
  const int rarity = QuebravelRaridade(QJArgument(argc, args, 0));
  if (rarity < 0) return ReturnUndefined(result);
  const bool up = r <= QJRValue(QJArgument(argc, args, 1)) && rarity < kQuebravelRaridades - 1;
  const QJRValue table = QuebravelTabela(self, other);
  return Return(result, table[rarity + (up ? 1 : 0)]);
}

// quebrar_compartimento(lista), run on the compartment: the opening starts
// and one collectible of the list, each equally likely, drops 30 px above
// the compartment. A list with nothing in it opens the compartment empty.
RValue& kzl_Script_quebrar_compartimento(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args) {
  QJStackFrame frame("kzl_Script_quebrar_compartimento", 1);
  const QJRValue lista(QJArgument(argc, args, 0));
  const int count = Length(lista);
  QJRValue k;
  if (count > 0) {
    QJRValue low(0.0), high(count - 1.0);
    k = Call(s_quebravelIrandomRange, self, other, {&low, &high});
  }
  frame.Line(2);
  SelfSet(self, s_quebravelAbrindo, QJRValue(true));
  QJRValue set = SelfGet(self, s_quebravelSpriteAbrindo);
  CallGlobal(self, other, s_quebravelSetSprite, {&set});
  frame.Line(4);
  if (count == 0) {
    DebugLine(self, other, "Compartimento sem coletaveis da sua raridade: abre vazio");
    return ReturnUndefined(result);
  }
  QJRValue x = SelfGet(self, s_quebravelX);
  QJRValue y = SelfGet(self, s_quebravelY) - QJRValue(kQuebravelAcima);
  QJRValue row(lista[k.asInt32()]);
  CallGlobal(self, other, s_quebravelDropar, {&x, &y, &row});
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_configuracao_quebravel(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_configuracao_quebravel", 1);
  const PFUNC_QJC functions[] = {kzl_Script_def_coletaveis_possiveis_por_raridade,
                                 kzl_Script_def_meus_coletaveis_quebravel, kzl_Script_quebrar_compartimento};
  for (int i = 0; i < 3; ++i) BindGlobalFunction(self, s_quebravelNames[i], functions[i]);
  return result;
}
