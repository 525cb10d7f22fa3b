// The 28 final-value getters through their global names, with the healer's
// getters doubled (recording what they are asked) and the stores filled as
// their writers will fill them: every getter against its terms written out
// left to right, what the healer is asked, the three limits, and the general
// counts, the calango's and fortune-teller's cards and the réis gain.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/code/attributes/AttributeWorld.h"

namespace {

using attribute_test::Contribute;
using attribute_test::Thing;
using game_world::SetGlobal;

// The tests build character and weapon structs in which a left-out member is neutral, put numbers
// into the stores and the doubled healer, and call a getter by name through Final. The getter
// reads its start value from the struct, its share from the store cells of that player and half,
// and the healer's part from the double, and the result is compared with the same sum or product
// written out here. The stores and the healer's values are shared state, so they must be filled
// before the call, and reset where one test runs several cases. Sums are neutral at 0 and products
// at 1.
constexpr int kPlayer = 1;
// The stores are named by their global names. Contribute takes such a name, then the player, the
// half (0 day, 1 night), the attribute index and the values to add to that cell.
const char* const kItens = "itens_atributos";
const char* const kModificadores = "modificadores_atributos";
const char* const kEfeitos = "efeitos_temp_atributos";

// atributo_get_valor_final_<name>(arguments...), called through its global name.
QJRValue Final(const char* name, std::vector<QJRValue> arguments) {
  // Callers pass just the tail of the name: "cura" calls atributo_get_valor_final_cura.
  const std::string global = std::string("atributo_get_valor_final_") + name;
  QJRValue method = game_world::Global(global.c_str());
  // The call takes an array of pointers, so these point into the by-value argument vector. It must
  // not grow after this, or the pointers would dangle.
  std::vector<RValue*> pointers;
  for (QJRValue& argument : arguments) pointers.push_back(&argument);
  QJRValue result;
  // The global instance serves as both self and other, so a getter has to find its character in
  // the arguments and not in the calling instance.
  CInstance* self = AsInstance(g_pGlobal);
  QJKZL_CallMethod(self, self, result, int(pointers.size()), &method, pointers.data());
  return result;
}

// A character of player `player` and period `periodo`, every start value
// neutral unless given.
QJRValue Character(int player, const char* periodo,
                   std::initializer_list<std::pair<const char*, QJRValue>> members = {}) {
  // The terms that are added start at 0 and those that are multiplied at 1. The speed is a base
  // value but also a factor, hence 1. The healer data is just the period's text, which lets the
  // healer's record show whose data a getter passed on.
  QJRValue character = Thing({{"player_n", QJRValue(player)},
                              {"periodo_do_dia", QJRValue(periodo)},
                              {"atributos_benzedeira", QJRValue(periodo)},
                              {"vida_base", QJRValue(0.0)},
                              {"cura_base", QJRValue(0.0)},
                              {"armadura_base", QJRValue(0.0)},
                              {"velocidade_base", QJRValue(1.0)},
                              {"recarga_ataque_mult_bonus_personagem", QJRValue(1.0)},
                              {"dano_mult_bonus_personagem", QJRValue(1.0)},
                              {"numero_projeteis_bonus_personagem", QJRValue(0.0)},
                              {"velocidade_projeteis_mult_bonus_personagem", QJRValue(1.0)},
                              {"duracao_armas_mult_bonus_personagem", QJRValue(1.0)},
                              {"chance_critico_bonus_personagem", QJRValue(0.0)},
                              {"area_ataques_mult_bonus_personagem", QJRValue(1.0)},
                              {"area_de_coleta_mult_bonus_personagem", QJRValue(1.0)},
                              {"pontos_de_bencao_mult_bonus_personagem", QJRValue(1.0)}});
  // The given members are set after the defaults, so a name that appears in both ends with the
  // given value.
  for (const auto& [name, value] : members) QJMemberSet(character.pObj, QJMemberName(name).Id(), value);
  return character;
}
// Builds a weapon whose terms change nothing: the projectile and critical terms are added and
// start at 0, the other four are multiplied and start at 1. Given members replace these defaults.
QJRValue Weapon(std::initializer_list<std::pair<const char*, QJRValue>> members = {}) {
  QJRValue weapon = Thing({{"atributos_dano", QJRValue(1.0)},
                           {"atributos_projeteis", QJRValue(0.0)},
                           {"atributos_velocidade_projeteis", QJRValue(1.0)},
                           {"atributos_duracao", QJRValue(1.0)},
                           {"atributos_critico", QJRValue(0.0)},
                           {"atributos_area", QJRValue(1.0)}});
  for (const auto& [name, value] : members) QJMemberSet(weapon.pObj, QJMemberName(name).Id(), value);
  return weapon;
}

// Adds nothing to the shared fixture and just gives these tests a suite name of their own. The
// healer object the tests question comes from the base.
class FinalValues : public attribute_test::AttributeTest {};

// Distinct values in every term, so that a term left out, taken twice,
// taken from the wrong store, half or healer row, or combined in another
// order gives another double.
TEST_F(FinalValues, EveryGetterCombinesItsTermsLeftToRightAsWritten) {
  // The three formulas differ in base and divisors, so that store, half and attribute all show in
  // the number. For attribute 1, item gives about 1.0103 by day and 1.0872 by night, while
  // modificador gives about 0.9120 by day.
  const auto item = [](int half, int a) { return 1.0 + a / 97.0 + half / 13.0; };
  const auto efeito = [](int half, int a) { return 1.1 + a / 89.0 + half / 11.0; };
  const auto modificador = [](int half, int a) { return 0.9 + a / 83.0 + half / 7.0; };
  // The numbers go to player 1 and not 0, so a getter that ignored the player number and read the
  // first row would find neutral cells.
  for (int half = 0; half < 2; ++half) {
    for (int a = 1; a <= 26; ++a) {
      // Attribute 19 has no term in the table below. The calango's test further down fills it to
      // show that it has no effect.
      if (a == 19) continue;
      Contribute(kItens, kPlayer, half, a, {item(half, a)});
      Contribute(kEfeitos, kPlayer, half, a, {efeito(half, a)});
      Contribute(kModificadores, kPlayer, half, a, {modificador(half, a)});
    }
  }
  // The character values run over attributes 1 to 12 and the general ones over 0 to 13, an index
  // of their own: the blessing gain takes general 2 but store attribute 13.
  for (int a = 1; a <= 12; ++a) attribute_test::Healer::PersonagemValues()[a] = 0.3 + a / 71.0;
  for (int i = 0; i <= 13; ++i) attribute_test::Healer::GeralValues()[i] = 2 + i / 10.0;
  // H and G read back the very doubles the healer answers with, so the expected values carry no
  // rounding of their own.
  const auto H = [](int a) { return attribute_test::Healer::PersonagemValues()[a]; };
  const auto G = [](int i) { return attribute_test::Healer::GeralValues()[i]; };

  // None of these start values is neutral for its getter: a sum's term is not 0 and a product's
  // factor is not 1, so leaving one out changes the sum or product.
  const double vida = 100.1, cura = 1.3, armadura = 0.11, velocidade = 600.7, recarga = 1.07, dano = 1.3,
               projeteis = 0.3, velocidadeProjeteis = 1.11, duracao = 0.93, critico = 0.07, area = 1.17,
               coleta = 1.21, bencao = 1.03;
  const double wDano = 12.3, wProjeteis = 2.2, wVelocidade = 7.7, wDuracao = 1.9, wCritico = 0.13,
               wArea = 1.4;
  // One weapon serves both halves, because its terms do not depend on the period.
  const QJRValue weapon = Weapon({{"atributos_dano", QJRValue(wDano)},
                                  {"atributos_projeteis", QJRValue(wProjeteis)},
                                  {"atributos_velocidade_projeteis", QJRValue(wVelocidade)},
                                  {"atributos_duracao", QJRValue(wDuracao)},
                                  {"atributos_critico", QJRValue(wCritico)},
                                  {"atributos_area", QJRValue(wArea)}});
  // Half 0 is "Dia" and half 1 is "Noite". The character's period text alone tells the getters
  // which half to read.
  for (int half = 0; half < 2; ++half) {
    const char* periodo = half == 0 ? "Dia" : "Noite";
    SCOPED_TRACE(periodo);
    const QJRValue c =
        Character(kPlayer, periodo,
                  {{"vida_base", QJRValue(vida)},
                   {"cura_base", QJRValue(cura)},
                   {"armadura_base", QJRValue(armadura)},
                   {"velocidade_base", QJRValue(velocidade)},
                   {"recarga_ataque_mult_bonus_personagem", QJRValue(recarga)},
                   {"dano_mult_bonus_personagem", QJRValue(dano)},
                   {"numero_projeteis_bonus_personagem", QJRValue(projeteis)},
                   {"velocidade_projeteis_mult_bonus_personagem", QJRValue(velocidadeProjeteis)},
                   {"duracao_armas_mult_bonus_personagem", QJRValue(duracao)},
                   {"chance_critico_bonus_personagem", QJRValue(critico)},
                   {"area_ataques_mult_bonus_personagem", QJRValue(area)},
                   {"area_de_coleta_mult_bonus_personagem", QJRValue(coleta)},
                   {"pontos_de_bencao_mult_bonus_personagem", QJRValue(bencao)}});
    // I, E and M fix the current half, so a formula in the table needs just the attribute number.
    const auto I = [&](int a) { return item(half, a); };
    const auto E = [&](int a) { return efeito(half, a); };
    const auto M = [&](int a) { return modificador(half, a); };
    // A general count: both halves of every store.
    const auto both = [&](int a, int i) {
      // The additions run day then night for items, then effects, then modifiers, starting from
      // the healer. For the rerolls, both(17, 4) is 2.4 plus six terms, about 9.853.
      return G(i) + item(0, a) + item(1, a) + efeito(0, a) + efeito(1, a) + modificador(0, a) +
             modificador(1, a);
    };
    // The order of terms is part of the expectation: health, healing, armour and the
    // fortune-teller's cards take effects before modifiers, the other getters with store terms
    // take modifiers first. Regrouping a formula can change the last bit of a double and fail the
    // exact comparison. The armour terms add up to more than 3 here, so the expected armour is its
    // limit of 0.9.
    const struct {
      const char* name;
      std::vector<QJRValue> arguments;
      double expected;
    } cases[] = {
        {"vida_maxima", {c}, vida + H(1) + I(1) + E(1) + M(1)},
        {"cura", {c}, cura + H(2) + I(2) + E(2) + M(2)},
        {"armadura", {c}, std::clamp(armadura + H(3) + I(3) + E(3) + M(3), 0.0, 0.9)},
        {"de_recarga_arma_aceleracao", {c}, recarga * H(4) * I(4) * M(4) * E(4)},
        {"de_dano_da_arma", {c, weapon}, wDano * dano * H(5) * I(5) * M(5) * E(5)},
        {"de_numero_de_projeteis",
         {c, weapon},
         std::max(1.0, wProjeteis + projeteis + H(6) + I(6) + M(6) + E(6))},
        {"de_velocidade_dos_projeteis",
         {c, weapon},
         wVelocidade * velocidadeProjeteis * H(7) * I(7) * M(7) * E(7)},
        {"de_duracao_das_armas", {c, weapon}, wDuracao * duracao * H(8) * I(8) * M(8) * E(8)},
        {"de_frequencia_de_criticos",
         {c, weapon},
         std::clamp(wCritico + critico + H(9) + I(9) + M(9) + E(9), 0.0, 1.0)},
        {"de_area_dos_ataques", {c, weapon}, wArea * area * H(10) * I(10) * M(10) * E(10)},
        {"de_velocidade_de_movimento", {c}, velocidade * H(11) * I(11) * M(11) * E(11)},
        {"de_area_de_coleta", {c}, 300 * coleta * H(12) * I(12) * M(12) * E(12)},
        {"de_ganho_de_pontos_de_bencao", {c}, bencao * G(2) * I(13) * M(13) * E(13)},
        {"de_ganho_de_reis", {c}, G(3) * I(16) * M(16) * E(16)},
        {"de_numero_max_ressureicoes_extras_do_personagem", {c}, I(14) + M(14) + E(14)},
        {"de_numero_max_ressureicoes_geral", {}, G(0)},
        {"de_sorte_extra_do_personagem", {c}, I(15) * M(15) * E(15)},
        {"de_sorte_geral", {}, G(1)},
        {"de_rerolls_max", {QJRValue(kPlayer)}, both(17, 4)},
        {"de_banimentos_max", {QJRValue(kPlayer)}, both(18, 5)},
        {"de_cartas_ofertadas_no_calango", {}, G(6)},
        {"de_cartas_ofertadas_na_cartomante", {c}, G(7) + I(20) + E(20) + M(20)},
        {"de_cartas_ganhas_no_planejamento", {QJRValue(kPlayer)}, both(21, 8)},
        {"de_numero_max_cartas_na_mao", {QJRValue(kPlayer)}, both(22, 9)},
        {"de_numero_max_armas_equipadas", {QJRValue(kPlayer)}, both(23, 10)},
        {"de_numero_max_itens_equipadas", {QJRValue(kPlayer)}, both(24, 11)},
        {"de_numero_max_mod_bons_equipadas", {QJRValue(kPlayer)}, both(25, 12)},
        {"de_numero_max_mod_ruins_equipadas", {QJRValue(kPlayer)}, both(26, 13)},
    };
    for (const auto& t : cases) {
      SCOPED_TRACE(t.name);
      const QJRValue result = Final(t.name, t.arguments);
      // Counts such as rerolls also come back as reals, not as integers.
      EXPECT_EQ(result.Kind(), VALUE_REAL);
      // The comparison is exact on purpose, since a tolerance would hide a change in the order of
      // the terms.
      EXPECT_EQ(result.asReal(), t.expected);
    }
  }
}

// H is asked with the character's healer data, the attribute, the
// character's own period and the default 0 for a sum or 1 for a product; G
// with the healer index alone.
TEST_F(FinalValues, TheHealerIsAskedForTheCharactersOwnRowAndDefault) {
  // "@" stands for the period text and is filled in below. An empty text means that the getter
  // must not ask the healer at all, as with the extra resurrections and the character's own luck.
  const struct {
    const char* name;
    bool withWeapon;
    std::string asked;
  } cases[] = {
      {"vida_maxima", false, "personagem(\"@\", 1, \"@\", 0)"},
      {"cura", false, "personagem(\"@\", 2, \"@\", 0)"},
      {"armadura", false, "personagem(\"@\", 3, \"@\", 0)"},
      {"de_recarga_arma_aceleracao", false, "personagem(\"@\", 4, \"@\", 1)"},
      {"de_dano_da_arma", true, "personagem(\"@\", 5, \"@\", 1)"},
      {"de_numero_de_projeteis", true, "personagem(\"@\", 6, \"@\", 0)"},
      {"de_velocidade_dos_projeteis", true, "personagem(\"@\", 7, \"@\", 1)"},
      {"de_duracao_das_armas", true, "personagem(\"@\", 8, \"@\", 1)"},
      {"de_frequencia_de_criticos", true, "personagem(\"@\", 9, \"@\", 0)"},
      {"de_area_dos_ataques", true, "personagem(\"@\", 10, \"@\", 1)"},
      {"de_velocidade_de_movimento", false, "personagem(\"@\", 11, \"@\", 1)"},
      {"de_area_de_coleta", false, "personagem(\"@\", 12, \"@\", 1)"},
      {"de_ganho_de_pontos_de_bencao", false, "geral(2)"},
      {"de_ganho_de_reis", false, "geral(3)"},
      {"de_numero_max_ressureicoes_extras_do_personagem", false, ""},
      {"de_sorte_extra_do_personagem", false, ""},
      {"de_cartas_ofertadas_na_cartomante", false, "geral(7)"},
  };
  // Both periods run, so a getter that always asked for one half would fail in the other.
  for (const char* periodo : {"Dia", "Noite"}) {
    const QJRValue character = Character(2, periodo);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + periodo);
      if (c.withWeapon)
        Final(c.name, {character, Weapon()});
      else
        Final(c.name, {character});
      std::string asked = c.asked;
      // Both marks become the period, since Character stores that text as the healer data too: for
      // "Dia" the first row reads personagem("Dia", 1, "Dia", 0). The loop ends because neither
      // period contains "@".
      for (size_t at; (at = asked.find('@')) != std::string::npos;) asked.replace(at, 1, periodo);
      // The whole record is compared, so a second question fails as much as a wrong one. Expecting
      // a single entry per call relies on Take emptying the record.
      EXPECT_EQ(healer.Take(), asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{asked});
    }
  }
  // These getters take a player number or nothing, so there is no period to fill in. Those that
  // add both halves of the stores must still ask the healer just once.
  const struct {
    const char* name;
    std::vector<QJRValue> arguments;
    const char* asked;
  } general[] = {
      {"de_numero_max_ressureicoes_geral", {}, "geral(0)"},
      {"de_sorte_geral", {}, "geral(1)"},
      {"de_rerolls_max", {QJRValue(0.0)}, "geral(4)"},
      {"de_banimentos_max", {QJRValue(0.0)}, "geral(5)"},
      {"de_cartas_ofertadas_no_calango", {}, "geral(6)"},
      {"de_cartas_ganhas_no_planejamento", {QJRValue(0.0)}, "geral(8)"},
      {"de_numero_max_cartas_na_mao", {QJRValue(0.0)}, "geral(9)"},
      {"de_numero_max_armas_equipadas", {QJRValue(0.0)}, "geral(10)"},
      {"de_numero_max_itens_equipadas", {QJRValue(0.0)}, "geral(11)"},
      {"de_numero_max_mod_bons_equipadas", {QJRValue(0.0)}, "geral(12)"},
      {"de_numero_max_mod_ruins_equipadas", {QJRValue(0.0)}, "geral(13)"},
  };
  for (const auto& g : general) {
    SCOPED_TRACE(g.name);
    Final(g.name, g.arguments);
    EXPECT_EQ(healer.Take(), std::vector<std::string>{g.asked});
  }
}

