// Passive items through their global names: the slot check before anything
// is made, the row and period an item takes, its one entry in the items'
// store (written before the item's class line), switching one of two equal
// items off, the class count, and what destroying an item gives back.
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/attributes/EquipmentWorld.h"

namespace passive_items_test {
namespace {

using attribute_test::Healer;
using equipment_world::CharacterId;
using equipment_world::EquipmentTest;
using game_world::Call;
using game_world::Show;

constexpr int kVida = 1;
// Attribute column of the store that Item 1 and Item 2 write to; it is separate from kVida, so a
// test can see that equipping one item leaves the other column alone.
constexpr int kProjeteis = 6;
constexpr double kNoone = -4;

// Splits at each newline. A final newline adds no empty line, but a blank line in the middle is
// kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Text without a final newline still yields its last line. Left at npos, end + 1 would wrap to
    // 0 and the loop would start over for ever.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class PassiveItems : public EquipmentTest {
 protected:
  void SetUp() override {
    EquipmentTest::SetUp();
    // Cell 11 bounds the item slots; ten leaves room for all the items a test here equips without
    // force.
    Healer::GeralValues()[11] = 10;
    // The position gives the id, IT000 to IT003. Items 1 and 2 share attribute and value, so only
    // the instance id tells their entries apart. Item 1 names its class twice for the class count,
    // and Item 3 names an on-function that the map lacks.
    SetItems({{"Item 0", kVida, 0.5, {"Madeira", "Água"}},
              {"Item 1", kProjeteis, 2, {"Madeira", "Madeira"}},
              {"Item 2", kProjeteis, 2, {"Pedra"}},
              {"Item 3", kVida, 1, {"Madeira"}, "NAO_EXISTE"}});
  }
};

TEST_F(PassiveItems, WithoutAFreeSlotOnlyAForcedEquipMakesAnItem) {
  Healer::GeralValues()[11] = 0;
  const struct {
    QJRValue force;
    bool equips;
  } cases[] = {{QJRValue(), false}, {QJRValue(false), false}, {QJRValue(0.0), false}, {QJRValue(true), true}};
  double made = 0;
  // Nothing is destroyed between cases, so made is a running total: 0, 0, 0, then 1 after the
  // forced equip.
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.force));
    const QJRValue id = ItemEquipar("IT000", "Dia", 0, c.force);
    if (c.equips) ++made;
    EXPECT_EQ(id.asReal() == kNoone, !c.equips);
    EXPECT_EQ(Count(equipment_world::kItemObject), made);
    EXPECT_EQ(game_code::Length(Cell("itens_atributos", 0, 0, kVida)), made);
  }
  // A column no item wrote to still reads -1, not an empty list.
  EXPECT_EQ(Show(Cell("itens_atributos", 0, 0, kProjeteis)), "-1");
}

TEST_F(PassiveItems, ATextIdAndItsRowNumberEquipTheSameRow) {
  // The text "x1" finds row 1 as well, so the id does not need the IT prefix or the padding zeros.
  for (const QJRValue& id : {QJRValue("IT001"), QJRValue(1.0), QJRValue("x1")}) {
    SCOPED_TRACE(Show(id));
    const QJRValue item = ItemEquipar(id, "Dia", 0);
    EXPECT_EQ(Member(item, "item_id").asReal(), 1);
    EXPECT_EQ(Show(Member(item, "nome")), "\"Item 1\"");
    EXPECT_EQ(Member(item, "atributo_melhorado").asReal(), kProjeteis);
    EXPECT_EQ(Show(Member(item, "class")), "[\"Madeira\", \"Madeira\"]");
    EXPECT_EQ(Show(Member(item, "relacao_carta_id")), "\"CA000\"");
    Destroy(item);
  }
}

// "Dia" is the day character's; any other period the night character's, in
// the night list and the night half of the store.
TEST_F(PassiveItems, EveryPeriodButDiaTakesTheNightCharacterListAndHalf) {
  const struct {
    const char* periodo;
    int half;
  } cases[] = {{"Dia", 0}, {"Noite", 1}, {"Planejamento", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.periodo);
    const QJRValue item = ItemEquipar("IT000", c.periodo, 2);
    EXPECT_EQ(Show(Member(item, "personagem_id")), "\"" + CharacterId(2, c.half == 1) + "\"");
    EXPECT_EQ(Show(Member(item, "periodo_do_dia")), "\"" + std::string(c.periodo) + "\"");
    EXPECT_EQ(Member(item, "player_n").asReal(), 2);
    EXPECT_EQ(Show(List("itens", 2, c.half)), "[" + Show(item) + "]");
    EXPECT_EQ(Show(List("itens", 2, 1 - c.half)), "[]");
    EXPECT_EQ(Final("itens_atributos", 2, c.half, kVida), 0.5);
    EXPECT_EQ(Final("itens_atributos", 2, 1 - c.half, kVida), 0);
    // Noite and Planejamento share half 1. Without this the third case would find two items in the
    // list and a final value of 1 instead of 0.5.
    Destroy(item);
  }
}

