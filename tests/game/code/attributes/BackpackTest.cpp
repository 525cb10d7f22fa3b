// The backpack through its global names: counts add a player's day and night
// lists, free slots are the kind's final maximum minus the count (negative
// and fractional results kept), and clearing destroys every piece (their
// Destroy events take their contributions back) and gives every player new
// empty lists.
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/attributes/EquipmentWorld.h"

namespace backpack_test {
namespace {

using attribute_test::Healer;
using equipment_world::EquipmentTest;
using equipment_world::ItemRow;
using equipment_world::ModificadorRow;
using game_world::Call;
using game_world::Show;

// Each kind: its list's name and the healer's general index of its maximum.
const struct {
  const char* kind;
  int geral;
} kKinds[] = {{"armas", 10}, {"itens", 11}, {"mod_bons", 12}, {"mod_ruins", 13}};

double Equipped(const char* kind, int player) {
  return Call(("mochila_get_n_" + std::string(kind) + "_equipados").c_str(), {QJRValue(player)}).asReal();
}
double Slots(const char* kind, int player) {
  return Call(("mochila_get_n_" + std::string(kind) + "_slots").c_str(), {QJRValue(player)}).asReal();
}

class Backpack : public EquipmentTest {
 protected:
  void SetUp() override {
    EquipmentTest::SetUp();
    SetItems({{"Item A", 1, 0.5, {"Madeira"}}});
    SetModificadores(
        {{"Bom", 1, 0.1, 0, "Vida máxima (VEXO/RUZU)", "Madeira", "IGNORE", "IGNORE", "IGNORE"},
         {"Ruim", -1, 0.1, 0, "Vida máxima (VEXO/RUZU)", "Madeira", "IGNORE", "IGNORE", "IGNORE"}});
  }

  // A weapon piece, as weapon equipping will leave it: an obj_arma in the list.
  QJRValue Weapon(const char* periodo, int player) {
    const QJRValue id =
        game_world::Builtin("instance_create_depth", {0.0, 0.0, 0.0, equipment_world::kArmaObject});
    QJRValue lists = game_world::Global("mochila_equipados_armas");
    QJRValue ofPlayer(lists[player]);
    QJRValue list(ofPlayer[std::string(periodo) == "Dia" ? 0 : 1]);
    QJArraySet(list, game_code::Length(list), id);
    return id;
  }
};

TEST_F(Backpack, WithoutEquipmentCountsAreZeroAndFreeSlotsAreTheMaxima) {
  const double maxima[] = {2, 3, 1.5, 0};
  for (size_t i = 0; i < std::size(kKinds); ++i) Healer::GeralValues()[kKinds[i].geral] = maxima[i];
  for (int player = 0; player < 4; ++player) {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
      SCOPED_TRACE(std::string(kKinds[i].kind) + " " + std::to_string(player));
      EXPECT_EQ(Equipped(kKinds[i].kind, player), 0);
      EXPECT_EQ(Slots(kKinds[i].kind, player), maxima[i]);
    }
  }
}

TEST_F(Backpack, CountsAddTheDayAndNightListsOfTheirPlayerOnly) {
  Healer::GeralValues()[11] = 5;
  Weapon("Dia", 1);
  Weapon("Noite", 1);
  ItemEquipar("IT000", "Dia", 1);
  ItemEquipar("IT000", "Planejamento", 1);
  ItemEquipar("IT000", "Noite", 2);
  const struct {
    const char* kind;
    double counts[4];
  } cases[] = {{"armas", {0, 2, 0, 0}}, {"itens", {0, 2, 1, 0}}, {"mod_bons", {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    for (int player = 0; player < 4; ++player) {
      SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(player));
      EXPECT_EQ(Equipped(c.kind, player), c.counts[player]);
    }
  }
  EXPECT_EQ(Slots("itens", 1), 3);
}

// The maximum is final: a modifier's -2 on the item maximum leaves 1 for two
// items, so -1 free. Good and bad modifiers fill separate slots.
TEST_F(Backpack, FreeSlotsFollowTheFinalMaximumAndGoBelowZero) {
  Healer::GeralValues()[11] = 3;
  Healer::GeralValues()[12] = 2;
  Healer::GeralValues()[13] = 2;
  ItemEquipar("IT000", "Dia", 0);
  ItemEquipar("IT000", "Noite", 0);
  EXPECT_EQ(Slots("itens", 0), 1);
  attribute_test::Contribute("modificadores_atributos", 0, 1, 24, {-2});
  EXPECT_EQ(Slots("itens", 0), -1);
  attribute_test::Contribute("modificadores_atributos", 0, 1, 24, {-1.5});
  EXPECT_EQ(Slots("itens", 0), -0.5);

  ModificadorEquipar("MO001", "Dia", 0);
  ModificadorEquipar("MO001", "Noite", 0);
  EXPECT_EQ(Slots("mod_bons", 0), 2);
  EXPECT_EQ(Slots("mod_ruins", 0), 0);
  ModificadorEquipar("MO000", "Dia", 0);
  EXPECT_EQ(Slots("mod_bons", 0), 1);
  EXPECT_EQ(Slots("mod_ruins", 0), 0);
}

// Clearing destroys the pieces (the item's Destroy takes its life back out
// of the store) and replaces every list with a new empty one.
TEST_F(Backpack, ClearingDestroysEveryPieceAndGivesNewEmptyLists) {
  Healer::GeralValues()[11] = 5;
  const QJRValue weapon = Weapon("Dia", 0);
  ItemEquipar("IT000", "Dia", 0);
  ItemEquipar("IT000", "Noite", 3);
  ModificadorEquipar("MO000", "Dia", 0);
  ModificadorEquipar("MO001", "Noite", 2);
  ASSERT_NEAR(Final("itens_atributos", 0, 0, 1), 0.5, 1e-12);
  std::vector<const RefDynamicArrayOfRValue*> before;
  for (const auto& kind : kKinds)
    for (int player = 0; player < 4; ++player)
      for (int half = 0; half < 2; ++half) before.push_back(List(kind.kind, player, half).pRefArray);

  runner_test::ConsoleCapture console;
  Limpar();
  for (double object :
       {equipment_world::kArmaObject, equipment_world::kItemObject, equipment_world::kModificadorObject})
    EXPECT_EQ(Count(object), 0) << object;
  EXPECT_FALSE(game_world::Builtin("instance_exists", {weapon}).asBool());
  EXPECT_EQ(Final("itens_atributos", 0, 0, 1), 0);
  EXPECT_EQ(Final("itens_atributos", 3, 1, 1), 0);
  size_t i = 0;
  for (const auto& kind : kKinds) {
    for (int player = 0; player < 4; ++player) {
      for (int half = 0; half < 2; ++half, ++i) {
        SCOPED_TRACE(std::string(kind.kind) + " " + std::to_string(player) + " " + std::to_string(half));
        const QJRValue list = List(kind.kind, player, half);
        EXPECT_EQ(Show(list), "[]");
        EXPECT_NE(list.pRefArray, before[i]);
      }
    }
  }
}

}  // namespace
}  // namespace backpack_test