TEST_F(FinalValues, ArmourCriticalsAndProjectilesKeepTheirLimits) {
  // The effects and modifiers stay at their reset state and the weapon's terms are 0, so the sum
  // is start + healer + items. For criticals, 1.0 + 0.2 + 0.1 = 1.3 gives 1 and -0.5 + 0.1 = -0.4
  // gives 0. Projectiles have a lower limit of 1 but are not rounded: 2 + 0.5 stays 2.5.
  const struct {
    const char* name;
    double start;  // the character's own term
    double healer;
    double items;
    double expected;
  } cases[] = {
      // 0.5 + 0.3 + 0.2 is 1.0: the armour stops at 0.9.
      {"armadura", 0.5, 0.3, 0.2, 0.9},
      {"armadura", 0.5, 0.3, 0.05, 0.85},
      {"armadura", -0.1, 0, 0, 0},
      {"de_frequencia_de_criticos", 1.0, 0.2, 0.1, 1},
      {"de_frequencia_de_criticos", -0.5, 0, 0.1, 0},
      {"de_frequencia_de_criticos", 0.25, 0, 0, 0.25},
      {"de_numero_de_projeteis", 0, 0, 0, 1},
      {"de_numero_de_projeteis", -3, 0, 0, 1},
      {"de_numero_de_projeteis", 2, 0, 0.5, 2.5},
  };
  // Tells for each getter which character member holds the start value and which attribute index
  // its healer and store terms use.
  const struct {
    const char* name;
    const char* member;
    int attribute;
  } of[] = {{"armadura", "armadura_base", 3},
            {"de_frequencia_de_criticos", "chance_critico_bonus_personagem", 9},
            {"de_numero_de_projeteis", "numero_projeteis_bonus_personagem", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.start));
    // The search result is used unchecked, so a getter added to the cases above needs a row in
    // this table as well.
    const auto& o = *std::find_if(std::begin(of), std::end(of),
                                  [&](const auto& o) { return std::string(o.name) == c.name; });
    // Without the reset, the items of the previous case would still count: the second armour case
    // would get 0.2 on top of its 0.05.
    attribute_test::ResetStores();
    attribute_test::Healer::PersonagemValues()[o.attribute] = c.healer;
    Contribute(kItens, 0, 0, o.attribute, {c.items});
    const QJRValue character = Character(0, "Dia", {{o.member, QJRValue(c.start)}});
    // The armour getter takes the character alone, the other two need the weapon as second
    // argument.
    const QJRValue value =
        o.attribute == 3 ? Final(c.name, {character}) : Final(c.name, {character, Weapon()});
    EXPECT_EQ(value.Kind(), VALUE_REAL);
    // Decimal sums such as 0.5 + 0.3 + 0.05 need not give the exact double of 0.85, so a few units
    // in the last place are allowed here.
    EXPECT_DOUBLE_EQ(value.asReal(), c.expected);
  }
}

