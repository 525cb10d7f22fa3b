// array_csv_importar_coluna_para_json: sheet columns copied by title into the
// content rows and converted there, through the global name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Array;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;

class ColumnImport : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::RecordBuiltins({"show_debug_message"});
  }

  static QJRValue Sheet() {
    return Array({Array({"ID", "VALOR", "1", "2"}), Array({"a", "10", "1", "2"}),
                  Array({"b", "", "3", "4,5"}), Array({"c", "2,5", "5", "6"})});
  }
  static QJRValue OneEmptyRow() { return Array({Array({})}); }
  static QJRValue Import(const QJRValue& sheet, const char* title, const QJRValue& rows, double column,
                         double code) {
    return Call("array_csv_importar_coluna_para_json", {sheet, title, rows, column, code});
  }
};

TEST_F(ColumnImport, ColumnsFillTheRowsInSheetOrderAndAreConverted) {
  QJRValue rows = Import(Sheet(), "ID", OneEmptyRow(), 0, 2);
  EXPECT_EQ(Show(rows), "[[\"a\"], [\"b\"], [\"c\"]]");
  rows = Import(Sheet(), "VALOR", rows, 1, 1);
  EXPECT_EQ(Show(rows), "[[\"a\", 10], [\"b\", 0], [\"c\", 2.5]]");
  EXPECT_EQ(Show(Import(Sheet(), "ID", Array({Array({1.0}), Array({2.0}), Array({3.0})}), 3, 2)),
            "[[1, 0, 0, \"a\"], [2, 0, 0, \"b\"], [3, 0, 0, \"c\"]]");
}

TEST_F(ColumnImport, GatheredColumnsAppendOneNumberPerCall) {
  QJRValue rows = Import(Sheet(), "ID", OneEmptyRow(), 0, 2);
  rows = Import(Sheet(), "1", rows, 1, 13);
  rows = Import(Sheet(), "2", rows, 1, 13);
  EXPECT_EQ(Show(rows), "[[\"a\", [1, 2]], [\"b\", [3, 4.5]], [\"c\", [5, 6]]]");

  // Thirty columns "1".."30" into column 27; 1/3 keeps its full precision.
  std::vector<QJRValue> header{QJRValue("ID")}, cells{QJRValue("x")};
  for (int n = 1; n <= 30; ++n) {
    header.push_back(QJRValue(std::to_string(n).c_str()));
    cells.push_back(QJRValue(n == 1 ? "0,333333333333" : std::to_string(n).c_str()));
  }
  QJRValue headerRow = Array({}), cellRow = Array({});
  for (size_t i = 0; i < header.size(); ++i) {
    QJArraySet(headerRow, int(i), header[i]);
    QJArraySet(cellRow, int(i), cells[i]);
  }
  const QJRValue sheet = Array({headerRow, cellRow});
  QJRValue enemies = Import(sheet, "ID", OneEmptyRow(), 0, 2);
  for (int n = 1; n <= 30; ++n) enemies = Import(sheet, std::to_string(n).c_str(), enemies, 27, 13);
  const QJRValue firstEnemy(enemies[0]);
  const QJRValue gathered(firstEnemy[27]);
  ASSERT_EQ(gathered.Kind(), VALUE_ARRAY);
  ASSERT_EQ(gathered.pRefArray->m_length, 30);
  EXPECT_DOUBLE_EQ(QJRValue(gathered[0]).asReal(), 0.333333333333);
  for (int n = 2; n <= 30; ++n) EXPECT_EQ(QJRValue(gathered[n - 1]).asReal(), n);
}

TEST_F(ColumnImport, MissingRowsOrColumnsRaiseTheIndexError) {
  EXPECT_NE(
      ErrorOf("array_csv_importar_coluna_para_json", {Array({Array({"ID"})}), "ID", OneEmptyRow(), 0.0, 2.0}),
      "");
  EXPECT_NE(ErrorOf("array_csv_importar_coluna_para_json", {Sheet(), "ID ", OneEmptyRow(), 0.0, 2.0}), "");
  EXPECT_NE(ErrorOf("array_csv_importar_coluna_para_json", {Sheet(), "1", OneEmptyRow(), 1.0, 13.0}), "");
}

TEST_F(ColumnImport, LogsTheRowsAndTheTitleOnOneLine) {
  game_world::TakeCalls();
  Import(Array({Array({"A\nB"}), Array({"x\ny"})}), "A\nB", OneEmptyRow(), 0, 2);
  EXPECT_EQ(
      game_world::TakeCalls(),
      std::vector<std::string>{
          "show_debug_message(\"array sendo contruído >>>>>>>> [ [ \"x y\" ] ] | Dado que foi aficionado: "
          "\"A B\"\")"});
}

}  // namespace
