// The collectibles, breakable props, temporary effects, enemies and playable
// characters getters on fixture tables whose every cell holds a marker of its
// own: each getter reads its column and makes of the cell what its kind says,
// under every form of an id. Then the cases the kinds leave open, and the
// healer's rule for the value of a level.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/content/BenzedeiraValor.h"
#include "game/code/system/CodeValues.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/content/BattleContentGetterTable.h"

// Checks content getters against tables the tests fill themselves. The fixture writes a marker
// into each cell, registers sprite assets named after the markers, replaces the three function
// lookups with doubles that echo their argument, and then runs the getter scripts. The first test
// walks the whole expectation list; the later ones overwrite single cells, assets or a table to
// reach special cases. The doubles and the tests share one static set of known function names,
// filled in SetUp and emptied in TearDown. The healer's level rule is tested apart, on rows built
// by a helper.
RValue& kzl_GlobalScript_scr_funcoes_get_coletaveis(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_comp_quebraveis(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_inimigos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using battle_content::Kind;
using battle_content::Table;
using battle_content::Tables;
using game_world::Array;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;

// Rows 0 to 12. Several tests use row 12, the last one and the one with a two-digit number, so a
// smaller count would leave them without their row.
constexpr int kFixtureRows = 13;

// Pads the row to three digits: PE and 1 give PE001, IN and 12 give IN012. The buffer has ample
// room for the two-letter prefixes in use.
std::string IdOf(const Table& table, int row) {
  char id[16];
  std::snprintf(id, sizeof id, "%s%03d", table.prefix, row);
  return id;
}

// The marker of a cell: its table, row and column; a number where the getter
// computes with it.
QJRValue Marker(const Table& table, int row, int column) {
  // The id column holds the real id, so the get_id getters can be checked like the others.
  if (column == 0) return QJRValue(IdOf(table, row).c_str());
  for (const auto& getter : table.getters) {
    // Row 3, column 6 gives 306.5. With columns below 100 no two rows or columns share a value,
    // and the half shows up a getter that cuts off the fraction.
    if (getter.column == column && getter.kind == Kind::kDuration) return QJRValue(row * 100 + column + 0.5);
  }
  // For example conteudo_inimigos:12:19, so a failed comparison shows at once which cell was read
  // instead.
  return QJRValue(
      (std::string(table.global) + ":" + std::to_string(row) + ":" + std::to_string(column)).c_str());
}

// The names each lookup double knows; any other name gives undefined.
std::set<std::string>& KnownFunctionNames() {
  // Static because the doubles are plain functions and cannot carry state of their own. It
  // outlives a test, which is why TearDown clears it.
  static std::set<std::string> names;
  return names;
}

// Each value of Which makes a separate function, so the answer tells which lookup a getter called
// and not just that it called one.
template <int Which>
RValue& LookupDouble(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  // Which indexes this list, so its order must match the lookups array in SetUp, where double i is
  // bound to name i.
  const char* const lookups[] = {"coletaveis_get_funcao", "efeito_temp_get_funcao",
                                 "inimigo_get_funcao_comportamento"};
  const RValue& name = QJArgument(argc, args, 0);
  // The kind is tested first so that text is read only from a string. The match is exact: with
  // IGNORE known, ignore still gives undefined.
  if (name.Kind() != VALUE_STRING || !KnownFunctionNames().count(RValue_StringText(&name)))
    return game_code::ReturnUndefined(result);
  // A cell INIMIGO_MELEE read through the enemies' lookup gives
  // inimigo_get_funcao_comportamento(INIMIGO_MELEE), which proves both the lookup and the
  // argument.
  const std::string answer = std::string(lookups[Which]) + "(" + RValue_StringText(&name) + ")";
  return game_code::Return(result, QJRValue(answer.c_str()));
}

// Replaces the whole table. A test may do this after SetUp, since the getters find the new rows
// when they are called.
void SetTable(const char* global, const QJRValue& rows) {
  QJMemberSet(g_pGlobal, QJMemberName(global).Id(), rows);
}
QJRValue TableRows(const char* global) { return QJMemberGet(g_pGlobal, QJMemberName(global).Id()); }

// Changes one cell in place. Nothing is stored back into the global: rows and cells refer to the
// table's own arrays, so the write is seen by the next getter call. The row must already exist.
void SetCell(const char* global, int row, int column, const QJRValue& value) {
  QJRValue rows = TableRows(global);
  QJRValue cells(rows[row]);
  QJArraySet(cells, column, value);
}

class BattleContentGetters : public game_world::GameCodeTest {
 protected:
  // The base class sets up the world first. Tables and assets come next, then the doubles, and the
  // getter scripts last.
  void SetUp() override {
    GameCodeTest::SetUp();
    std::vector<std::pair<std::string, int>> assets;
    for (const Table& table : Tables()) {
      QJRValue rows = Array({});
      for (int r = 0; r < kFixtureRows; ++r) {
        QJRValue row = Array({});
        // Fills the full width, including columns no getter reads, so that later columns keep
        // their index.
        for (int c = 0; c < table.width; ++c) {
          const QJRValue marker = Marker(table, r, c);
          QJArraySet(row, c, marker);
          // Number markers belong to durations and name neither a function nor an asset.
          if (marker.Kind() != VALUE_STRING) continue;
          const std::string name = RValue_StringText(&marker);
          // Makes every text marker a known function name, so in the full walk a function getter
          // always has an answer to compare.
          KnownFunctionNames().insert(name);
          // Every variant a sprite getter may look for, each its own index.
          for (const char* suffix : {"", "_1k", "_2k", "_dia_1k", "_dia_2k", "_noite_1k", "_noite_2k"})
            assets.emplace_back(name + suffix, int(assets.size()) + 1);
        }
        QJArraySet(rows, r, row);
      }
      SetTable(table.global, rows);
    }
    // Indexes start at 1 and rise by one for each name and suffix: the first marker takes 1 to 7,
    // the second 8 to 14. A wrong variant therefore shows up as a wrong number.
    game_world::SetAssets(assets);
    CInstance* global = AsInstance(g_pGlobal);
    // Same order as the names below; the loop binds them pair by pair.
    const PFUNC_QJC doubles[] = {LookupDouble<0>, LookupDouble<1>, LookupDouble<2>};
    const char* const lookups[] = {"coletaveis_get_funcao", "efeito_temp_get_funcao",
                                   "inimigo_get_funcao_comportamento"};
    for (int i = 0; i < 3; ++i) {
      QJMemberName name(lookups[i]);
      game_code::BindGlobalFunction(global, name, doubles[i]);
    }
    QJRValue ignored;
    // Running a script is what makes its getters callable by name; the value it returns is of no
    // interest here.
    for (auto* script :
         {kzl_GlobalScript_scr_funcoes_get_coletaveis, kzl_GlobalScript_scr_funcoes_get_comp_quebraveis,
          kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios, kzl_GlobalScript_scr_funcoes_get_inimigos,
          kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis})
      script(global, global, ignored, 0, nullptr);
  }
  // Undoes this class's own state before the base class takes its world down.
  void TearDown() override {
    KnownFunctionNames().clear();
    game_world::SetAssets({});
    GameCodeTest::TearDown();
  }

  // What the getter should answer for the cell.
  static std::string Expected(const Table& table, Kind kind, const QJRValue& cell) {
    // Conversions go through the same global functions the getter should use, so the check is that
    // the getter picks the right cell and the right function, not what those functions do inside.
    switch (kind) {
      case Kind::kPlain:
        return Show(cell);
      case Kind::kDuration:
        // The marker 306.5 is expected back as 306500000.
        return Show(QJRValue(cell.asReal() * 1000000));
      case Kind::kSpriteVariants:
        return Show(Call("texture_size_get_sprites", {cell}));
      case Kind::kBattleSprite:
        return Show(Call("sprite_peleja_create", {cell}));
      case Kind::kBattleSpriteDay: {
        const QJRValue set = Call("sprite_peleja_create", {cell});
        return Show(set[0]);
      }
      case Kind::kAsset:
        return Show(game_world::Builtin("asset_get_index", {cell}));
      case Kind::kFunction:
        // Show puts quotes around strings, so they are added here too.
        return "\"" + std::string(table.lookup) + "(" + RValue_StringText(&cell) + ")\"";
    }
    // Reached only with a value that is none of the enumerators.
    return "";
  }
};

// Each getter is tried on five rows under three forms of the id, which makes 106 * 5 * 3 = 1590
// comparisons.
TEST_F(BattleContentGetters, EveryGetterReadsItsColumnAndKindUnderEveryFormOfTheId) {
  int getters = 0;
  for (const Table& table : Tables()) {
    for (const auto& getter : table.getters) {
      ++getters;
      SCOPED_TRACE(getter.name);
      // Takes in the first row, the last one and a two-digit number.
      for (int row : {0, 1, 3, 4, 12}) {
        // Worked out afresh and not read from the table, so the expectation does not depend on the
        // stored rows.
        const QJRValue cell = Marker(table, row, getter.column);
        const std::string expected = Expected(table, getter.kind, cell);
        std::string lower = IdOf(table, row);
        // The cast matters because tolower is undefined for negative char values.
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // For the enemies' row 12 these are IN012, in012 and the number 12.
        for (const QJRValue& id :
             {QJRValue(IdOf(table, row).c_str()), QJRValue(lower.c_str()), QJRValue(row)}) {
          SCOPED_TRACE(Show(id));
          EXPECT_EQ(Show(Call(getter.name, {id})), expected);
        }
      }
    }
  }
  // Catches a getter dropped from the list, which the loop alone would pass over in silence.
  EXPECT_EQ(getters, 106);
}

TEST_F(BattleContentGetters, BattleSetsKeepBothPeriodsAndThePlanningGettersTheDayOnly) {
  const QJRValue set = Call("conteudo_personagens_jogaveis_get_spr_noite_parado", {"PE001"});
  // An assertion that stops the test, since the next line reads both entries.
  ASSERT_EQ(game_code::Length(set), 2);
  EXPECT_NE(Show(set[0]), Show(set[1]));
  for (const char* planning : {"conteudo_personagens_jogaveis_get_spr_dia_planejamento_avatar",
                               "conteudo_personagens_jogaveis_get_spr_dia_planejamento_identifica_slot",
                               "conteudo_personagens_jogaveis_get_spr_noite_planejamento_avatar",
                               "conteudo_personagens_jogaveis_get_spr_noite_planejamento_identifica_slot"}) {
    SCOPED_TRACE(planning);
    const QJRValue entry = Call(planning, {1.0});
    // A pair of sizes, the day sprite's: the night one is never chosen.
    ASSERT_EQ(game_code::Length(entry), 2);
    EXPECT_EQ(std::string(Show(entry)).find("noite"), std::string::npos);
  }
  // The day slot shows column 44 and the night slot column 46.
  SetCell("conteudo_personagens_jogaveis", 1, 44, "marca_quarenta_e_quatro");
  SetCell("conteudo_personagens_jogaveis", 1, 46, "marca_quarenta_e_seis");
  // These names carry no period, only a size, and still make up the day entry: 501 and 502 from
  // column 44, 601 and 602 from column 46. Getters that swapped columns would swap the numbers.
  game_world::SetAssets({{"marca_quarenta_e_quatro_1k", 501},
                         {"marca_quarenta_e_quatro_2k", 502},
                         {"marca_quarenta_e_seis_1k", 601},
                         {"marca_quarenta_e_seis_2k", 602}});
  EXPECT_EQ(Show(Call("conteudo_personagens_jogaveis_get_spr_dia_planejamento_identifica_slot", {"PE001"})),
            "[501, 502]");
  EXPECT_EQ(Show(Call("conteudo_personagens_jogaveis_get_spr_noite_planejamento_identifica_slot", {"PE001"})),
            "[601, 602]");
}

TEST_F(BattleContentGetters, DurationsAreMicroseconds) {
  const struct {
    double seconds;
    double micro;
  } cases[] = {{10, 10000000}, {2.5, 2500000}, {0, 0}, {0.000001, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Column 6 is the duration; row 2 is simply overwritten for each case.
    SetCell("conteudo_efeitos_temp", 2, 6, QJRValue(c.seconds));
    const QJRValue micro = Call("conteudo_efeitos_temp_get_efeito_duracao", {"ET002"});
    // Compares with a small tolerance, as 0.000001 has no exact binary form and its product may be
    // off in the last digit.
    EXPECT_DOUBLE_EQ(micro.asReal(), c.micro);
  }
}

TEST_F(BattleContentGetters, FunctionCellsOutsideTheLookupsKeysGiveUndefinedWithoutAnError) {
  // Replaces the markers entered by SetUp, so only these four names are known from here on.
  KnownFunctionNames() = {"LIGAR_ATRIBUTO", "IGNORE", "INIMIGO_MELEE", "PIAO"};
  // The misses differ from a known name by letter case, a trailing space or a longer ending. They
  // show that the cell reaches the lookup neither trimmed nor changed in case.
  const struct {
    const char* table;
    int column;
    const char* cell;
    const char* getter;
    const char* answer;  // nullptr: undefined
  } cases[] = {
      {"conteudo_efeitos_temp", 13, "LIGAR_ATRIBUTO", "conteudo_efeitos_temp_get_funcao_inicial",
       "efeito_temp_get_funcao(LIGAR_ATRIBUTO)"},
      {"conteudo_efeitos_temp", 14, "ignore", "conteudo_efeitos_temp_get_funcao_update", nullptr},
      {"conteudo_efeitos_temp", 15, "", "conteudo_efeitos_temp_get_funcao_final", nullptr},
      {"conteudo_inimigos", 18, "INIMIGO_MELEE", "conteudo_inimigos_get_funcao_comportamento",
       "inimigo_get_funcao_comportamento(INIMIGO_MELEE)"},
      {"conteudo_inimigos", 18, "INIMIGO_MELEE ", "conteudo_inimigos_get_funcao_comportamento", nullptr},
      {"conteudo_coletaveis", 7, "PIAO", "conteudo_coletaveis_get_funcao_coleta",
       "coletaveis_get_funcao(PIAO)"},
      {"conteudo_coletaveis", 7, "PIAO_DE_OURO", "conteudo_coletaveis_get_funcao_coleta", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.getter) + " \"" + c.cell + "\"");
    SetCell(c.table, 4, c.column, c.cell);
    // The getter runs once to show that it raises nothing, then again for its answer.
    EXPECT_EQ(ErrorOf(c.getter, {4.0}), "");
    const QJRValue answer = Call(c.getter, {4.0});
    if (c.answer == nullptr) {
      EXPECT_EQ(answer.Kind(), VALUE_UNDEFINED) << Show(answer);
    } else {
      EXPECT_EQ(Show(answer), std::string("\"") + c.answer + "\"");
    }
  }
}

TEST_F(BattleContentGetters, EnemySpritesAreLookedUpUnderTheirBareNameOnly) {
  SetCell("conteudo_inimigos", 12, 19, "spr_so_variantes");
  SetCell("conteudo_inimigos", 12, 20, "spr_inteiro");
  // The first name exists only with size suffixes, so the bare lookup gives -1. The second exists
  // bare and gives 12, which is its asset index and not the row number.
  game_world::SetAssets({{"spr_so_variantes_1k", 10}, {"spr_so_variantes_2k", 11}, {"spr_inteiro", 12}});
  EXPECT_EQ(Show(Call("conteudo_inimigos_get_spr_parado_dia", {"IN012"})), "-1");
  EXPECT_EQ(Show(Call("conteudo_inimigos_get_spr_andando_dia", {"in012"})), "12");
}

TEST_F(BattleContentGetters, StoredValuesComeBackAsTheyAre) {
  // Numbers stay numbers (the type of a collectible is 0, not its name), a
  // bad effect answers -1, and the lists are the table's own arrays.
  SetCell("conteudo_coletaveis", 4, 2, 0.0);
  SetCell("conteudo_efeitos_temp", 3, 5, -1.0);
  QJRValue turns = Array({});
  for (int t = 0; t < 30; ++t) QJArraySet(turns, t, QJRValue(t + 1.0));
  SetCell("conteudo_inimigos", 12, 27, turns);
  SetCell("conteudo_inimigos", 12, 3, 2.0);
  const QJRValue type = Call("conteudo_coletaveis_get_tipo", {"CO004"});
  // The kind is checked besides the value, so a zero turned into text or undefined would fail.
  EXPECT_EQ(type.Kind(), VALUE_REAL);
  EXPECT_EQ(type.asReal(), 0);
  EXPECT_EQ(Call("conteudo_efeitos_temp_get_efeito_tipo", {"ET003"}).asReal(), -1);
  EXPECT_EQ(Call("conteudo_inimigos_get_tipo", {12}).asReal(), 2);
  EXPECT_EQ(Show(Call("conteudo_inimigos_get_id", {12})), "\"IN012\"");
  const QJRValue frequencies = Call("conteudo_inimigos_get_array_frequencia_por_turno", {"IN012"});
  // Equal pointers mean the same array, so a caller that writes into the list changes the table
  // itself.
  EXPECT_EQ(frequencies.pRefArray, turns.pRefArray);
  const QJRValue healer = Array({Array({"Dia"}), Array({"Noite"})});
  SetCell("conteudo_personagens_jogaveis", 0, 28, healer);
  EXPECT_EQ(Call("conteudo_personagens_jogaveis_get_dados_benzedeira", {"PE000"}).pRefArray,
            healer.pRefArray);
  // Day and night get different values, so reading column 27 for column 14 would be noticed.
  SetCell("conteudo_personagens_jogaveis", 1, 14, 1.25);
  SetCell("conteudo_personagens_jogaveis", 1, 27, 0.75);
  EXPECT_EQ(Call("conteudo_personagens_jogaveis_get_atributo_dia_ganho_pontos_de_bencao", {1}).asReal(),
            1.25);
  EXPECT_EQ(Call("conteudo_personagens_jogaveis_get_atributo_noite_ganho_pontos_de_bencao", {1}).asReal(),
            0.75);
}

TEST_F(BattleContentGetters, APropRowPastTheTableRaisesTheIndexError) {
  // Three rows of four cells each. Row 2 is the last valid one, and the maximum of 3 in the errors
  // counts rows, not cells.
  SetTable("conteudo_comp_quebraveis",
           Array({Array({"CQ000", "a", "m", "Comum"}), Array({"CQ001", "b", "m", "Raro"}),
                  Array({"CQ002", "c", "m", "Épico"})}));
  EXPECT_EQ(Show(Call("conteudo_comp_quebraveis_get_raridade", {2})), "\"Épico\"");
  EXPECT_EQ(ErrorOf("conteudo_comp_quebraveis_get_raridade", {3}),
            "index out of bounds request 3 maximum size is 3");
  // Reads column 7, which these short rows lack, yet the error names row 3: the row is checked
  // before the cell.
  EXPECT_EQ(ErrorOf("conteudo_comp_quebraveis_get_sprite_aberto", {3}),
            "index out of bounds request 3 maximum size is 3");
}

// The healer's value of a level, on a row whose levels hold the values given.
std::string ValueAt(std::initializer_list<double> values, int level, double fallback = 99) {
  // Four leading cells come before the levels, so level n sits in cell n + 3 and five values make
  // a row of nine cells.
  QJRValue row = Array({1.0, true, "TITULO", "DESCRICAO"});
  int cell = 4;
  for (double value : values) {
    // Each level is a pair with the value second. The first number is 0 for level 1 and 10 for the
    // others.
    QJArraySet(row, cell, Array({cell == 4 ? 0.0 : 10.0, value}));
    ++cell;
  }
  try {
    return Show(game_code::BenzedeiraValorNoNivel(row, level, QJRValue(fallback)));
  } catch (const QJKZLException& error) {
    // The error is turned into text so that failing and working cases can share one table of
    // expectations.
    const char* message = RValue_StringText(error.value().pObj->FindValue("message"));
    return std::string("error: ") + (message != nullptr ? message : "");
  }
}

// The search goes down from the level asked: with 1, -314, -314 level 3 passes two markers and
// ends at 1. If no lower level has a value, or the level is 0 or less, the fallback 99 comes back.
// Level 6 asks for cell 9 of nine and raises the index error. For the largest int the error names
// that same number, as three more would not fit in an int.
TEST(BenzedeiraValor, ALevelWithoutItsOwnValueTakesTheNearestLowerOne) {
  const struct {
    std::initializer_list<double> values;
    int level;
    std::string expected;
  } cases[] = {
      {{1, 2, 3, 4, 5}, 3, "3"},
      {{1, 0.5, -314, 4, 5}, 3, "0.5"},
      {{1, -314, -314, 4, 5}, 3, "1"},
      {{-314, 2, 3, 4, 5}, 1, "99"},
      {{-314, -314, -314, -314, -314}, 5, "99"},
      {{1, 2, 3, 4, -314}, 5, "4"},
      {{1, 2, 3, 4, -314}, 4, "4"},
      {{1, 2, 3, -314, -314}, 5, "3"},
      // Only -314 itself is the marker: -3.14 and 0 are values.
      {{1, -3.14, -314, 4, 5}, 3, "-3.14"},
      {{1, 0, -314, 4, 5}, 3, "0"},
      {{1, 2, 3, 4, 5}, 0, "99"},
      {{1, 2, 3, 4, 5}, -7, "99"},
      {{1, 2, 3, 4, 5}, 6, "error: index out of bounds request 9 maximum size is 9"},
      {{1, 2, 3, 4, 5}, 2147483647, "error: index out of bounds request 2147483647 maximum size is 9"},
  };
  // This is a plain test without the fixture class, so it has to start the world itself before
  // making any arrays.
  game_world::Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(ValueAt(c.values, c.level), c.expected);
  }
}

}  // namespace
