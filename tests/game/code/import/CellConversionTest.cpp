// The cell conversions of scr_planilha_conteudo_conexao: the two scalar
// converters and the pass over one column of a table by type code.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Array;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;

class CellConversion : public game_world::GameCodeTest {
 protected:
  // A table of one row [id, cell], column 1 converted by code; the row shown.
  static std::string Converted(double code, const QJRValue& cell) {
    const QJRValue table = Array({Array({7.0, cell})});
    const QJRValue back = Call("conteudo_tratamento_dados", {1.0, table, code});
    EXPECT_EQ(Show(back), Show(table));
    return Show(QJRValue(table[0])[1]);
  }
};

TEST_F(CellConversion, AnEmptyCellByCode) {
  struct Case {
    double code;
    const char* shown;
  };
  for (const Case& c : {Case{0, "0"}, Case{1, "0"}, Case{2, "\"\""}, Case{4, "[]"}, Case{5, "[\"\"]"},
                        Case{6, "[]"}, Case{7, "undefined"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Converted(c.code, QJRValue("")), c.shown);
  }
  EXPECT_EQ(QJRValue(QJRValue(Call("conteudo_tratamento_dados", {1.0, Array({Array({7.0, ""})}), 0.0})[0])[1])
                .Kind(),
            VALUE_BOOL);
  EXPECT_EQ(Converted(13, Array({"", ""})), "[0, 0]");
  EXPECT_EQ(ErrorOf("conteudo_tratamento_dados", {1.0, Array({Array({7.0, ""})}), 3.0}),
            "Asset '' solicidado, mas não encontrado no projeto.");
  const std::string rules =
      "##########################\n##########################\n##########################\n";
  for (double code : {8.0, 9.0, 10.0, 11.0, 12.0}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ErrorOf("conteudo_tratamento_dados", {1.0, Array({Array({7.0, ""})}), code}).rfind(rules, 0),
              0u);
  }
}

TEST_F(CellConversion, BoolIsTrueOnlyForTheYesTextsWhole) {
  for (const char* yes : {"sim", "Sim", "s", "y", "true", "Verdade", "1", "SIM.", "yes"}) {
    SCOPED_TRACE(yes);
    const QJRValue value = Call("csv_data_to_bool", {yes});
    EXPECT_EQ(value.Kind(), VALUE_BOOL);
    EXPECT_TRUE(value.asBool());
  }
  for (const char* no : {"NÃO", "0", "NO", " SIM", "SIM ", ""}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(Call("csv_data_to_bool", {no}).asBool());
  }
}

TEST_F(CellConversion, RealReadsCommasAndPercentages) {
  struct Case {
    const char* text;
    QJRValue fallback;
    double expected;
  };
  const Case cases[] = {{"12,5", QJRValue(), 12.5},   {"12,5%", QJRValue(), 0.125}, {"50%", QJRValue(), 0.5},
                        {"", QJRValue(-314.0), -314}, {"", QJRValue(), 0},          {"1,000", QJRValue(), 1},
                        {"7", QJRValue(-314.0), 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(Call("csv_data_to_real", {c.text, c.fallback}).asReal(), c.expected);
  }
  EXPECT_DOUBLE_EQ(Call("csv_data_to_real", {"3,5"}).asReal(), 3.5);
  EXPECT_NE(ErrorOf("csv_data_to_real", {"abc"}), "");
}

TEST_F(CellConversion, ListCellsSplitAtBothSeparatorsAndKeepEachItemOnce) {
  struct Case {
    double code;
    const char* cell;
    const char* shown;
  };
  const Case cases[] = {
      {4, "1,2,2,3", "[1, 2, 3]"},
      {4, "5", "[5]"},
      {4, "1;2", "[1, 2]"},
      {4, "1,2;3", "[1, 2, 3]"},
      {4, ";1,,2;", "[1, 2]"},
      {5, "x, y,,z", "[\"x\", \"y\", \"\", \"z\"]"},
      {5, "Ação; [b]", "[\"Ação; [b]\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(Converted(c.code, QJRValue(c.cell)), c.shown);
  }
}

TEST_F(CellConversion, SpriteCellsKeepTheirNamesOnceTheSpriteExists) {
  game_world::SetAssets({{"spr_x_noite_2k", 4}, {"spr_a", 1}, {"spr_b", 2}});
  EXPECT_EQ(Converted(3, QJRValue("spr_x")), "\"spr_x\"");
  EXPECT_EQ(Converted(6, QJRValue("spr_a,spr_b;spr_a")), "[\"spr_a\", \"spr_b\"]");
  EXPECT_EQ(ErrorOf("conteudo_tratamento_dados", {1.0, Array({Array({7.0, "spr_a; spr_b"})}), 6.0}),
            "Asset ' spr_b' solicidado, mas não encontrado no projeto.");
}

TEST_F(CellConversion, GatheredNumbersConvertOnlyTheTextsLeft) {
  EXPECT_EQ(Converted(13, Array({0.123456, "2,5", "10%"})), "[0.123456, 2.5, 0.1]");
}

TEST_F(CellConversion, EnumerationCodesWriteTheMembersNumber) {
  EXPECT_EQ(Converted(7, QJRValue("Sorte (GERAL/VEXO/RUZU)")), "15");
  EXPECT_EQ(Converted(8, QJRValue("ESPECIAL")), "8");
  EXPECT_EQ(Converted(9, QJRValue("RUIM")), "-1");
  EXPECT_EQ(Converted(11, QJRValue("CHEFE")), "2");
}

TEST_F(CellConversion, AnUnknownCodeChangesNothingButStillReadsEveryCell) {
  const QJRValue table = Array({Array({1.0, "a"}), Array({2.0, "b"})});
  EXPECT_EQ(Show(Call("conteudo_tratamento_dados", {1.0, table, 14.0})), "[[1, \"a\"], [2, \"b\"]]");
  for (double code : {2.0, 14.0}) {
    SCOPED_TRACE(code);
    EXPECT_NE(ErrorOf("conteudo_tratamento_dados", {1.0, Array({Array({1.0, "a"}), Array({2.0})}), code}),
              "");
  }
}

}  // namespace
