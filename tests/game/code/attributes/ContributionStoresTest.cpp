// The three contribution stores, each run through one table of cases: what
// the start script alone leaves, what a reset leaves and writes, how entries
// combine, which half a period reads, and that a recomputation touches only
// its player and half.
#include <string>
#include <vector>

#include "tests/game/code/attributes/AttributeWorld.h"

// The start scripts are declared here so that a test can run one directly, apart from any reset.
// Their signature has to stay that of PFUNC_QJC, since kStoreCases keeps their addresses.
RValue& kzl_GlobalScript_scr_item_atributos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_modificador_atributos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_efeitos_temp_atributos(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using attribute_test::Contribute;
using attribute_test::Named;
using attribute_test::SetCell;
using attribute_test::StoreRead;
using game_world::Array;
using game_world::Call;

// One row per store, so every test below runs the same cases on all three. writesLabels picks the
// expected console text of a reset: 200 lines when true, none when false.
struct Store {
  const char* prefix;
  PFUNC_QJC startScript;
  bool writesLabels;
};
const Store kStoreCases[] = {
    {"itens_atributos", kzl_GlobalScript_scr_item_atributos, true},
    {"modificadores_atributos", kzl_GlobalScript_scr_modificador_atributos, false},
    {"efeitos_temp_atributos", kzl_GlobalScript_scr_efeitos_temp_atributos, false},
};

// Attribute ids run from 0 to 26. Without 0 and 19, which have no rule, 25 are left, so the items'
// store writes 25 lines a half, 50 a player and 200 for four players.
constexpr int kPlayers = 4, kAttributes = 27;
const QJRValue kDia("Dia"), kNoite("Noite");

// What a computed cell holds when nothing contributes: 1 where entries multiply (as for 5), 0
// where they add (as for 6), and -314 for the two ids that are never computed. An id not named
// here counts as a sum, so a new product attribute needs its own case.
double Neutral(int attribute) {
  switch (attribute) {
    case 0:
    case 19:
      return -314;
    case 4:
    case 5:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
      return 1;
    default:
      return 0;
  }
}

// Every cell of a store's global, as "player.half.attribute=value" for those
// that differ from `expected(attribute)`.
template <typename Expected>
std::vector<std::string> CellsOtherThan(const char* prefix, const char* suffix, Expected expected) {
  const QJRValue all = game_world::Global(Named(prefix, suffix).c_str());
  // Collecting the odd cells instead of asserting on each one lets a single failed comparison
  // print all of them, the third attribute of player 1's day as "1.0.3=...".
  std::vector<std::string> odd;
  for (int player = 0; player < kPlayers; ++player) {
    const QJRValue halves(all[player]);
    for (int half = 0; half < 2; ++half) {
      const QJRValue cells(halves[half]);
      for (int attribute = 0; attribute < kAttributes; ++attribute) {
        const QJRValue cell(cells[attribute]);
        // The kind is checked before the number is read, so a cell holding a list or a text is
        // reported instead of being converted. The comparison is exact.
        if (cell.Kind() == VALUE_REAL && cell.asReal() == expected(attribute)) continue;
        odd.push_back(std::to_string(player) + "." + std::to_string(half) + "." + std::to_string(attribute) +
                      "=" + attribute_test::Shown(cell));
      }
    }
  }
  return odd;
}

// Splits at each newline and gives no extra entry for a final one: "a\nb\n" and "a\nb" both give
// two lines, and an empty text gives none. An empty line in the middle is kept, so the line counts
// stay exact.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // For a last line without a newline, end is npos and the length is far too large; substr cuts
    // it to the rest of the text.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class ContributionStores : public attribute_test::AttributeTest {};

TEST_F(ContributionStores, TheStartScriptAloneLeavesEveryCellUnsetAndWritesNothing) {
  for (const Store& store : kStoreCases) {
    SCOPED_TRACE(store.prefix);
    // Gives the script a list and computed values to wipe out. The capture opens only afterwards,
    // so it holds the script's own output and nothing of the recomputation.
    Contribute(store.prefix, 1, 0, 3, {0.5});
    runner_test::ConsoleCapture console;
    QJRValue ignored;
    CInstance* global = AsInstance(g_pGlobal);
    store.startScript(global, global, ignored, 0, nullptr);
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(CellsOtherThan(store.prefix, "_valor_final", [](int) { return -314.0; }),
              std::vector<std::string>{});
    EXPECT_EQ(CellsOtherThan(store.prefix, "_lista_alteracoes", [](int) { return -1.0; }),
              std::vector<std::string>{});
    // The getter hands out the unset mark as it is. Attribute 12 shows the difference from a
    // reset, which would leave 1 here.
    EXPECT_EQ(StoreRead(store.prefix, 3, kNoite, 12).asReal(), -314);
  }
}

// A reset replaces every player's lists (even of players not in the battle)
// and leaves each computed cell at its rule's neutral value; 0 and 19 stay
// unset. Only the items' store writes its 50 lines a player.
TEST_F(ContributionStores, AResetLeavesNeutralValuesAndOnlyTheItemsStoreWritesItsLabels) {
  for (const Store& store : kStoreCases) {
    SCOPED_TRACE(store.prefix);
    // Players 0 and 2 get their entry by day, 1 and 3 by night, so the reset has something to
    // clear for every player and in both halves.
    for (int player = 0; player < kPlayers; ++player) Contribute(store.prefix, player, player % 2, 1, {2.5});
    runner_test::ConsoleCapture console;
    // Called directly because ResetStores has a capture of its own and covers all three stores at
    // once.
    Call(Named(store.prefix, "_reset").c_str());
    EXPECT_EQ(CellsOtherThan(store.prefix, "_valor_final", Neutral), std::vector<std::string>{});
    EXPECT_EQ(CellsOtherThan(store.prefix, "_lista_alteracoes", [](int) { return -1.0; }),
              std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(console.Text());
    if (!store.writesLabels) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(lines.size(), 200u);
    for (size_t block = 0; block < 200; block += 50) {
      EXPECT_EQ(lines[block], "VIDA MÁXIMA = 0") << block;
      EXPECT_EQ(lines[block + 3], "Recarga da arma: = 1") << block;
      EXPECT_EQ(lines[block + 24], "Número de modificadores ruins na mochila = 0") << block;
      EXPECT_EQ(lines[block + 25], "VIDA MÁXIMA = 0") << block;
    }
    EXPECT_EQ(lines[18], "Cartas da Cartomante = 0");
  }
}

TEST_F(ContributionStores, TheItemsStoreWritesAFractionWithTwoDecimals) {
  runner_test::ConsoleCapture console;
  Contribute("itens_atributos", 0, 0, 1, {0.25, 0.5});
  const std::vector<std::string> lines = Lines(console.Text());
  // One player's recomputation writes both halves, 2 x 25 lines. SetCell holds a capture of its
  // own during that call, so this count also needs the outer capture to receive what is written
  // inside an inner one.
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0], "VIDA MÁXIMA = 0.75");
}

