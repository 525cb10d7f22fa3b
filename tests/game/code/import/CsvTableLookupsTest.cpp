// The sheet look-ups of scr_funcoes_array_csv over one small sheet whose
// header row is row 1, called through their global names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Array;
using game_world::Call;
using game_world::Show;
using Calls = std::vector<std::string>;

// Each test passes a sheet to one global function and checks two things: the value it returns, as
// text from Show, and the log lines it left, from TakeCalls. TakeCalls has to empty the record as
// it reads it, since the loops below expect exactly one line per pass.
class CsvTableLookups : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::RecordBuiltins({"show_debug_message"});
  }

  // Row 0 is above the header; "DANO" stands twice, "NOME\nLONGO" holds a line break.
  static QJRValue Sheet() {
    // Built anew for every call, so no call can see a change made by an earlier one. The two
    // "DANO" columns hold different values (10 against 99), which shows which of them was read.
    return Array({Array({"titulo", "x", "x", "x", "x"}),
                  Array({"ID", "DANO", "DANO", "NOME\nLONGO", "IMPORTAR"}),
                  Array({"1", "10", "99", "Ação", "SIM"}), Array({"2", "20", "98", "Çã [x]", "NÃO"}),
                  Array({"3", "30", "97", "BOA | Cura", "SIM"})});
  }

  // The text goes in unescaped, so a line break in a title is expected raw in the recorded call.
  static std::string Log(const std::string& text) { return "show_debug_message(\"" + text + "\")"; }
};

TEST_F(CsvTableLookups, GetValueMatchesTitlesWholeAndTakesTheLeftmost) {
  struct Case {
    const char* title;
    double row;
    const char* shown;
  };
  // The row counts from the top of the sheet, not from the header: row 2 is the first data row,
  // and row 0 gives "titulo" from above the header.
  for (const Case& c : {Case{"DANO", 2, "\"10\""}, Case{"NOME\nLONGO", 3, "\"Çã [x]\""},
                        Case{"ID", 4, "\"3\""}, Case{"ID", 0, "\"titulo\""}}) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(Show(Call("array_csv_get_value", {Sheet(), c.title, 1.0, c.row})), c.shown);
  }
  EXPECT_EQ(game_world::TakeCalls(), Calls{});
  // Each title differs from a real one in one respect: a trailing blank, the case, a blank for the
  // line break, or a carriage return before it.
  for (const char* title : {"DANO ", "dano", "NOME LONGO", "NOME\r\nLONGO"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(Show(Call("array_csv_get_value", {Sheet(), title, 1.0, 2.0})), "undefined");
    EXPECT_EQ(game_world::TakeCalls(),
              Calls{Log(std::string("Coluna '") + title + "' não encontrada no cabecalho.")});
  }
}

TEST_F(CsvTableLookups, GetValueLogsOnlyTheColumnWhenBothAreWrongAndTheRowPastTheEnd) {
  // Row 9 is past the end too, but the missing column ends the call before the row is reported.
  EXPECT_EQ(Show(Call("array_csv_get_value", {Sheet(), "FALTA", 1.0, 9.0})), "undefined");
  EXPECT_EQ(game_world::TakeCalls(), Calls{Log("Coluna 'FALTA' não encontrada no cabecalho.")});
  // The sheet has rows 0 to 4, so 5 is the first row past the end.
  EXPECT_EQ(Show(Call("array_csv_get_value", {Sheet(), "ID", 1.0, 5.0})), "undefined");
  EXPECT_EQ(game_world::TakeCalls(), Calls{Log("Linha '5' está fora do intervalo da planilha.")});
}

TEST_F(CsvTableLookups, BadIndicesTheFunctionsDoNotCheckRaiseTheIndexError) {
  // "B" is column 1, and row 1 has only cell 0, so reading that column runs off the row.
  const QJRValue ragged = Array({Array({"A", "B"}), Array({"1"})});
  EXPECT_NE(game_world::ErrorOf("array_csv_get_value", {Sheet(), "ID", 7.0, 2.0}), "");
  // The row check covers only the upper end; -1 gets past it and fails at the indexing itself.
  EXPECT_NE(game_world::ErrorOf("array_csv_get_value", {Sheet(), "ID", 1.0, -1.0}), "");
  EXPECT_NE(game_world::ErrorOf("array_csv_get_column_values", {ragged, "B"}), "");
  EXPECT_NE(game_world::ErrorOf("array_csv_filter_by_column", {ragged, "B", 0.0, "x"}), "");
}

