// A content table's getters as one list (not a script of the game): each
// getter is a global name, a column and a kind, and the table's file-level
// script binds the whole list. One generated entry per getter runs the kind
// on its column, so a table of 47 getters is 47 lines of data, not 47
// functions:
//
//   struct ArmasGetters {
//     static constexpr const char* kTable = "conteudo_armas";    // the table's global
//     static constexpr const char* kLookup = "arma_get_funcao";  // nullptr: no function getters
//     static constexpr ContentGetter kGetters[] = {{"conteudo_armas_get_id", 0, ContentGetterKind::kPlain},
//     ...};
//   };
//   ...
//   BindContentGetters<ArmasGetters>(self);
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentTables.h"

namespace game_code {

enum class ContentGetterKind {
  kPlain,            // the cell as stored
  kDuration,         // the cell, seconds, times 1000000: microseconds, the unit of delta_time
  kSpriteVariants,   // texture_size_get_sprites(cell)
  kBattleSprite,     // sprite_peleja_create(cell)
  kBattleSpriteDay,  // sprite_peleja_create(cell)[0], the day entry
  kAsset,            // asset_get_index(cell): the bare name, no variant suffix
  kFunction,         // lookup(cell) through the list's global lookup function
};

struct ContentGetter {
  const char* name;
  int column;
  ContentGetterKind kind;
};

// What every generated entry does: the kind of getter on the cell of its
// column in the row argument 0 names. lookup is the global function that maps
// a function name to the function (undefined for a name it lacks); the game
// calls it through the method its owner's file-level script binds.
RValue& RunContentGetter(ContentTable& table, QJMemberName* lookup, const ContentGetter& getter,
                         CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// name = method(undefined, function) on the global object.
void BindContentGetter(CInstance* self, const char* name, PFUNC_QJC function);

// The table and the lookup of a list, by their global names.
template <typename List>
struct ContentGetterGlobals {
  static inline ContentTable table{List::kTable};
  static inline QJMemberName lookup{List::kLookup != nullptr ? List::kLookup : ""};
  static QJMemberName* Lookup() { return List::kLookup != nullptr ? &lookup : nullptr; }
};

template <typename List, size_t I>
RValue& ContentGetterEntry(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  const ContentGetter& getter = List::kGetters[I];
  QJStackFrame frame(getter.name, 1);
  using Globals = ContentGetterGlobals<List>;
  return RunContentGetter(Globals::table, Globals::Lookup(), getter, self, other, result, argc, args);
}

template <typename List, size_t... I>
void BindContentGetters(CInstance* self, std::index_sequence<I...>) {
  (BindContentGetter(self, List::kGetters[I].name, &ContentGetterEntry<List, I>), ...);
}

// Whether a list with function getters names its lookup.
template <typename List>
constexpr bool ContentGettersHaveTheirLookup() {
  for (const ContentGetter& getter : List::kGetters)
    if (getter.kind == ContentGetterKind::kFunction && List::kLookup == nullptr) return false;
  return true;
}

// Binds every getter of List to the global variable of its name.
template <typename List>
void BindContentGetters(CInstance* self) {
  static_assert(ContentGettersHaveTheirLookup<List>(), "a function getter needs the list's kLookup");
  BindContentGetters<List>(self, std::make_index_sequence<std::size(List::kGetters)>());
}

}  // namespace game_code
