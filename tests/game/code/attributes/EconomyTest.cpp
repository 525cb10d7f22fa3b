// The economy through its global names: blessing points credited to every
// local player by the gain of that player's character of the period now
// (the period and the players' characters doubled, the gain the real
// getter's), and réis added as they come.
#include <string>
#include <vector>

#include "tests/game/code/attributes/AttributeWorld.h"

namespace {

using attribute_test::ReplacedGlobal;
using attribute_test::Thing;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;
using game_world::Show;

// The period the doubled timeline answers, and each player's characters
// ([player][0 day, 1 night]) the doubled player_get_instancia answers.
std::string& Periodo() {
  static std::string periodo = "Dia";
  return periodo;
}
std::vector<std::string>& Asked() {
  static std::vector<std::string> asked;
  return asked;
}
QJRValue& Characters() {
  static QJRValue characters;
  return characters;
}

RValue& PeriodoDouble(CInstance*, CInstance*, RValue& result, int, RValue**) {
  const QJRValue answer(Periodo().c_str());
  RValue_Assign(&result, &answer);
  return result;
}
RValue& InstanciaDouble(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  const QJRValue player(QJArgument(argc, args, 0));
  const RValue& periodo = QJArgument(argc, args, 1);
  Asked().push_back(Show(player) + " " + Show(periodo));
  const bool night = periodo.Kind() == VALUE_STRING && std::string(RValue_StringText(&periodo)) == "Noite";
  const QJRValue pair(Characters()[player.asInt32()]);
  RValue_Assign(&result, &pair[night ? 1 : 0]);
  return result;
}

class Economy : public attribute_test::AttributeTest {
 protected:
  // Four players whose characters have these blessing-point factors, by
  // day and by night.
  void Gains(std::vector<std::pair<double, double>> gains) {
    QJRValue characters = game_world::Array({});
    for (size_t i = 0; i < gains.size(); ++i) {
      const auto character = [&](const char* periodo, double gain) {
        return Thing({{"player_n", QJRValue(int(i))},
                      {"periodo_do_dia", QJRValue(periodo)},
                      {"pontos_de_bencao_mult_bonus_personagem", QJRValue(gain)}});
      };
      QJArraySet(characters, int(i),
                 game_world::Array({character("Dia", gains[i].first), character("Noite", gains[i].second)}));
    }
    Characters() = characters;
  }
  void SetUp() override {
    attribute_test::AttributeTest::SetUp();
    Periodo() = "Dia";
    Asked().clear();
    Gains({{1, 1}, {1, 1}, {1, 1}, {1, 1}});
    SetGlobal("pontos_de_bencao", game_world::Array({0.0, 0.0, 0.0, 0.0}));
  }
  void TearDown() override {
    Characters() = QJRValue();
    attribute_test::AttributeTest::TearDown();
  }
  ReplacedGlobal periodo{"linha_do_tempo_get_periodo_do_dia_agora", PeriodoDouble};
  ReplacedGlobal instancia{"player_get_instancia", InstanciaDouble};
};

TEST_F(Economy, BlessingPointsCreditEachLocalPlayerByItsCharacterOfThePeriod) {
  const struct {
    const char* periodo;
    double players;
    double valor;
    std::string points;
  } cases[] = {
      // Gains 1 and 1.5 by day, 2 and 1.01 by night.
      {"Dia", 2, 3, "[3, 5, 7, 9]"}, {"Noite", 2, 3, "[6, 4, 7, 9]"}, {"Dia", 1, 3, "[3, 0, 7, 9]"},
      {"Dia", 0, 3, "[0, 0, 7, 9]"}, {"Dia", 2.9, 2, "[2, 3, 7, 9]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.periodo) + " " + std::to_string(c.players));
    Gains({{1, 2}, {1.5, 1.01}, {1, 1}, {1, 1}});
    SetGlobal("pontos_de_bencao", game_world::Array({0.0, 0.0, 7.0, 9.0}));
    Periodo() = c.periodo;
    SetGlobal("multiplayer_n_jogadores", QJRValue(c.players));
    EXPECT_EQ(Call("pontos_de_bencao_add", {QJRValue(c.valor)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Show(Global("pontos_de_bencao")), c.points);
  }
}

// The gain is the real getter's: the character's factor, G(2) and the
// stores of its player and period; any gain above 1 adds a whole point.
TEST_F(Economy, TheGainIsTheCharactersFinalValueRoundedUpToWholePoints) {
  SetGlobal("multiplayer_n_jogadores", QJRValue(2.0));
  attribute_test::Healer::GeralValues()[2] = 1.01;
  Call("pontos_de_bencao_add", {QJRValue(3.0)});
  EXPECT_EQ(Show(Global("pontos_de_bencao")), "[4, 4, 0, 0]");
  attribute_test::Healer::GeralValues()[2] = 1;
  attribute_test::Contribute("itens_atributos", 1, 0, 13, {2});
  attribute_test::Contribute("efeitos_temp_atributos", 0, 1, 13, {3});
  Call("pontos_de_bencao_add", {QJRValue(3.0)});
  EXPECT_EQ(Show(Global("pontos_de_bencao")), "[7, 10, 0, 0]");
  // Each player's character is asked for anew, with the period asked anew.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"0 \"Dia\"", "1 \"Dia\"", "0 \"Dia\"", "1 \"Dia\""}));
}

TEST_F(Economy, ReisAreAddedAsTheyCome) {
  SetGlobal("reis", QJRValue(2.0));
  attribute_test::Contribute("itens_atributos", 0, 0, 16, {3});
  Call("reis_add", {QJRValue(5.0)});
  EXPECT_EQ(Call("reis_add", {QJRValue(5.0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Global("reis").asReal(), 12);
}

}  // namespace
