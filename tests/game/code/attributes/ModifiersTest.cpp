// Modifiers through their global names: the good and bad slot checks, the
// scalable value by the store's rule for its attribute, one entry kept
// across equipping and turn changes, the deleting functions, the minimum
// rule, what a Destroy runs and frees, and the half of the special slot.
// Turn changes are run as the timeline runs them: each modifier's own
// funcao_troca_turno with its id.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/attributes/EquipmentWorld.h"

namespace modifiers_test {
namespace {

using attribute_test::Healer;
using equipment_world::CharacterId;
using equipment_world::EquipmentTest;
using equipment_world::ItemRow;
using equipment_world::ModificadorRow;
using game_world::Call;
using game_world::Show;

constexpr char kStore[] = "modificadores_atributos";
constexpr char kVidaText[] = "Vida máxima (VEXO/RUZU)";
constexpr int kVida = 1;
constexpr int kCura = 2;
constexpr double kNoone = -4;

// The modifier's own function, called with its id.
void RunOwn(const QJRValue& modifier, const char* function) {
  QJRValue method = EquipmentTest::Member(modifier, function), id(modifier), ignored;
  RValue* arguments[] = {&id};
  runner_test::ConsoleCapture quiet;
  QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), ignored, 1, &method, arguments);
}
// A function of the map, called with the modifier's id.
void RunMapped(const char* function, const QJRValue& modifier) {
  QJRValue method = Call("modificador_get_funcao", {function}), id(modifier), ignored;
  RValue* arguments[] = {&id};
  runner_test::ConsoleCapture quiet;
  QJKZL_CallMethod(AsInstance(g_pGlobal), AsInstance(g_pGlobal), ignored, 1, &method, arguments);
}

double EntryValue(const QJRValue& cell, int i) {
  const QJRValue entry(cell[i]);
  return QJRValue(entry[1]).asReal();
}

// The final functions the Destroy runs, counted by a function the test adds
// to the map.
std::vector<std::string>& Finals() {
  static std::vector<std::string> finals;
  return finals;
}
RValue& CountedFinal(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  Finals().push_back(Show(QJArgument(argc, args, 0)));
  return game_code::ReturnUndefined(result);
}

class Modifiers : public EquipmentTest {
 protected:
  void SetUp() override {
    EquipmentTest::SetUp();
    Healer::GeralValues()[11] = 10;
    Healer::GeralValues()[12] = 5;
    Healer::GeralValues()[13] = 5;
    SetItems({{"Madeira", kCura, 1, {"Madeira"}}, {"Pedra", kCura, 1, {"Pedra"}}});
  }
  void Items(int count, int player = 0) {
    for (int i = 0; i < count; ++i) ItemEquipar("IT000", i % 2 == 0 ? "Dia" : "Noite", player);
  }
};

// Good modifiers look only at good slots and bad ones only at bad slots; any
// other tipo passes and takes no place.
TEST_F(Modifiers, EachTipoChecksOnlyItsOwnSlots) {
  SetModificadores({{"Bom", 1, 0, 0, kVidaText, "Madeira", "IGNORE", "IGNORE", "IGNORE"},
                    {"Ruim", -1, 0, 0, kVidaText, "Madeira", "IGNORE", "IGNORE", "IGNORE"},
                    {"Outro", 0, 0, 0, kVidaText, "Madeira", "IGNORE", "IGNORE", "IGNORE"}});
  const struct {
    const char* id;
    double bons, ruins;
    QJRValue force;
    const char* list;  // where it goes; null: refused, or nowhere
    bool made;
  } cases[] = {
      {"MO000", 0, 1, QJRValue(), nullptr, false},    {"MO000", 0, 1, QJRValue(true), "mod_bons", true},
      {"MO000", 1, 0, QJRValue(), "mod_bons", true},  {"MO001", 1, 0, QJRValue(false), nullptr, false},
      {"MO001", 0, 1, QJRValue(), "mod_ruins", true}, {"MO002", 0, 0, QJRValue(), nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.bons) + " " + std::to_string(c.ruins));
    Healer::GeralValues()[12] = c.bons;
    Healer::GeralValues()[13] = c.ruins;
    const QJRValue modifier = ModificadorEquipar(c.id, "Dia", 0, c.force);
    EXPECT_EQ(modifier.asReal() == kNoone, !c.made);
    EXPECT_EQ(Count(equipment_world::kModificadorObject), c.made ? 1 : 0);
    for (const char* kind : {"mod_bons", "mod_ruins"}) {
      const bool holds = c.list != nullptr && std::string(c.list) == kind;
      EXPECT_EQ(Show(List(kind, 0, 0)), holds ? "[" + Show(modifier) + "]" : "[]") << kind;
    }
    Limpar();
  }
}