// Entries combine in list order by the attribute's rule, as doubles.
TEST_F(ContributionStores, EntriesCombineBySumOrProductAsDoubles) {
  // The expected values are compared exactly: 1.1 * 0.9 in doubles is 0.9900000000000001, not
  // 0.99. The empty lists show what each rule starts from, 1 for a product and 0 for a sum.
  const struct {
    int attribute;
    std::initializer_list<double> entries;
    double expected;
  } cases[] = {
      {5, {1.1, 0.9}, 0.9900000000000001},
      {6, {2, 3}, 5},
      {5, {1.2, 1.5}, 1.7999999999999998},
      {1, {0.2, 0.3}, 0.5},
      {12, {}, 1},
      {17, {}, 0},
  };
  for (const Store& store : kStoreCases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(store.prefix) + " " + std::to_string(c.attribute));
      // Replaces the whole cell, so the second case on attribute 5 gives 1.2 * 1.5 and takes
      // nothing over from the first.
      Contribute(store.prefix, 1, 0, c.attribute, c.entries);
      EXPECT_EQ(StoreRead(store.prefix, 1, kDia, c.attribute).asReal(), c.expected);
    }
  }
}

// An entry on 0 or 19 is kept in its list but never counted.
TEST_F(ContributionStores, EntriesOnAttributesWithoutARuleAreNeverCounted) {
  for (const Store& store : kStoreCases) {
    SCOPED_TRACE(store.prefix);
    Contribute(store.prefix, 0, 0, 0, {3});
    Contribute(store.prefix, 0, 0, 19, {3});
    EXPECT_EQ(StoreRead(store.prefix, 0, kDia, 0).asReal(), -314);
    EXPECT_EQ(StoreRead(store.prefix, 0, kDia, 19).asReal(), -314);
  }
}

