// Cards in the started bundle, after a battle started in the battle room
// with one player: a seeded planning offer drawn from the built card table
// (through the content cipher), its prices by turn, the look of a legendary
// modifier card and of a bad card, the offer accepted as the accept button
// accepts it, and a reroll of the same offer.
#include <gtest/gtest.h>

#include <string>

#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Surface/Surface.h"
#include "game/code/world/WorldInstances.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using namespace game_bundle_test;

constexpr int kCardsBattleRoom = 3;
constexpr double kCardsObject = 51;

// The battle room entered for the test; at the end every card ends, the
// hands and offers are emptied and the room the boot ended in is entered
// again.
class CardsBattleRoom {
 public:
  CardsBattleRoom() : m_startRoom(Current_Room) {
    Builtin("room_goto", {double(kCardsBattleRoom)});
    MainLoop_Process();
  }
  ~CardsBattleRoom() {
    Builtin("instance_destroy", {kCardsObject});
    CallGlobal("rerolls_reset");
    for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
      QJMemberSet(g_pGlobal, QJMemberName(list).Id(),
                  Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    Builtin("room_goto", {double(m_startRoom)});
    MainLoop_Process();
  }
  CardsBattleRoom(const CardsBattleRoom&) = delete;
  CardsBattleRoom& operator=(const CardsBattleRoom&) = delete;

 private:
  int m_startRoom;
};

// The general healer row of the planning cards (index 8) offers `cards` at
// level 1 while the scope lasts (its level-1 value is empty in the data,
// which the final value reads as 1).
class PlanningCardsAtLevelOne {
 public:
  explicit PlanningCardsAtLevelOne(double cards)
      : m_row(QJMemberGet(g_pGlobal, QJMemberName("benzedeira_atributos_gerais").Id())[8]),
        m_levelOne(m_row[4]) {
    QJRValue entry = Builtin("array_create", {2.0, 0.0});
    QJArraySet(entry, 1, QJRValue(cards));
    QJArraySet(m_row, 4, entry);
  }
  ~PlanningCardsAtLevelOne() { QJArraySet(m_row, 4, m_levelOne); }
  PlanningCardsAtLevelOne(const PlanningCardsAtLevelOne&) = delete;
  PlanningCardsAtLevelOne& operator=(const PlanningCardsAtLevelOne&) = delete;

 private:
  QJRValue m_row;
  QJRValue m_levelOne;
};

QJRValue CardField(const QJRValue& card, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(card, member);
}

QJRValue Price(const QJRValue& card) {
  QJRValue method = CardField(card, "requer_mana");
  QJRValue price;
  CInstance* global = AsInstance(g_pGlobal);
  QJKZL_CallMethod(global, global, price, 0, &method, nullptr);
  return price;
}

// Each card of the list as "CA003", by its carta_id.
std::string Ids(const QJRValue& cards) {
  std::string ids;
  for (int i = 0; i < cards.pRefArray->m_length; ++i) {
    const std::string digits = std::to_string(CardField(QJRValue(cards[i]), "carta_id").asInt32());
    ids += (i > 0 ? " CA" : "CA") + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
  }
  return ids;
}

std::string Pair(const manifest::AssignedManifest& assigned, const std::string& name) {
  return "[" + std::to_string(SpriteIndexIn(assigned, name + "_1k")) + ", " +
         std::to_string(SpriteIndexIn(assigned, name + "_2k")) + "]";
}

TEST_F(StartedBundle, ASeededOfferIsDrawnPricedAcceptedAndRerolled) {
  runner_test::ConsoleCapture console;
  CardsBattleRoom room;
  ASSERT_EQ(Current_Room, kCardsBattleRoom) << console.Text();
  ASSERT_EQ(Global("multiplayer_n_jogadores").asReal(), 1);
  ASSERT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 0);
  // The planning screen's objects draw the offer; the day character stands
  // in for them as the caller.
  CInstance* caller =
      AsInstance(game_code::LiveInstance(QJRValue(QJRValue(Global("instance_players")[0])[0])));
  ASSERT_NE(caller, nullptr);
  const auto offerOf = [] { return QJRValue(Global("cartas_ofertadas_no_planejamento")[0]); };