// b x n where the store adds the attribute (armour and criticals too), b ^ n
// where it multiplies, 0 for an attribute it does not compute.
TEST_F(Modifiers, TheScalableValueFollowsTheStoresRuleForItsAttribute) {
  const struct {
    const char* atributo;
    int attribute;
    double base;
    int items;
    double value;
  } cases[] = {
      {kVidaText, kVida, 0.1, 3, 0.1 * 3},
      {kVidaText, kVida, 0.1, 0, 0},
      {"Dano das armas (VEXO/RUZU)", 5, 1.1, 0, 1},
      {"Dano das armas (VEXO/RUZU)", 5, 1.1, 2, std::pow(1.1, 2)},
      {"Armadura (VEXO/RUZU)", 3, 0.05, 2, 0.05 * 2},
      {"Frequência de críticos (VEXO/RUZU)", 9, 0.05, 0, 0},
      {"NÃO SE APLICA", 0, 0.1, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.atributo) + " " + std::to_string(c.items));
    SetModificadores({{"Escala", 1, c.base, 0, c.atributo, "Madeira", "MOD_ATRIBUTO_ESCALAVEL", "IGNORE",
                       "DESLIGAR_ATRIBUTO_ESCALAVEL"}});
    Items(c.items);
    const QJRValue modifier = ModificadorEquipar("MO000", "Dia", 0);
    const QJRValue cell = Cell(kStore, 0, 0, c.attribute);
    ASSERT_EQ(game_code::Length(cell), 1);
    EXPECT_EQ(Show(QJRValue(cell[0])[0]), Show(modifier));
    EXPECT_EQ(EntryValue(cell, 0), c.value);
    Limpar();
    attribute_test::ResetStores();
  }
}

