// Helpers the cards' files share (not a script of the game): a card's
// members by its instance id and the per-player global arrays.
#include "game/code/cards/Cards.h"

#include <vector>

#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace {

QJBuiltin s_cardsInstanceExists("instance_exists");

}  // namespace

namespace game_code {

QJRValue CardSpritePair(CInstance* self, CInstance* other, double first) {
  QJRValue pair = NewArray(self, other, 2);
  QJArraySet(pair, 0, QJRValue(first));
  // For the frame sprite 272 this gives [272, 273].
  QJArraySet(pair, 1, QJRValue(first + 1));
  return pair;
}

QJRValue CardNoSprite(CInstance* self, CInstance* other) {
  QJRValue pair = NewArray(self, other, 2);
  // CardSpritePair with first -1 would give [-1, 0], and 0 is a valid sprite index, so both
  // entries are set negative here.
  QJArraySet(pair, 0, QJRValue(-1.0));
  QJArraySet(pair, 1, QJRValue(-2.0));
  return pair;
}

QJRValue CardGet(const RValue& card, QJMemberName& name) { return TargetVariable(card, name); }

void CardSet(const RValue& card, QJMemberName& name, const QJRValue& value) {
  SetTargetVariable(card, name, value);
}

QJRValue CardCall(CInstance* self, CInstance* other, const RValue& card, QJMemberName& name,
                  std::initializer_list<RValue*> arguments) {
  QJRValue method = CardGet(card, name);
  // An initializer_list only gives const access to its elements, and the call needs a plain
  // RValue** with a count, so the pointers are copied. The values they point to stay the caller's.
  std::vector<RValue*> pointers(arguments);
  QJRValue answer;
  // self and other are the caller's here. The card becomes self through the binding its Create
  // gave the method.
  QJKZL_CallMethod(self, other, answer, static_cast<int>(pointers.size()), &method, pointers.data());
  return answer;
}

bool CardExists(CInstance* self, CInstance* other, const RValue& card) {
  QJRValue id(card);
  return Call(s_cardsInstanceExists, self, other, {&id}).asBool();
}

QJRValue PlayerEntry(QJMemberName& global, const RValue& player) {
  const QJRValue all = Global(global);
  // The player number may arrive as a real. It must be a valid index of the array, as nothing here
  // checks the range.
  return QJRValue(all[QJRValue(player).asInt32()]);
}

void SetEmptyListsPerPlayer(CInstance* self, CInstance* other, QJMemberName& lists, QJMemberName& selected) {
  QJRValue empty = NewArray(self, other, kCardPlayers);
  QJRValue none = NewArray(self, other, kCardPlayers);
  for (int p = 0; p < kCardPlayers; ++p) {
    // Each player gets a new inner array, so adding to one player's list cannot show up in
    // another's.
    QJArraySet(empty, p, NewArray(self, other, 0));
    QJArraySet(none, p, QJRValue(-1.0));
  }
  SetGlobal(lists, empty);
  SetGlobal(selected, none);
}

void SetPlayerEntry(QJMemberName& global, const RValue& player, const QJRValue& value) {
  QJRValue all = Global(global);
  QJArraySet(all, QJRValue(player).asInt32(), value);
  // Storing the array back leaves the global with the changed entry even if the write gave `all`
  // an array of its own.
  SetGlobal(global, all);
}

}  // namespace game_code
