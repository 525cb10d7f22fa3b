/*
 * Answers getter calls by reading one row of a global table and post-processing one or more of its
 * cells. The id in argument 0 becomes a row index in ContentRowIndex, Row fetches that row, and
 * ContentCell picks the column for the single-cell getters. ContentGetClasses goes to Row directly
 * because it needs several columns of the same row.
 */
#include "game/code/content/ContentTables.h"

#include "Files/Variable/GlobalVariables.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

namespace game_code {

namespace {

QJBuiltin s_contentStringDigits("string_digits");
QJBuiltin s_contentReal("real");
QJBuiltin s_contentAssetGetIndex("asset_get_index");
QJBuiltin s_contentArrayPush("array_push");
QJBuiltin s_contentArrayConcat("array_concat");

// The placeholders the sheets write for "no class", removed in this order.
const char* const kNoClass[] = {"NÃO SE APLICA", "-", ""};

QJRValue Row(ContentTable& table, CInstance* self, CInstance* other, const RValue& id) {
  const QJRValue rows = table.Rows();
  const int index = ContentRowIndex(self, other, id);
  return QJRValue(rows[index]);
}

}  // namespace

QJRValue ContentTable::Rows() const { return QJMemberGet(g_pGlobal, m_global.Id()); }

// For a string, "AR012" becomes "012", then 12, so row 12. string_digits drops signs and points as
// well: the string "1.5" names row 15, while the number 1.5 skips this path and is truncated to
// row 1. A digit in an id's prefix would therefore shift the row.
int ContentRowIndex(CInstance* self, CInstance* other, const RValue& id) {
  if (id.Kind() != VALUE_STRING) return QJRValue(id).asInt32();
  QJRValue text(id);
  QJRValue digits = Call(s_contentStringDigits, self, other, {&text});
  return Call(s_contentReal, self, other, {&digits}).asInt32();
}

QJRValue ContentCell(ContentTable& table, int column, CInstance* self, CInstance* other, int argc,
                     RValue** args) {
  const QJRValue row = Row(table, self, other, QJArgument(argc, args, 0));
  return QJRValue(row[column]);
}

RValue& ContentGetPlain(ContentTable& table, int column, CInstance* self, CInstance* other, RValue& result,
                        int argc, RValue** args) {
  return Return(result, ContentCell(table, column, self, other, argc, args));
}

RValue& ContentGetSpriteVariants(ContentTable& table, int column, CInstance* self, CInstance* other,
                                 RValue& result, int argc, RValue** args) {
  QJRValue cell = ContentCell(table, column, self, other, argc, args);
  // The script takes its arguments as pointers, so cell must stay a named local that outlives the
  // call.
  RValue* arguments[] = {&cell};
  return kzl_Script_texture_size_get_sprites(self, other, result, 1, arguments);
}

RValue& ContentGetBattleSprite(ContentTable& table, int column, CInstance* self, CInstance* other,
                               RValue& result, int argc, RValue** args) {
  QJRValue cell = ContentCell(table, column, self, other, argc, args);
  RValue* arguments[] = {&cell};
  return kzl_Script_sprite_peleja_create(self, other, result, 1, arguments);
}

RValue& ContentGetAsset(ContentTable& table, int column, CInstance* self, CInstance* other, RValue& result,
                        int argc, RValue** args) {
  QJRValue cell = ContentCell(table, column, self, other, argc, args);
  return Return(result, Call(s_contentAssetGetIndex, self, other, {&cell}));
}

// Worked example: lists ["X"], ["-"], ["NÃO SE APLICA"] and ["X", ""] give ["X", "X"], and with
// argument 1 true and rarity "R" they give ["R", "X", "X"].
RValue& ContentGetClasses(ContentTable& table, const ContentClassColumns& columns, CInstance* self,
                          CInstance* other, RValue& result, int argc, RValue** args) {
  const bool withRarity = ArgumentOr(argc, args, 1, QJRValue(false)).asBool();
  const QJRValue row = Row(table, self, other, QJArgument(argc, args, 0));
  // Starts from a fresh array because array_push changes its array in place; pushing onto a list
  // taken from the row would alter the table itself.
  QJRValue classes = NewArray(self, other, 0);
  if (withRarity) {
    QJRValue rarity(row[columns.rarity]);
    Call(s_contentArrayPush, self, other, {&classes, &rarity});
  }
  QJRValue lists[4];
  for (int i = 0; i < 4; ++i) lists[i] = QJRValue(row[columns.lists[i]]);
  // array_concat answers a new array, so the removals below work on this copy and leave the row's
  // four lists as they are.
  classes = Call(s_contentArrayConcat, self, other, {&classes, &lists[0], &lists[1], &lists[2], &lists[3]});
  // Removal comes after the join, so a placeholder in the rarity column is dropped like one in the
  // lists. The script's own result is ignored: the code relies on it changing classes in place.
  for (const char* placeholder : kNoClass) {
    QJRValue value(placeholder);
    QJRValue ignored;
    RValue* removeArgs[] = {&classes, &value};
    kzl_Script_array_remove(self, other, ignored, 2, removeArgs);
  }
  return Return(result, classes);
}

}  // namespace game_code