// Run at equipping as the initial and the turn-change function, with a
// deleting final function, one entry stays, and it follows the item count
// at the next turn change; with IGNORE as the final function every run adds
// one.
TEST_F(Modifiers, TheScalableRuleKeepsOneEntryThatFollowsTheItemsAtTurnChanges) {
  const struct {
    const char* final_;
    std::vector<double> equipped, turned;
  } cases[] = {
      {"DESLIGAR_ATRIBUTO_ESCALAVEL", {0.5}, {1}},
      {"DESLIGAR_ATRIBUTO", {0.5}, {1}},
      {"IGNORE", {0.5, 0.5}, {0.5, 0.5, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.final_);
    SetModificadores({{"Escala", 1, 0.5, 0, kVidaText, "Madeira", "MOD_ATRIBUTO_ESCALAVEL",
                       "MOD_ATRIBUTO_ESCALAVEL", c.final_}});
    Items(1);
    const QJRValue modifier = ModificadorEquipar("MO000", "Noite", 0);
    const auto values = [&] {
      const QJRValue cell = Cell(kStore, 0, 1, kVida);
      std::vector<double> found;
      for (int i = 0; i < game_code::Length(cell); ++i) found.push_back(EntryValue(cell, i));
      return found;
    };
    EXPECT_EQ(values(), c.equipped);
    Items(1);  // a second item of the class, by day
    EXPECT_EQ(values(), c.equipped);
    RunOwn(modifier, "funcao_troca_turno");
    EXPECT_EQ(values(), c.turned);
    double sum = 0;
    for (double value : c.turned) sum += value;
    EXPECT_EQ(Final(kStore, 0, 1, kVida), sum);
    Limpar();
    attribute_test::ResetStores();
  }
}

// Only the modifier's first entry goes; the player is recomputed also when
// the cell holds no list (an entry written without a recompute shows it).
TEST_F(Modifiers, DeletingTakesOnlyTheFirstEntryAndAlwaysRecomputes) {
  SetModificadores({{"Nada", 1, 0, 0, kVidaText, "Madeira", "IGNORE", "IGNORE", "IGNORE"},
                    {"Nada", 1, 0, 0, "Cura (VEXO/RUZU)", "Madeira", "IGNORE", "IGNORE", "IGNORE"}});
  for (const char* function : {"DESLIGAR_ATRIBUTO", "DESLIGAR_ATRIBUTO_ESCALAVEL"}) {
    SCOPED_TRACE(function);
    const QJRValue modifier = ModificadorEquipar("MO000", "Dia", 1);
    const QJRValue other = ModificadorEquipar("MO000", "Dia", 1);
    attribute_test::SetCell(
        kStore, 1, 0, kVida,
        game_world::Array({game_world::Array({modifier, 1.0}), game_world::Array({other, 5.0}),
                           game_world::Array({modifier, 2.0})}),
        false);
    RunMapped(function, modifier);
    EXPECT_EQ(Show(Cell(kStore, 1, 0, kVida)), "[[" + Show(other) + ", 5], [" + Show(modifier) + ", 2]]");
    EXPECT_EQ(Final(kStore, 1, 0, kVida), 7);

    const QJRValue onCura = ModificadorEquipar("MO001", "Dia", 1);
    attribute_test::SetCell(kStore, 1, 0, kVida, game_world::Array({game_world::Array({other, 3.0})}), false);
    RunMapped(function, onCura);
    EXPECT_EQ(Show(Cell(kStore, 1, 0, kCura)), "-1");
    EXPECT_EQ(Final(kStore, 1, 0, kVida), 3);
    Limpar();
    attribute_test::ResetStores();
  }
}

// Below the minimum the cell becomes a list and nothing is recomputed; at the
// minimum the final function runs before the fixed value is appended, so one
// entry is kept with a deleting final function as with IGNORE.
TEST_F(Modifiers, TheMinimumRuleAddsItsValueOnceTheCountIsReached) {
  SetModificadores({{"Minimo", 1, 0.25, 2, kVidaText, "Madeira", "IGNORE", "IGNORE", "IGNORE"}});
  const QJRValue modifier = ModificadorEquipar("MO000", "Dia", 0);
  Items(1);
  attribute_test::SetCell(kStore, 0, 0, kCura, game_world::Array({game_world::Array({modifier, 9.0})}),
                          false);
  RunMapped("MOD_ATRIBUTO_MINIMO", modifier);
  EXPECT_EQ(Show(Cell(kStore, 0, 0, kVida)), "[]");
  EXPECT_EQ(Final(kStore, 0, 0, kCura), 0);
  Limpar();
  attribute_test::ResetStores();

  for (const char* final_ : {"DESLIGAR_ATRIBUTO", "IGNORE"}) {
    SCOPED_TRACE(final_);
    SetModificadores({{"Minimo", 1, 0.25, 2, kVidaText, "Madeira", "MOD_ATRIBUTO_MINIMO", "IGNORE", final_}});
    Items(2);
    const QJRValue reached = ModificadorEquipar("MO000", "Dia", 0);
    EXPECT_EQ(Show(Cell(kStore, 0, 0, kVida)), "[[" + Show(reached) + ", 0.25]]");
    EXPECT_EQ(Final(kStore, 0, 0, kVida), 0.25);
    Limpar();
    attribute_test::ResetStores();
  }
}

TEST_F(Modifiers, DestroyingAModifierRunsItsFinalFunctionOnceAndFreesItsSlot) {
  QJRValue map = game_world::Global("modificadores_funcoes"), method;
  QJSetScriptRef(&method, CountedFinal, nullptr);
  game_world::Builtin("ds_map_set", {map, "CONTADO", method});
  Finals().clear();
  SetModificadores({{"Bom", 1, 0, 0, kVidaText, "Madeira", "IGNORE", "IGNORE", "CONTADO"},
                    {"Ruim", -1, 0, 0, kVidaText, "Madeira", "IGNORE", "IGNORE", "CONTADO"}});
  const QJRValue good = ModificadorEquipar("MO000", "Dia", 0);
  const QJRValue bad = ModificadorEquipar("MO001", "Noite", 0);
  ASSERT_EQ(Call("mochila_get_n_mod_bons_slots", {0.0}).asReal(), 4);
  EXPECT_TRUE(Finals().empty());
  Destroy(good);
  EXPECT_EQ(Finals(), std::vector<std::string>{Show(good)});
  EXPECT_EQ(Call("mochila_get_n_mod_bons_slots", {0.0}).asReal(), 5);
  EXPECT_EQ(Call("mochila_get_n_mod_ruins_slots", {0.0}).asReal(), 4);
  EXPECT_EQ(Show(List("mod_ruins", 0, 1)), "[" + Show(bad) + "]");
  Destroy(bad);
  EXPECT_EQ(Finals().size(), 2u);
  EXPECT_EQ(Show(List("mod_ruins", 0, 1)), "[]");
  game_world::Builtin("ds_map_delete", {map, "CONTADO"});
}

// The special slot's period: the night half and list, but the day character.
TEST_F(Modifiers, PlanejamentoTakesTheNightHalfWithTheDayCharacter) {
  SetModificadores({{"Escala", 1, 0.5, 0, kVidaText, "Madeira", "MOD_ATRIBUTO_ESCALAVEL", "IGNORE",
                     "DESLIGAR_ATRIBUTO_ESCALAVEL"}});
  Items(1, 3);
  const QJRValue modifier = ModificadorEquipar("MO000", "Planejamento", 3);
  EXPECT_EQ(Show(Member(modifier, "personagem_id")), "\"" + CharacterId(3, false) + "\"");
  EXPECT_EQ(Show(List("mod_bons", 3, 1)), "[" + Show(modifier) + "]");
  EXPECT_EQ(Show(List("mod_bons", 3, 0)), "[]");
  EXPECT_EQ(Final(kStore, 3, 1, kVida), 0.5);
  EXPECT_EQ(Final(kStore, 3, 0, kVida), 0);
}

}  // namespace
}  // namespace modifiers_test