TEST_F(ContributionStores, AnEntryChangesOnlyItsHalfAndARecomputationOnlyItsPlayer) {
  for (const Store& store : kStoreCases) {
    SCOPED_TRACE(store.prefix);
    Contribute(store.prefix, 2, 1, 3, {0.4});
    EXPECT_EQ(StoreRead(store.prefix, 2, kNoite, 3).asReal(), 0.4);
    EXPECT_EQ(StoreRead(store.prefix, 2, kDia, 3).asReal(), 0);
    // Player 1's list changes without its recomputation; player 2's runs.
    SetCell(store.prefix, 1, 0, 3, attribute_test::Entries({0.7}), false);
    Contribute(store.prefix, 2, 0, 3, {0.1});
    // Still 0 and not 0.7: a final value follows its list only when that player's own
    // recomputation runs.
    EXPECT_EQ(StoreRead(store.prefix, 1, kDia, 3).asReal(), 0);
    EXPECT_EQ(StoreRead(store.prefix, 2, kDia, 3).asReal(), 0.1);
    for (int player : {0, 3}) EXPECT_EQ(StoreRead(store.prefix, player, kDia, 3).asReal(), 0) << player;
  }
}

// A cell whose entries were all removed holds an empty list, which reads
// like a cell that never had one; so does a cell holding anything but a list.
TEST_F(ContributionStores, AnEmptiedCellReadsLikeACellWithoutAList) {
  for (const Store& store : kStoreCases) {
    for (int attribute : {2, 11}) {
      SCOPED_TRACE(std::string(store.prefix) + " " + std::to_string(attribute));
      // The 3 has to be there first: a recomputation that skipped cells without entries would
      // leave it standing, and the reads below would show it.
      Contribute(store.prefix, 0, 0, attribute, {3});
      SetCell(store.prefix, 0, 0, attribute, Array({}));
      EXPECT_EQ(StoreRead(store.prefix, 0, kDia, attribute).asReal(), attribute == 2 ? 0 : 1);
      SetCell(store.prefix, 0, 0, attribute, QJRValue("not a list"));
      EXPECT_EQ(StoreRead(store.prefix, 0, kDia, attribute).asReal(), attribute == 2 ? 0 : 1);
    }
  }
}

TEST_F(ContributionStores, OnlyNoiteReadsTheNightHalf) {
  // Only the night half gets an entry, so 7 means the night was read and 0 the day. Lower-case
  // "noite", an undefined period and a number all fall to the day.
  const struct {
    QJRValue period;
    double expected;
  } cases[] = {{kNoite, 7},
               {kDia, 0},
               {QJRValue("Planejamento"), 0},
               {QJRValue("Acampamento"), 0},
               {QJRValue(), 0},
               {QJRValue("noite"), 0},
               {QJRValue(1.0), 0}};
  for (const Store& store : kStoreCases) {
    Contribute(store.prefix, 3, 1, 1, {7});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(store.prefix) + " " + attribute_test::Shown(c.period));
      EXPECT_EQ(StoreRead(store.prefix, 3, c.period, 1).asReal(), c.expected);
    }
  }
}

}  // namespace