TEST_F(CsvTableLookups, FilterKeepsTheHeaderFirstAndTheEqualRowsInOrder) {
  EXPECT_EQ(Show(Call("array_csv_filter_by_column", {Sheet(), "IMPORTAR", 1.0, "SIM"})),
            "[[\"ID\", \"DANO\", \"DANO\", \"NOME\nLONGO\", \"IMPORTAR\"], "
            "[\"1\", \"10\", \"99\", \"Ação\", \"SIM\"], [\"3\", \"30\", \"97\", \"BOA | Cura\", \"SIM\"]]");
  EXPECT_EQ(Show(Call("array_csv_filter_by_column", {Sheet(), "NOME\nLONGO", 1.0, "BOA | Cura"})),
            "[[\"ID\", \"DANO\", \"DANO\", \"NOME\nLONGO\", \"IMPORTAR\"], "
            "[\"3\", \"30\", \"97\", \"BOA | Cura\", \"SIM\"]]");
  // No row equals "sim", yet the header still comes back. Only an unknown title gives the empty
  // array, so the two outcomes can be told apart.
  EXPECT_EQ(Show(Call("array_csv_filter_by_column", {Sheet(), "IMPORTAR", 1.0, "sim"})),
            "[[\"ID\", \"DANO\", \"DANO\", \"NOME\nLONGO\", \"IMPORTAR\"]]");
  EXPECT_EQ(game_world::TakeCalls(), Calls{});
  EXPECT_EQ(Show(Call("array_csv_filter_by_column", {Sheet(), "IMPORTAR ", 1.0, "SIM"})), "[]");
  // This message spells "cabeçalho" with its cedilla, while the other two look-ups log
  // "cabecalho"; the texts are compared exactly.
  EXPECT_EQ(game_world::TakeCalls(), Calls{Log("Coluna 'IMPORTAR ' não encontrada no cabeçalho.")});
}

TEST_F(CsvTableLookups, ColumnValuesReadTheRowsAfterTheHeader) {
  EXPECT_EQ(Show(Call("array_csv_get_column_values", {Sheet(), "DANO", 1.0})), "[\"10\", \"20\", \"30\"]");
  // Two arguments: row 0 is the header.
  EXPECT_EQ(Show(Call("array_csv_get_column_values", {Sheet(), "titulo"})), "[\"ID\", \"1\", \"2\", \"3\"]");
  EXPECT_EQ(game_world::TakeCalls(), Calls{});
  // "DANO" stands in row 1, so with row 0 as the header it is not found.
  EXPECT_EQ(Show(Call("array_csv_get_column_values", {Sheet(), "DANO", 0.0})), "[]");
  EXPECT_EQ(game_world::TakeCalls(), Calls{Log("Coluna 'DANO' não encontrada no cabecalho.")});
}

TEST_F(CsvTableLookups, CountsRowsAndCells) {
  // The count takes in the row above the header and the header itself.
  EXPECT_EQ(Call("array_csv_get_row_count", {Sheet()}).asReal(), 5);
  EXPECT_EQ(Call("array_csv_get_row_count", {"texto"}).asReal(), 0);
  const QJRValue ragged = Array({Array({"A", "B", "C"}), Array({"1"})});
  // The column count belongs to the row asked for, not to the widest row: 3 for row 0 and 1 for
  // row 1.
  EXPECT_EQ(Call("array_csv_get_column_count", {ragged, 0.0}).asReal(), 3);
  EXPECT_EQ(Call("array_csv_get_column_count", {ragged, 1.0}).asReal(), 1);
  EXPECT_EQ(game_world::TakeCalls(), Calls{});
  EXPECT_EQ(Call("array_csv_get_column_count", {ragged, 2.0}).asReal(), 0);
  EXPECT_EQ(game_world::TakeCalls(), Calls{Log("Linha '2' está fora do intervalo da planilha.")});
}

}  // namespace
