// The hands: empty at start, cards appended with or without ordering, and
// the order itself (special, good, bad), which drops ended cards and cards
// of no known kind and keeps one place per card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/code/system/CodeValues.h"
#include "tests/game/code/cards/CardWorld.h"

namespace hand_test {
namespace {

using card_world::CardTest;
using game_world::Builtin;
using game_world::Show;

// One card per kind, from rows 0, 1, ...
std::vector<QJRValue> MakeCards(const std::vector<double>& kinds) {
  std::vector<QJRValue> cards;
  for (size_t i = 0; i < kinds.size(); ++i) {
    CardTest::SetCardRow(int(i), {kinds[i], "Comum", 10, 0.1});
    cards.push_back(CardTest::Call("carta_criar_instancia", {double(i), 0.0}));
  }
  return cards;
}

// The hand as the cards' positions in `cards`, "[1, 0]".
std::string Positions(const QJRValue& hand, const std::vector<QJRValue>& cards) {
  std::string shown = "[";
  for (int i = 0; i < game_code::Length(hand); ++i) {
    size_t at = 0;
    while (at < cards.size() && Show(cards[at]) != Show(hand[i])) ++at;
    shown += (i > 0 ? ", " : "") + (at < cards.size() ? std::to_string(at) : "?");
  }
  return shown + "]";
}

TEST_F(CardTest, AfterStartEveryHandIsEmptyAndNothingIsSelected) {
  EXPECT_EQ(Show(game_world::Global("cartas_em_maos")), "[[], [], [], []]");
  EXPECT_EQ(Show(game_world::Global("cartas_em_maos_selecionada")), "[-1, -1, -1, -1]");
  EXPECT_EQ(Show(game_world::Global("cartas_ofertadas_no_planejamento")), "[[], [], [], []]");
  EXPECT_EQ(Show(game_world::Global("cartas_ofertadas_no_planejamento_selecionada")), "[-1, -1, -1, -1]");
}

TEST_F(CardTest, OrderingPutsSpecialThenGoodThenBadAndDropsWhatCannotBePlayed) {
  const struct {
    const char* name;
    std::vector<double> kinds;  // card i has kinds[i]
    std::vector<int> listed;    // the hand before ordering
    std::vector<int> destroyed;
    const char* ordered;
  } cases[] = {
      {"kinds 5, 8, 0, 2, 8, 7", {5, 8, 0, 2, 8, 7}, {0, 1, 2, 3, 4, 5}, {}, "[1, 4, 2, 3, 0, 5]"},
      {"every kind backwards",
       {7, 6, 5, 4, 3, 2, 1, 0, 8},
       {0, 1, 2, 3, 4, 5, 6, 7, 8},
       {},
       "[8, 7, 6, 5, 4, 3, 2, 1, 0]"},
      {"a card listed twice stands once", {3, 0}, {0, 1, 0, 1}, {}, "[1, 0]"},
      {"ended and unfilled cards drop out", {0, -1, 2, 9}, {0, 1, 2, 3}, {0}, "[2]"},
      {"every card ended", {4, 6}, {0, 1}, {0, 1}, "[]"},
      {"an empty hand", {}, {}, {}, "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<QJRValue> cards = MakeCards(c.kinds);
    for (int i : c.listed) Call("cartas_em_maos_add_inst", {cards[i], 1.0, false});
    for (int i : c.destroyed) Builtin("instance_destroy", {cards[i]});
    Call("cartas_em_maos_ordenar", {1.0});
    EXPECT_EQ(Positions(Hand(1), cards), c.ordered);
    // Cards of no known kind leave the hand but go on.
    for (size_t i = 0; i < cards.size(); ++i) {
      if (c.kinds[i] < 0 || c.kinds[i] > 8) {
        EXPECT_TRUE(Exists(cards[i]));
      }
    }
    ResetLists();
  }
  // An entry that is no array becomes [].
  QJRValue hands = game_world::Global("cartas_em_maos");
  QJArraySet(hands, 2, QJRValue(7.0));
  Call("cartas_em_maos_ordenar", {2.0});
  EXPECT_EQ(Show(Hand(2)), "[]");
}

// cartas_em_maos_add_inst(card, player, ordenar): missing or undefined
// orders the hand, false appends only (twice for the same card).
TEST_F(CardTest, AddingOrdersTheHandUnlessToldNot) {
  const struct {
    const char* how;
    std::vector<QJRValue> flag;
    const char* hand;
  } cases[] = {{"flag missing", {}, "[1, 0]"},
               {"flag undefined", {QJRValue()}, "[1, 0]"},
               {"flag true", {true}, "[1, 0]"},
               {"flag false", {false}, "[0, 1]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::vector<QJRValue> cards = MakeCards({5, 8});
    Call("cartas_em_maos_add_inst", {cards[0], 0.0, false});
    if (c.flag.empty())
      Call("cartas_em_maos_add_inst", {cards[1], 0.0});
    else
      Call("cartas_em_maos_add_inst", {cards[1], 0.0, c.flag[0]});
    EXPECT_EQ(Positions(Hand(0), cards), c.hand);
    EXPECT_EQ(Show(Hand(1)), "[]") << "another player's hand";
    ResetLists();
  }
  const std::vector<QJRValue> cards = MakeCards({2});
  Call("cartas_em_maos_add_inst", {cards[0], 0.0, false});
  Call("cartas_em_maos_add_inst", {cards[0], 0.0, false});
  EXPECT_EQ(Positions(Hand(0), cards), "[0, 0]");
}

}  // namespace
}  // namespace hand_test
