// The planning offer and the rerolls, on a seeded generator: how many cards
// a draw makes, the alternation of the two pools, the exclusion of the
// current cards (and what a pool it empties hands over), clearing, and the
// reroll and ban counts against their maxima.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/cards/CardWorld.h"

namespace offer_test {
namespace {

using card_world::CardTest;
using game_world::Builtin;
using game_world::Show;

const std::set<int> kSecondPool = {54, 56, 42, 67, 68, 69};

std::vector<int> IdsOf(const QJRValue& cards) {
  std::vector<int> ids;
  for (int i = 0; i < game_code::Length(cards); ++i)
    ids.push_back(CardTest::Field(QJRValue(cards[i]), "carta_id").asInt32());
  return ids;
}

// "12" for a card of the first pool then one of the second.
std::string Pools(const QJRValue& cards) {
  std::string pools;
  for (int id : IdsOf(cards)) pools += kSecondPool.count(id) != 0 ? '2' : '1';
  return pools;
}

void OfferRows(int player, const std::vector<int>& rows) {
  for (int row : rows) CardTest::Call("carta_criar_para_oferta_planejamento", {double(row), double(player)});
}

TEST_F(CardTest, ADrawMakesTheCountAskedAndOneMoreOnTheFirstTurn) {
  const struct {
    double turn;
    std::vector<QJRValue> count;  // none: the argument left out
    double planningCards;
    size_t cards;
  } cases[] = {{0, {}, 3, 4},     {0, {-1.0}, 3, 4}, {0, {QJRValue()}, 5, 6}, {0, {2.0}, 3, 3},
               {1, {}, 3, 3},     {1, {2.0}, 3, 2},  {7, {2.7}, 3, 2},        {1, {0.0}, 3, 0},
               {0, {-3.0}, 3, 0}, {1, {}, 0.5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("turn " + std::to_string(c.turn) + ", count " +
                 (c.count.empty() ? "left out" : Show(c.count[0])) + ", planning cards " +
                 std::to_string(c.planningCards));
    game_world::SetGlobal("linha_do_tempo_turno_atual", c.turn);
    PlanningCards() = c.planningCards;
    Builtin("random_set_seed", {4.0});
    if (c.count.empty())
      Call("cartas_ofertadas_no_planejamento_sortear", {2.0, false});
    else
      Call("cartas_ofertadas_no_planejamento_sortear", {2.0, false, c.count[0]});
    const QJRValue offer = Offer(2);
    EXPECT_EQ(size_t(game_code::Length(offer)), c.cards);
    const std::string pools = Pools(offer);
    for (size_t i = 1; i < pools.size(); ++i) EXPECT_NE(pools[i], pools[i - 1]) << pools;
    for (int i = 0; i < game_code::Length(offer); ++i) {
      EXPECT_EQ(Field(QJRValue(offer[i]), "onde_esta_essa_carta").asReal(), 2);
      EXPECT_EQ(Field(QJRValue(offer[i]), "player_n").asReal(), 2);
    }
    EXPECT_EQ(CardCount(), int(c.cards));
    Call("cartas_ofertadas_no_planejamento_limpar", {2.0});
  }
}

// The first pool is either one: over seeds, both starts come up, and each
// offer alternates from its start (five cards: 21212 or 12121).
TEST_F(CardTest, TheDrawAlternatesBetweenThePoolsFromEitherStart) {
  game_world::SetGlobal("linha_do_tempo_turno_atual", 1.0);
  std::set<std::string> seen;
  for (int seed = 1; seed <= 12; ++seed) {
    Builtin("random_set_seed", {double(seed)});
    Call("cartas_ofertadas_no_planejamento_sortear", {0.0, false, 5.0});
    seen.insert(Pools(Offer(0)));
    Call("cartas_ofertadas_no_planejamento_limpar", {0.0});
  }
  EXPECT_EQ(seen, (std::set<std::string>{"12121", "21212"}));
}

// Excluding the current cards: they end, and a pool without "CA054" draws
// its five companions; ids repeat (30 draws from five ids).
TEST_F(CardTest, ExcludingTheCurrentOfferLeavesItsIdsOut) {
  game_world::SetGlobal("linha_do_tempo_turno_atual", 1.0);
  OfferRows(0, {54});
  const QJRValue old = QJRValue(Offer(0)[0]);
  Builtin("random_set_seed", {1.0});
  Call("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 60.0});
  EXPECT_FALSE(Exists(old));
  std::set<int> second;
  for (int id : IdsOf(Offer(0)))
    if (kSecondPool.count(id) != 0) second.insert(id);
  EXPECT_EQ(second, (std::set<int>{56, 42, 67, 68, 69}));
  EXPECT_EQ(game_code::Length(Offer(0)), 60);
}

// A pool the exclusion emptied hands its turns to the other; with both
// empty nothing is drawn.
TEST_F(CardTest, AnEmptiedPoolDrawsFromTheOtherAndTwoDrawNothing) {
  game_world::SetGlobal("linha_do_tempo_turno_atual", 1.0);
  const struct {
    const char* name;
    std::vector<int> offered;
    const char* pools;
  } cases[] = {{"the second pool offered whole", {54, 56, 42, 67, 68, 69}, "1111"},
               {"the first pool offered whole", {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 17, 18, 21, 65, 66}, "2222"},
               {"both pools offered whole",
                {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 17, 18, 21, 65, 66, 54, 56, 42, 67, 68, 69},
                ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OfferRows(0, c.offered);
    Builtin("random_set_seed", {3.0});
    Call("cartas_ofertadas_no_planejamento_sortear", {0.0, true, 4.0});
    EXPECT_EQ(Pools(Offer(0)), c.pools);
    for (int id : IdsOf(Offer(0))) EXPECT_EQ(std::count(c.offered.begin(), c.offered.end(), id), 0) << id;
    EXPECT_EQ(CardCount(), int(std::string(c.pools).size()));
    Call("cartas_ofertadas_no_planejamento_limpar", {0.0});
  }
}

// Clearing ends only the cards still on offer: an accepted card (location 1)
// stays, and the offer is empty either way.
TEST_F(CardTest, ClearingEndsOnlyTheCardsStillOnOffer) {
  OfferRows(1, {3, 54, 21});
  const QJRValue offer = Offer(1);
  const QJRValue accepted(offer[1]);
  QJMemberName location("onde_esta_essa_carta");
  game_code::SetTargetVariable(accepted, location, QJRValue(1.0));
  Call("cartas_ofertadas_no_planejamento_limpar", {1.0});
  EXPECT_FALSE(Exists(QJRValue(offer[0])));
  EXPECT_TRUE(Exists(accepted));
  EXPECT_FALSE(Exists(QJRValue(offer[2])));
  EXPECT_EQ(Show(Offer(1)), "[]");
  EXPECT_EQ(CardCount(), 1);
}

// With a maximum of 2 the third reroll changes nothing; the counters reset
// at the next battle; a maximum that falls below the used count goes
// negative. Bans are never spent.
TEST_F(CardTest, RerollsAreCountedAgainstTheMaximumAndBansStayAtTheirs) {
  game_world::SetGlobal("linha_do_tempo_turno_atual", 0.0);
  PlanningCards() = 3;
  Builtin("random_set_seed", {1.0});
  Call("cartas_ofertadas_no_planejamento_sortear", {0.0, false});
  EXPECT_FALSE(game_world::Global("reroll_aconteceu").asBool());
  const struct {
    double left;    // rerolls_disponiveis before the reroll
    bool newOffer;  // the reroll drew a new offer
  } rerolls[] = {{2, true}, {1, true}, {0, false}};
  for (const auto& r : rerolls) {
    SCOPED_TRACE(r.left);
    EXPECT_EQ(Call("rerolls_disponiveis", {0.0}).asReal(), r.left);
    const QJRValue before = Offer(0);
    const std::string shown = Show(before);
    Call("reroll", {0.0});
    EXPECT_EQ(Show(Offer(0)) != shown, r.newOffer);
    EXPECT_EQ(game_code::Length(Offer(0)), 4) << "three planning cards and one more on the first turn";
    for (int i = 0; i < game_code::Length(before); ++i) EXPECT_EQ(Exists(QJRValue(before[i])), !r.newOffer);
    EXPECT_EQ(CardCount(), 4);
    EXPECT_TRUE(game_world::Global("reroll_aconteceu").asBool());
  }
  EXPECT_EQ(Call("rerolls_disponiveis", {1.0}).asReal(), 2) << "another player";
  RerollsMax() = 1;
  EXPECT_EQ(Call("rerolls_disponiveis", {0.0}).asReal(), -1);
  Call("rerolls_reset");
  EXPECT_EQ(Call("rerolls_disponiveis", {0.0}).asReal(), 1);

  for (double maximum : {1.0, 4.0, 0.0}) {
    BansMax() = maximum;
    EXPECT_EQ(Call("banimentos_disponiveis", {3.0}).asReal(), maximum);
  }
  Call("cartas_banidas_reset");
  EXPECT_EQ(Show(game_world::Global("cartas_banidas_count")), "[0, 0, 0, 0]");
  EXPECT_EQ(Show(game_world::Global("cartas_banidas")), "[[], [], [], []]");
}

TEST_F(CardTest, ARerollWithoutRerollsLeftIsNoReroll) {
  RerollsMax() = 0;
  OfferRows(0, {3});
  Call("reroll", {0.0});
  EXPECT_FALSE(game_world::Global("reroll_aconteceu").asBool());
  EXPECT_EQ(IdsOf(Offer(0)), std::vector<int>{3});
  EXPECT_EQ(Show(game_world::Global("rerolls_count")), "[0, 0, 0, 0]");
}

}  // namespace
}  // namespace offer_test