// One entry [item, value]; the on-function's line and the store's 50 labels
// come before the item's class line.
TEST_F(PassiveItems, EquippingAddsOneEntryAndSaysSoBeforeTheClassLine) {
  // Equipped before the capture starts, so the lines counted below belong to the second item
  // alone.
  const QJRValue first = ItemEquipar("IT001", "Dia", 0);
  runner_test::ConsoleCapture console;
  const QJRValue second = Call("item_equipar", {"IT001", "Dia", 0.0});
  const std::vector<std::string> lines = Lines(console.Text());
  EXPECT_EQ(Show(Cell("itens_atributos", 0, 0, kProjeteis)),
            "[[" + Show(first) + ", 2], [" + Show(second) + ", 2]]");
  EXPECT_EQ(Final("itens_atributos", 0, 0, kProjeteis), 4);
  // One on-function line, 50 labels and one class line make 52, at indexes 0, 1 to 50, and 51. The
  // assert stops the test before a short list is indexed.
  ASSERT_EQ(lines.size(), 52u) << console.Text();
  EXPECT_EQ(lines[0], "Ligando item 'Item 1' - que é um modificador de atributos!");
  EXPECT_EQ(lines[1], "VIDA MÁXIMA = 0");
  // The runtime's own string function formats the class array, so the expected text follows its
  // array layout.
  const QJRValue classes = game_world::Builtin("string", {Member(second, "class")});
  EXPECT_EQ(lines[51], "Classe do item Item 1: " + std::string(RValue_StringText(&classes)));
}

TEST_F(PassiveItems, SwitchingOneOfTwoEqualItemsOffRemovesOnlyItsEntry) {
  // Different rows but the same attribute and value, so removing by value could take the wrong
  // entry; 2 + 2 falls to 2.
  const QJRValue first = ItemEquipar("IT001", "Noite", 1);
  const QJRValue second = ItemEquipar("IT002", "Noite", 1);
  ASSERT_EQ(Final("itens_atributos", 1, 1, kProjeteis), 4);
  Destroy(first);
  EXPECT_EQ(Show(Cell("itens_atributos", 1, 1, kProjeteis)), "[[" + Show(second) + ", 2]]");
  EXPECT_EQ(Final("itens_atributos", 1, 1, kProjeteis), 2);
}

// Instances of the player over both halves, once each, whatever their list.
TEST_F(PassiveItems, TheClassCountTakesEachOfThePlayersItemsOnce) {
  ItemEquipar("IT001", "Dia", 0);    // Madeira twice
  ItemEquipar("IT000", "Noite", 0);  // Madeira, Água
  ItemEquipar("IT002", "Dia", 0);    // Pedra
  ItemEquipar("IT001", "Dia", 1);
  // Player 0 has two Madeira items, one by day and one by night. Counting class names instead of
  // items would give 3, and ignoring the owner would add player 1's item.
  const struct {
    int player;
    const char* classe;
    double count;
  } cases[] = {{0, "Madeira", 2}, {0, "Água", 1},    {0, "Pedra", 1},
               {0, "Fogo", 0},    {1, "Madeira", 1}, {2, "Madeira", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " " + c.classe);
    EXPECT_EQ(Call("item_get_numero_itens_com_classe", {QJRValue(c.player), c.classe}).asReal(), c.count);
  }
}

TEST_F(PassiveItems, DestroyingAnItemGivesBackItsEntryPlaceAndSlot) {
  const QJRValue kept = ItemEquipar("IT000", "Dia", 0);
  const QJRValue item = ItemEquipar("IT000", "Dia", 0);
  // Read while both items are equipped: the getter returns the places still free, so destroying
  // one raises it by one.
  const double slots = Call("mochila_get_n_itens_slots", {0.0}).asReal();
  Destroy(item);
  EXPECT_EQ(Show(Cell("itens_atributos", 0, 0, kVida)), "[[" + Show(kept) + ", 0.5]]");
  EXPECT_EQ(Show(List("itens", 0, 0)), "[" + Show(kept) + "]");
  EXPECT_EQ(Call("mochila_get_n_itens_slots", {0.0}).asReal(), slots + 1);
  EXPECT_EQ(Final("itens_atributos", 0, 0, kVida), 0.5);
}

TEST_F(PassiveItems, AnOnFunctionTheMapLacksIsNoMethod) {
  runner_test::ConsoleCapture quiet;
  // A slot is free here, so the equip gets past the slot check and fails only when the on-function
  // is called.
  EXPECT_NE(game_world::ErrorOf("item_equipar", {"IT003", "Dia", 0.0})
                .find("argument is not a method, unable to call"),
            std::string::npos);
}

}  // namespace
}  // namespace passive_items_test
