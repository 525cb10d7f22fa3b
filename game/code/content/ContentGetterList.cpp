/*
 * Runs content getters from a description: the getter's kind picks how a table cell becomes the
 * result, and its column says which cell. Most kinds pass straight to a shared reader, while
 * durations are scaled, day sprites are taken out of their pair and function cells go through a
 * lookup by name. A separate helper binds getters as global functions.
 */
#include "game/code/content/ContentGetterList.h"

#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

// The day entry of a battle sprite set: element 0 of [day, night].
RValue& BattleSpriteDay(ContentTable& table, int column, CInstance* self, CInstance* other, RValue& result,
                        int argc, RValue** args) {
  // The pair is read into a local first, so that only its day element reaches the result.
  QJRValue set;
  ContentGetBattleSprite(table, column, self, other, set, argc, args);
  return Return(result, set[0]);
}

}  // namespace

// The lookup is dereferenced for kFunction alone, so that kind needs a non-null one. A duration
// cell of 3 returns 3000000.
RValue& RunContentGetter(ContentTable& table, QJMemberName* lookup, const ContentGetter& getter,
                         CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  const int column = getter.column;
  switch (getter.kind) {
    case ContentGetterKind::kPlain:
      return ContentGetPlain(table, column, self, other, result, argc, args);
    case ContentGetterKind::kDuration:
      return Return(result, ContentCell(table, column, self, other, argc, args) * 1000000);
    case ContentGetterKind::kSpriteVariants:
      return ContentGetSpriteVariants(table, column, self, other, result, argc, args);
    case ContentGetterKind::kBattleSprite:
      return ContentGetBattleSprite(table, column, self, other, result, argc, args);
    case ContentGetterKind::kBattleSpriteDay:
      return BattleSpriteDay(table, column, self, other, result, argc, args);
    case ContentGetterKind::kAsset:
      return ContentGetAsset(table, column, self, other, result, argc, args);
    case ContentGetterKind::kFunction: {
      QJRValue cell = ContentCell(table, column, self, other, argc, args);
      return Return(result, CallGlobal(self, other, *lookup, {&cell}));
    }
  }
  return ReturnUndefined(result);
}

void BindContentGetter(CInstance* self, const char* name, PFUNC_QJC function) {
  QJMemberName member(name);
  BindGlobalFunction(self, member, function);
}

}  // namespace game_code
