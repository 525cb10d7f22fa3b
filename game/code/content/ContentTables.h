// The content tables' common part: each table is a global array of rows
// read from its content file at start (the loaders, ContentLoaders.cpp),
// read by the rest of the game only through getters, one per column or
// derived value. A getter takes a content id, a string such as "AR012" whose
// digits give the row ("XY012", "A1R2" and "12" name the same row), or the
// row number itself, and post-processes the cell by its kind. A table file
// lists its getters as name, column and kind (ContentGetterList.h), or
// writes each getter as one call of a kind below:
//
//   RValue& kzl_Script_conteudo_armas_get_nome(CInstance* self, CInstance* other, RValue& result,
//                                             int argc, RValue** args) {
//     QJStackFrame frame("kzl_Script_conteudo_armas_get_nome", 1);
//     return ContentGetPlain(s_conteudoArmas, 1, self, other, result, argc, args);
//   }
//
// Getters keep nothing between calls: each converts the id again and reads
// the table as it is now. Out-of-range rows and columns raise the runtime's
// "index out of bounds request %d maximum size is %d".
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// A table by the name of its global variable.
class ContentTable {
 public:
  explicit ContentTable(const char* global) : m_global(global) {}
  // The table as the global holds it now (its own array, not a copy).
  QJRValue Rows() const;
  QJMemberName& Global() { return m_global; }

 private:
  mutable QJMemberName m_global;
};

// The row a content id names: a string's digits "0"-"9" read as a decimal
// number (real() of them, which raises for a string without digits), a
// number as it is, then truncated to 32 bits by the runtime's conversion.
// An undefined id raises there; digits past 32 bits give INT32_MIN, which
// the bounds check of the row read refuses.
int ContentRowIndex(CInstance* self, CInstance* other, const RValue& id);

// The cell at column of the id's row (argument 0).
QJRValue ContentCell(ContentTable& table, int column, CInstance* self, CInstance* other, int argc,
                     RValue** args);

// The cell as stored; an array cell is the table's own array.
RValue& ContentGetPlain(ContentTable& table, int column, CInstance* self, CInstance* other, RValue& result,
                        int argc, RValue** args);
// texture_size_get_sprites(cell): the sprite's variants for the texture sizes.
RValue& ContentGetSpriteVariants(ContentTable& table, int column, CInstance* self, CInstance* other,
                                 RValue& result, int argc, RValue** args);
// sprite_peleja_create(cell): the battle sprite set of the named sprite.
RValue& ContentGetBattleSprite(ContentTable& table, int column, CInstance* self, CInstance* other,
                               RValue& result, int argc, RValue** args);
// asset_get_index(cell): the sprite asset of that name, or -1.
RValue& ContentGetAsset(ContentTable& table, int column, CInstance* self, CInstance* other, RValue& result,
                        int argc, RValue** args);

// The columns a class getter joins: the rarity class (a string) and the four
// class lists by material, essence, affection and entity.
struct ContentClassColumns {
  int rarity;
  int lists[4];
};

// A new array: the rarity class first when argument 1 is true (undefined
// reads as false), then the four lists' elements in order, with every
// "NÃO SE APLICA", then "-", then "" removed; duplicates stay.
RValue& ContentGetClasses(ContentTable& table, const ContentClassColumns& columns, CInstance* self,
                          CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game_code