  const int surfaces = GR_Surface_Count();
  Builtin("random_set_seed", {1.0});
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, false, 3.0}, caller);
  const QJRValue offer = offerOf();
  ASSERT_EQ(Ids(offer), "CA056 CA003 CA054 CA021") << console.Text();
  EXPECT_EQ(GR_Surface_Count(), surfaces + 4);
  // A curse's price is below 0 and, rounded down, grows away from 0.
  const double prices[2][4] = {{-10, 25, -35, 10}, {-13, 32, -46, 13}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QJRValue card(offer[i]);
    EXPECT_EQ(CardField(card, "onde_esta_essa_carta").asReal(), 2);
    EXPECT_EQ(Price(card).asReal(), prices[0][i]);
    QJMemberSet(g_pGlobal, QJMemberName("linha_do_tempo_turno_atual").Id(), QJRValue(3.0));
    EXPECT_EQ(Price(card).asReal(), prices[1][i]);
    QJMemberSet(g_pGlobal, QJMemberName("linha_do_tempo_turno_atual").Id(), QJRValue(0.0));
  }

  // CA003: "Lendário", a good modifier (MO003); CA054: "Épico", an item loss.
  const QJRValue legendary(offer[1]), loss(offer[2]);
  const struct {
    const QJRValue& card;
    const char* field;
    std::string shown;
  } looks[] = {{legendary, "spr_background", "[230, 231]"},
               {legendary, "spr_bandeira_raridade", "[200, 201]"},
               {legendary, "spr_icon_bandeira", "[288, 289]"},
               {legendary, "spr_ilustracao", Pair(*assigned, "spr_mo003_carta")},
               {legendary, "c_texto", "13626879"},
               {loss, "spr_bandeira_raridade", "[198, 199]"},
               {loss, "spr_boca_cima", "[278, 279]"},
               {loss, "spr_boca_baixo", "[276, 277]"},
               {loss, "spr_ilustracao", "[-1, -2]"},
               {loss, "y_boca_atual", "530"}};
  for (const auto& look : looks) EXPECT_EQ(Show(CardField(look.card, look.field)), look.shown) << look.field;

  // Accepted as the accept button accepts: each card to location 1 and
  // into the hand unordered, the hand ordered once, the offer cleared.
  for (int i = 0; i < 4; ++i) {
    const QJRValue card(offer[i]);
    QJMemberName location("onde_esta_essa_carta");
    game_code::SetTargetVariable(card, location, QJRValue(1.0));
    CallGlobal("cartas_em_maos_add_inst", {card, 0.0, false}, caller);
  }
  CallGlobal("cartas_em_maos_ordenar", {0.0}, caller);
  EXPECT_EQ(Ids(QJRValue(Global("cartas_em_maos")[0])), "CA021 CA003 CA054 CA056");
  CallGlobal("cartas_ofertadas_no_planejamento_limpar", {0.0}, caller);
  EXPECT_EQ(Show(offerOf()), "[]");
  EXPECT_EQ(Builtin("instance_number", {kCardsObject}).asReal(), 4);
  EXPECT_EQ(GR_Surface_Count(), surfaces + 4);

  // The same offer again, rerolled: its four cards end, and the default
  // count is drawn (the final planning-cards value, one more on turn 0).
  // The data's value is the default 1; the healer's row offers 3 here.
  const double dataCards =
      CallGlobal("atributo_get_valor_final_de_cartas_ganhas_no_planejamento", {0.0}).asReal();
  EXPECT_EQ(dataCards, 1);
  PlanningCardsAtLevelOne threeCards(3);
  Builtin("instance_destroy", {kCardsObject});
  QJMemberSet(g_pGlobal, QJMemberName("cartas_em_maos").Id(),
              Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
  ASSERT_EQ(GR_Surface_Count(), surfaces);
  Builtin("random_set_seed", {1.0});
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, false, 3.0}, caller);
  const QJRValue again = offerOf();
  ASSERT_EQ(Ids(again), "CA056 CA003 CA054 CA021");
  Builtin("random_set_seed", {1.0});
  CallGlobal("reroll", {0.0}, caller);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Builtin("instance_exists", {QJRValue(again[i])}).asBool()) << i;
  const double count =
      CallGlobal("atributo_get_valor_final_de_cartas_ganhas_no_planejamento", {0.0}).asReal() + 1;
  const QJRValue rerolled = offerOf();
  EXPECT_EQ(rerolled.pRefArray->m_length, int(count));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Ids(rerolled), "CA067 CA007 CA068 CA009");
  EXPECT_EQ(GR_Surface_Count(), surfaces + int(count));
  EXPECT_TRUE(Global("reroll_aconteceu").asBool());
  EXPECT_EQ(CallGlobal("rerolls_disponiveis", {0.0}).asReal(),
            CallGlobal("atributo_get_valor_final_de_rerolls_max", {0.0}).asReal() - 1);
}

}  // namespace