TEST_F(FinalValues, TheCollectionAreaIsThreeHundredWithEveryFactorOne) {
  // The fixed 300 is the base area. Nothing was contributed and the healer's values are untouched,
  // so the other factors must all come out as 1.
  EXPECT_EQ(Final("de_area_de_coleta", {Character(3, "Noite")}).asReal(), 300);
  // A character whose row holds 0 collects nothing.
  EXPECT_EQ(
      Final("de_area_de_coleta", {Character(3, "Noite", {{"area_de_coleta_mult_bonus_personagem", 0.0}})})
          .asReal(),
      0);
}

// General counts take both halves, whichever character they were applied to.
TEST_F(FinalValues, RerollsCountBothHalvesOfEveryStore) {
  // Player 2 has one reroll by day from an item and one by night from a modifier: 3 + 1 + 1 = 5.
  // Player 1 has none and keeps the healer's 3, so the halves are joined but the players are not.
  attribute_test::Healer::GeralValues()[4] = 3;
  Contribute(kItens, 2, 0, 17, {1});
  Contribute(kModificadores, 2, 1, 17, {1});
  EXPECT_EQ(Final("de_rerolls_max", {QJRValue(2.0)}).asReal(), 5);
  EXPECT_EQ(Final("de_rerolls_max", {QJRValue(1.0)}).asReal(), 3);
}

