/*
 * Three stores run through the same functions. Writers put entries into a store's change lists,
 * StoreUpdate combines those lists into final values by each attribute's rule, and StoreGet reads
 * the final values alone. A changed list therefore stays invisible to readers until StoreUpdate
 * has run for that player. The data itself lives in script globals; the static table here holds
 * the names that lead to it, the frame names and the label flag. StoreDeclare comes first, since
 * it creates those globals and binds the script functions that wrap reset, update and get.
 */
#include "game/code/attributes/ContributionStore.h"

#include <string>

#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

// Each attribute's rule, and the passive items' debug label ("{0}" is the
// final value as the runtime's string writes it).
struct StoreAtributo {
  AtributoRegra regra;
  const char* rotulo;
};
// Indexed by attribute number, so moving a row changes the rule and label of an attribute. A row
// with a rule needs a label, because StoreWriteLabel builds a std::string from it; the null labels
// of rows 0 and 19 are never reached, as StoreUpdate skips kNenhuma first. Raising kAtributoTipos
// without adding a row still compiles and leaves the new attribute at kNenhuma.
constexpr StoreAtributo kStoreAtributos[kAtributoTipos] = {
    {AtributoRegra::kNenhuma, nullptr},
    {AtributoRegra::kSoma, "VIDA MÁXIMA = {0}"},
    {AtributoRegra::kSoma, "Cura = {0}"},
    {AtributoRegra::kSoma, "Armadura = {0}"},
    {AtributoRegra::kProduto, "Recarga da arma: = {0}"},
    {AtributoRegra::kProduto, "Dano das armas: = {0}"},
    {AtributoRegra::kSoma, "Número de projéteis das armas = {0}"},
    {AtributoRegra::kProduto, "Velocidade dos projéteis = {0}"},
    {AtributoRegra::kProduto, "Duração das armas = {0}"},
    {AtributoRegra::kSoma, "Críticos das armas = {0}"},
    {AtributoRegra::kProduto, "Área das armas = {0}"},
    {AtributoRegra::kProduto, "Velocidade de movimento = {0}"},
    {AtributoRegra::kProduto, "Área de coleta = {0}"},
    {AtributoRegra::kProduto, "Ganho de pontos de benção = {0}"},
    {AtributoRegra::kSoma, "Número de ressurreições = {0}"},
    {AtributoRegra::kProduto, "Sorte = {0}"},
    {AtributoRegra::kProduto, "Ganho de Reis = {0}"},
    {AtributoRegra::kSoma, "Rerolls = {0}"},
    {AtributoRegra::kSoma, "Banimentos = {0}"},
    {AtributoRegra::kNenhuma, nullptr},
    {AtributoRegra::kSoma, "Cartas da Cartomante = {0}"},
    {AtributoRegra::kSoma, "Cartas ganhas no planejamento = {0}"},
    {AtributoRegra::kSoma, "Número máximo de cartas na mão = {0}"},
    {AtributoRegra::kSoma, "Número de armas na mochila = {0}"},
    {AtributoRegra::kSoma, "Número de itens na mochila = {0}"},
    {AtributoRegra::kSoma, "Número de modificadores bons na mochila = {0}"},
    {AtributoRegra::kSoma, "Número de modificadores ruins na mochila = {0}"},
};

// These values index both s_contributionStores and kStoreScripts, so the two tables must keep this
// order, with kStoreCount last.
enum StoreIndex { kStoreItens, kStoreModificadores, kStoreEfeitosTemp, kStoreCount };

