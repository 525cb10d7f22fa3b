// What the card tests add to the test world: obj_carta at its index with
// its Create and Clean-up bound to the game's functions (AddCardWorld, for
// the world's data file), and a fixture for the tests: small content tables
// whose linked rows carry distinct values, doubles of the attribute-change
// text (it answers "alt(value, attribute)"), of the final planning-cards,
// reroll and ban maxima, and hands and offers made afresh by their scripts.
// Every card is destroyed at the end of a test.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/world/PlacementWorld.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/ObjectWriter.h"

namespace card_world {

inline constexpr int kCardObject = 51;

// Appends obj_carta's event records and places it at its index.
void AddCardWorld(std::vector<gamedata::CodeRecordSpec>& code, gamedata::ObjectListSpec& objects);

// The fixture's sprite pairs of the linked rows' card sprites.
inline constexpr int kWeaponSprite = 700, kItemSprite = 702, kModifierSprite = 704, kEffectSprite = 706;

// A card row of the fixture: kind, rarity, price base and multiplier; the
// links are AR001, IT001, MO001 and ET001 whatever the kind.
struct CardRow {
  double kind;
  const char* rarity;
  double price;
  double multiplier;
};

class CardTest : public game_world::GameCodeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Row `row` of the card table (rows not set are kind 0, "Comum", 10, 0.1).
  static void SetCardRow(int row, const CardRow& card);
  // The hands, offers and reroll and ban counters as the game starts them.
  static void ResetLists();
  // The global function `name` called as the planning screen calls it: with
  // an instance at depth kCallerDepth as self.
  static QJRValue Call(const char* name, std::initializer_list<QJRValue> arguments = {});
  static constexpr double kCallerDepth = -70;

  // The doubles' answers.
  static double& PlanningCards();
  static double& RerollsMax();
  static double& BansMax();
  // The change-text double's calls, "alt(value, attribute)".
  static std::vector<std::string>& ChangeTexts();

  // card.name.
  static QJRValue Field(const QJRValue& card, const char* name);
  // card.method(arguments), with the card as self.
  static QJRValue Method(const QJRValue& card, const char* name,
                         std::initializer_list<QJRValue> arguments = {});
  static bool Exists(const QJRValue& card);
  static int CardCount();
  // The carta_id of each card of the list, as "[3, 5]".
  static std::string Ids(const QJRValue& cards);
  // The list of cartas_em_maos or cartas_ofertadas_no_planejamento of the player.
  static QJRValue Hand(int player);
  static QJRValue Offer(int player);

 private:
  placement_world::KeptGlobals kept_{"conteudo_cartas",
                                     "conteudo_armas",
                                     "conteudo_itens",
                                     "conteudo_modificadores",
                                     "conteudo_efeitos_temp",
                                     "linha_do_tempo_turno_atual",
                                     "atributo_get_alteracao_valor_em_string",
                                     "atributo_get_valor_final_de_cartas_ganhas_no_planejamento",
                                     "atributo_get_valor_final_de_rerolls_max",
                                     "atributo_get_valor_final_de_banimentos_max",
                                     "ram_texture_size"};
};

}  // namespace card_world