TEST_F(FinalValues, TheFortuneTellerCountsTheCharactersPeriodAndTheCalangoNoStore) {
  // The calango's count has general index 6 and the fortune-teller's index 7. With 2 from the
  // healer, the day adds the item's 1 to give 3 and the night adds the effect's 3 to give 5.
  attribute_test::Healer::GeralValues()[6] = 4;
  attribute_test::Healer::GeralValues()[7] = 2;
  Contribute(kEfeitos, 0, 1, 20, {3});
  Contribute(kItens, 0, 0, 20, {1});
  EXPECT_EQ(Final("de_cartas_ofertadas_na_cartomante", {Character(0, "Dia")}).asReal(), 3);
  EXPECT_EQ(Final("de_cartas_ofertadas_na_cartomante", {Character(0, "Noite")}).asReal(), 5);
  // Filling attribute 19 with 7 in both halves of each store must leave the calango at the
  // healer's 4.
  for (const char* store : attribute_test::kStores) {
    Contribute(store, 0, 0, 19, {7});
    Contribute(store, 0, 1, 19, {7});
  }
  EXPECT_EQ(Final("de_cartas_ofertadas_no_calango", {}).asReal(), 4);
}

// With no character, the réis gain is G(3) times the average of each store
// and half over the local players.
TEST_F(FinalValues, TheReisGainOfAllPlayersAveragesTheLocalPlayers) {
  // With two players, the day items average (1.2 + 1.0) / 2 = 1.1. Counting player 2 as well would
  // give 7.2 / 3 = 2.4.
  Contribute(kItens, 0, 0, 16, {1.2});
  Contribute(kItens, 1, 0, 16, {1.0});
  // Player 2 is not playing: its contribution is left out.
  Contribute(kItens, 2, 0, 16, {5});
  SetGlobal("multiplayer_n_jogadores", QJRValue(2.0));
  EXPECT_DOUBLE_EQ(Final("de_ganho_de_reis", {}).asReal(), 1.1);
  // An undefined argument and -4 stand for no character just as a missing argument does, and all
  // three calls give the same average.
  EXPECT_DOUBLE_EQ(Final("de_ganho_de_reis", {QJRValue()}).asReal(), 1.1);
  EXPECT_DOUBLE_EQ(Final("de_ganho_de_reis", {QJRValue(-4.0)}).asReal(), 1.1);
  EXPECT_EQ(healer.Take(), (std::vector<std::string>{"geral(3)", "geral(3)", "geral(3)"}));
  attribute_test::Healer::GeralValues()[3] = 2;
  // Player 0's night cell for modifiers is still 1, so the average is (1 + 3) / 2 = 2 and the gain
  // becomes 2 * 1.1 * 2 = 4.4.
  Contribute(kModificadores, 1, 1, 16, {3});
  EXPECT_DOUBLE_EQ(Final("de_ganho_de_reis", {}).asReal(), 2 * 1.1 * 2);
}

