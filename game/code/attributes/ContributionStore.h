// The attribute types and the contribution stores (not a script of the
// game). Passive items, modifiers and temporary effects each keep a store of
// the same shape, as script globals named after the store:
//
//   <prefix>_lista_alteracoes[player][half][attribute]: -1 while the cell
//       has no list yet, else an array of [source instance, value] entries;
//   <prefix>_valor_final[player][half][attribute]: the entries combined, a
//       sum for some attributes and a product for others; -314 until the
//       first recomputation, and always for attributes 0 and 19.
//
// player is a local player number 0 to 3, half 0 the day and 1 the night.
// The final values are cached so that a final-value getter reads one cell per
// store and never walks a list; a writer (an item, a modifier, an effect)
// changes a list and then recomputes its player. Indices are not checked
// here: an index outside the arrays is the runtime's index error.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr int kAtributoTipos = 27;          // attribute types 0 to 26
inline constexpr int kAtributoJogadores = 4;       // local players 0 to 3
inline constexpr int kAtributoMetades = 2;         // day, night
inline constexpr double kAtributoSemValor = -314;  // a final value never computed
inline constexpr double kAtributoSemLista = -1;    // a cell with no change list yet

// How a store combines the entries of an attribute: none for 0 ("not
// applicable") and 19 (the calango's cards, the healer's alone).
enum class AtributoRegra { kNenhuma, kSoma, kProduto };
AtributoRegra AtributoRegraDe(int attribute);

// 1 for the night half ("Noite"), 0 for any other value: the test every
// reader of a store uses ("Planejamento", "Acampamento" and undefined read
// the day half).
int AtributoMetadeDe(const RValue& periodo);

// One store: the names of its two globals and of its three script
// functions, and whether its recomputation writes one debug line per
// computed cell (only the passive items' does).
struct ContributionStore {
  QJMemberName changes;  // <prefix>_lista_alteracoes
  QJMemberName finals;   // <prefix>_valor_final
  QJMemberName reset;    // <prefix>_reset()
  QJMemberName update;   // <prefix>_valor_final_update(player)
  QJMemberName get;      // <prefix>_get(player, period, attribute)
  const char* resetFrame;
  const char* updateFrame;
  const char* getFrame;
  bool writesLabels;
};
ContributionStore& ItensAtributos();
ContributionStore& ModificadoresAtributos();
ContributionStore& EfeitosTempAtributos();

// Game start: every final value -314 and every cell -1, for players 0 to 3
// (the store's globals made anew).
void StoreCreate(ContributionStore& store);
// Battle start: fresh change lists (-1 cells) for each player in turn, each
// recomputed right after its lists are replaced. The final-value arrays stay
// the same arrays.
void StoreReset(CInstance* self, CInstance* other, ContributionStore& store);
// Recomputes both halves of one player's final values from the lists.
void StoreUpdate(CInstance* self, CInstance* other, ContributionStore& store, int player);
// The cached final value, unchanged.
QJRValue StoreGet(ContributionStore& store, int player, int half, int attribute);
// The same cell of the final values `finals` (the store's `finals` global as
// read once by a caller that reads several cells); valid while finals is.
const RValue& StoreCell(const RValue& finals, int player, int half, int attribute);

// A store's file-level script: makes the store, then binds its reset,
// update and get to their global names.
void StoreDeclare(CInstance* self, ContributionStore& store);

}  // namespace game_code