// A script call carries no store argument, so the store is a template parameter: each
// instantiation is a plain function pointer tied to one table entry.
template <int kStore>
RValue& StoreResetScript(CInstance* self, CInstance* other, RValue& result, int, RValue**);
template <int kStore>
RValue& StoreUpdateScript(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
template <int kStore>
RValue& StoreGetScript(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// Adjacent string literals join, so the prefix "itens_atributos" gives the name
// "itens_atributos_get" and the frame "kzl_Script_itens_atributos_get". The initializers are
// positional and must follow the field order of ContributionStore.
#define CONTRIBUTION_STORE(prefix, labels)                                              \
  {                                                                                     \
    QJMemberName(prefix "_lista_alteracoes"), QJMemberName(prefix "_valor_final"),      \
        QJMemberName(prefix "_reset"), QJMemberName(prefix "_valor_final_update"),      \
        QJMemberName(prefix "_get"), "kzl_Script_" prefix "_reset",                     \
        "kzl_Script_" prefix "_valor_final_update", "kzl_Script_" prefix "_get", labels \
  }
ContributionStore s_contributionStores[kStoreCount] = {
    CONTRIBUTION_STORE("itens_atributos", true),
    CONTRIBUTION_STORE("modificadores_atributos", false),
    CONTRIBUTION_STORE("efeitos_temp_atributos", false),
};
#undef CONTRIBUTION_STORE

template <int kStore>
RValue& StoreResetScript(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  ContributionStore& store = s_contributionStores[kStore];
  QJStackFrame frame(store.resetFrame, 1);
  StoreReset(self, other, store);
  return ReturnUndefined(result);
}

template <int kStore>
RValue& StoreUpdateScript(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  ContributionStore& store = s_contributionStores[kStore];
  QJStackFrame frame(store.updateFrame, 1);
  StoreUpdate(self, other, store, QJRValue(QJArgument(argc, args, 0)).asInt32());
  return ReturnUndefined(result);
}

template <int kStore>
RValue& StoreGetScript(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  ContributionStore& store = s_contributionStores[kStore];
  QJStackFrame frame(store.getFrame, 1);
  const int player = QJRValue(QJArgument(argc, args, 0)).asInt32();
  const int attribute = QJRValue(QJArgument(argc, args, 2)).asInt32();
  return Return(result, StoreGet(store, player, AtributoMetadeDe(QJArgument(argc, args, 1)), attribute));
}

struct StoreScripts {
  PFUNC_QJC reset;
  PFUNC_QJC update;
  PFUNC_QJC get;
};
template <int kStore>
constexpr StoreScripts kStoreScriptsOf = {StoreResetScript<kStore>, StoreUpdateScript<kStore>,
                                          StoreGetScript<kStore>};
constexpr StoreScripts kStoreScripts[kStoreCount] = {
    kStoreScriptsOf<kStoreItens>, kStoreScriptsOf<kStoreModificadores>, kStoreScriptsOf<kStoreEfeitosTemp>};

// Element index of an array, read in place; outside the array, or of
// anything but an array, the runtime's index error.
const RValue& StoreElement(const RValue& array, int index) {
  // The unsigned comparison covers both bounds: index -1 becomes 4294967295, which is not below a
  // length such as 27, so it takes the error path too.
  if (array.Kind() == VALUE_ARRAY && array.pRefArray != nullptr &&
      static_cast<uint32_t>(index) < static_cast<uint32_t>(array.pRefArray->m_length))
    return array.pRefArray->m_Array[index];
  // Raises; with errors suppressed, reads what the runtime reads there.
  static QJRValue outside;
  // Static because a reference is returned; the next failed read overwrites it. When an outer
  // level has already failed, array may be this very variable, which works because the right side
  // is built in temporaries before the assignment.
  outside = QJRValue(QJRValue(array)[index]);
  return outside;
}

// Two halves (day, night) of 27 cells holding value.
QJRValue StoreHalves(double number) {
  const QJRValue value(number);
  QJRValue halves = QJNewArray(kAtributoMetades);
  for (int half = 0; half < kAtributoMetades; ++half) {
    // Each half gets an array of its own, so the day and the night never share cells.
    QJRValue cells = QJNewArray(kAtributoTipos);
    for (int attribute = 0; attribute < kAtributoTipos; ++attribute) QJArraySet(cells, attribute, value);
    QJArraySet(halves, half, cells);
  }
  return halves;
}

// The list's entries combined by the rule: element 1 of each, in order,
// added to 0 or multiplied into 1. Anything but an array is no list.
QJRValue StoreCombine(AtributoRegra regra, const RValue& cell) {
  // Any rule other than kSoma is treated as a product here, so kNenhuma must be filtered out by
  // the caller.
  const bool sum = regra == AtributoRegra::kSoma;
  // Starting from the neutral value settles the empty case: entries 2 and 3 give 5 as a sum and 6
  // as a product, while a cell still at -1 gives 0 or 1.
  QJRValue value(sum ? 0.0 : 1.0);
  const QJRValue list(cell);
  const int length = Length(list);
  for (int i = 0; i < length; ++i) {
    const QJRValue entry(list[i]);
    const QJRValue amount(entry[1]);
    if (sum)
      value += amount;
    else
      value *= amount;
  }
  return value;
}

void StoreWriteLabel(CInstance* self, CInstance* other, int attribute, const QJRValue& value) {
  std::string line = kStoreAtributos[attribute].rotulo;
  const size_t mark = line.find("{0}");
  // The 3 is the length of "{0}"; only the first mark in a label is replaced.
  if (mark != std::string::npos) line.replace(mark, 3, Text(self, other, value));
  DebugLine(self, other, line);
}

}  // namespace

AtributoRegra AtributoRegraDe(int attribute) {
  // Checked here, unlike the direct table read in StoreUpdate, because the number comes from the
  // caller: -1 or 27 answers kNenhuma instead of reading past the table.
  return attribute >= 0 && attribute < kAtributoTipos ? kStoreAtributos[attribute].regra
                                                      : AtributoRegra::kNenhuma;
}

int AtributoMetadeDe(const RValue& periodo) {
  if (periodo.Kind() != VALUE_STRING) return 0;
  const char* text = RValue_StringText(&periodo);
  // The match is exact, so "noite" reads the day half. The null test comes first because a
  // string_view must not be built from a null pointer.
  return text != nullptr && std::string_view(text) == "Noite" ? 1 : 0;
}

ContributionStore& ItensAtributos() { return s_contributionStores[kStoreItens]; }
ContributionStore& ModificadoresAtributos() { return s_contributionStores[kStoreModificadores]; }
ContributionStore& EfeitosTempAtributos() { return s_contributionStores[kStoreEfeitosTemp]; }

void StoreCreate(ContributionStore& store) {
  QJRValue finals = QJNewArray(kAtributoJogadores);
  QJRValue changes = QJNewArray(kAtributoJogadores);
  for (int player = 0; player < kAtributoJogadores; ++player) {
    QJArraySet(finals, player, StoreHalves(kAtributoSemValor));
    QJArraySet(changes, player, StoreHalves(kAtributoSemLista));
  }
  SetGlobal(store.finals, finals);
  SetGlobal(store.changes, changes);
}

void StoreReset(CInstance* self, CInstance* other, ContributionStore& store) {
  for (int player = 0; player < kAtributoJogadores; ++player) {
    QJRValue changes = Global(store.changes);
    QJArraySet(changes, player, StoreHalves(kAtributoSemLista));
    // Stored before StoreUpdate runs, because that function fetches the lists from the global
    // itself and could otherwise combine the old ones.
    SetGlobal(store.changes, changes);
    // With all lists gone, this leaves sums at 0 and products at 1, not at the -314 that
    // StoreCreate writes.
    StoreUpdate(self, other, store, player);
  }
}

// Every value is rebuilt from its whole list, never adjusted by a difference. A removed entry thus
// drops out by itself, and a second call with unchanged lists gives the same values.
void StoreUpdate(CInstance* self, CInstance* other, ContributionStore& store, int player) {
  const QJRValue changes = Global(store.changes);
  const QJRValue playerChanges(changes[player]);
  QJRValue finals = Global(store.finals);
  QJRValue playerFinals(finals[player]);
  for (int half = 0; half < kAtributoMetades; ++half) {
    const QJRValue halfChanges(playerChanges[half]);
    QJRValue halfFinals(playerFinals[half]);
    for (int attribute = 0; attribute < kAtributoTipos; ++attribute) {
      const AtributoRegra regra = kStoreAtributos[attribute].regra;
      // The cell is left untouched, which is how attributes 0 and 19 keep their -314.
      if (regra == AtributoRegra::kNenhuma) continue;
      const QJRValue value = StoreCombine(regra, halfChanges[attribute]);
      QJArraySet(halfFinals, attribute, value);
      if (store.writesLabels) StoreWriteLabel(self, other, attribute, value);
    }
    // Written back level by level: where the runtime copied an array on
    // write, the store's globals still end up holding the new values.
    QJArraySet(playerFinals, half, halfFinals);
  }
  QJArraySet(finals, player, playerFinals);
  SetGlobal(store.finals, finals);
}

QJRValue StoreGet(ContributionStore& store, int player, int half, int attribute) {
  return WithGlobal(store.finals, [&](const RValue& finals) {
    // Copied inside the callback, because StoreCell returns a reference into the array that is
    // valid only as long as finals is.
    return QJRValue(StoreCell(finals, player, half, attribute));
  });
}

const RValue& StoreCell(const RValue& finals, int player, int half, int attribute) {
  // The getters read three to 24 cells a call: the nested arrays are walked
  // in place, without a counted copy of each level.
  return StoreElement(StoreElement(StoreElement(finals, player), half), attribute);
}

void StoreDeclare(CInstance* self, ContributionStore& store) {
  // The globals are made before the names are bound, so a bound function finds its arrays from its
  // first call.
  StoreCreate(store);
  // The index comes from pointer subtraction, so store must be an element of s_contributionStores
  // itself; a copy of one would give a meaningless index.
  const StoreScripts& scripts = kStoreScripts[&store - s_contributionStores];
  BindGlobalFunction(self, store.reset, scripts.reset);
  BindGlobalFunction(self, store.update, scripts.update);
  BindGlobalFunction(self, store.get, scripts.get);
}

}  // namespace game_code