// The count of players 0 or less would divide the empty sums by 0; the
// averages are taken as 1 instead.
TEST_F(FinalValues, TheReisGainWithoutLocalPlayersIsTheHealersValue) {
  attribute_test::Healer::GeralValues()[3] = 1.5;
  Contribute(kItens, 0, 0, 16, {1.2});
  // The item of player 0 must not count in any of these cases. A count of 0.5 is treated like 0.
  for (double players : {0.0, -1.0, 0.5}) {
    SCOPED_TRACE(players);
    SetGlobal("multiplayer_n_jogadores", QJRValue(players));
    EXPECT_EQ(Final("de_ganho_de_reis", {}).asReal(), 1.5);
  }
}

TEST_F(FinalValues, ACharactersReisGainUsesItsOwnPlayerAndPeriodOnly) {
  attribute_test::Healer::GeralValues()[3] = 2;
  // By night player 1 has 2 * 1.5 * 1.1 = 3.3, the written 1 being the untouched modifiers. The
  // two 7s lie in the same player's day and in the other player's night, so reading a wrong cell
  // gives a far larger number.
  Contribute(kItens, 1, 1, 16, {1.5});
  Contribute(kEfeitos, 1, 1, 16, {1.1});
  Contribute(kItens, 1, 0, 16, {7});
  Contribute(kItens, 0, 1, 16, {7});
  SetGlobal("multiplayer_n_jogadores", QJRValue(2.0));
  EXPECT_EQ(Final("de_ganho_de_reis", {Character(1, "Noite")}).asReal(), 2 * 1.5 * 1 * 1.1);
  EXPECT_EQ(Final("de_ganho_de_reis", {Character(1, "Dia")}).asReal(), 2 * 7.0);
}

}  // namespace
