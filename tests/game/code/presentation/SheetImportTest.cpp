// The sheet import's text rules: the spreadsheet's CSV export into rows,
// the rows into the table of "strings.array", and the export address.
// The reply handler itself runs on the built game (tests/tools/gamebuild).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/code/presentation/LocalisationRules.h"

namespace {

using Rows = game_text::CsvRows;

// Line breaks end a row only outside quotes, and the one at the very end opens no further row:
// "a\n" is one row, while the blank line in "a\n\nb\n" counts as a row of its own. In ab"c,d"e,f
// the quote opens after ab, so the first comma is text and the cells are "abc,de" and "f".
TEST(SheetImport, TheCsvExportSplitsIntoRowsAndCells) {
  const struct {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      {"a quoted comma, line break and doubled quote", "a,\"x, y\nz \"\"q\"\"\"\n", {{"a", "x, y\nz \"q\""}}},
      {"CR dropped outside quotes, kept inside", "a,b\r\n\"c\r\n\",d\r\n", {{"a", "b"}, {"c\r\n", "d"}}},
      {"a last line without a line break", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a final line break adds no row", "a\n", {{"a"}}},
      {"a blank line is a row of one empty cell", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"a quote mid-cell starts quoting, unkept", "ab\"c,d\"e,f\n", {{"abc,de", "f"}}},
      {"a trailing comma ends with an empty cell", "a,\n", {{"a", ""}}},
      {"an unterminated quote takes the rest", "a,\"b\nc", {{"a", "b\nc"}}},
      {"multi-byte characters pass whole", "ação,\"coração\"\n", {{"ação", "coração"}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(game_code::ParseSheetCsv(c.text), c.rows);
  }
}

// Columns are found by their trimmed titles in the first row and written in the fixed order, with
// an empty cell where the sheet has none. A row is dropped when its id is blank or when it ends
// before the id column, as {"x"} does with ID in second place.
TEST(SheetImport, TheTableHasFiveTrimmedColumnsInFixedOrder) {
  const std::vector<std::string> header = {"ID", "EN", "PT", "PT-BA", "ES", "CH"};
  const struct {
    const char* name;
    Rows sheet;
    Rows rows;  // after the header
  } cases[] = {
      {"columns in any order, extras ignored",
       {{"NOTA", "CH", "ES", "ID", "PT", "EN", "PT-BA"}, {"n", "c", "e", "T1", "p", "en", "b"}},
       {{"T1", "en", "p", "b", "e", "c"}}},
      {"titles and cells trimmed", {{" ID ", "\tEN "}, {"  T1 ", " hi  "}}, {{"T1", "hi", "", "", "", ""}}},
      {"a lower-case code does not match",
       {{"ID", "en", "PT"}, {"T1", "x", "y"}},
       {{"T1", "", "y", "", "", ""}}},
      {"blank and missing ids dropped",
       {{"EN", "ID"}, {"x"}, {"y", "  "}, {"z", "T2"}},
       {{"T2", "z", "", "", "", ""}}},
      {"a later column of the same title wins",
       {{"ID", "PT", "PT", "ID"}, {"a", "1", "2", "T3"}},
       {{"T3", "", "2", "", "", ""}}},
      {"a short row leaves the rest empty", {{"ID", "EN", "PT"}, {"T1", "x"}}, {{"T1", "x", "", "", "", ""}}},
      {"only a header", {{"ID"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rows table;
    ASSERT_TRUE(game_code::BuildStringsTable(c.sheet, table));
    // The fixed header is written even for languages the sheet lacks, so a sheet with only a
    // header still succeeds and gives this one row.
    Rows expected = {header};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(table, expected);
  }
  // Without a title that reads exactly "ID" in the first row there is no table: a lower-case "id"
  // does not count, nor does an "ID" in the second row.
  for (const Rows& sheet : {Rows{}, Rows{{"EN", "PT"}, {"a", "b"}}, Rows{{"id", "EN"}}, Rows{{}, {"ID"}}}) {
    Rows table = {{"kept"}};
    EXPECT_FALSE(game_code::BuildStringsTable(sheet, table));
    // On failure the output keeps what it held before the call.
    EXPECT_EQ(table, Rows{{"kept"}});
  }
}

TEST(SheetImport, TheAddressIsHttpsWithItsIdsEncoded) {
  const struct {
    const char* host;
    const char* document;
    const char* sheet;
    const char* address;
  } cases[] = {
      {"https://sheets.example", "1AbC-d_e", "0",
       "https://sheets.example/spreadsheets/d/1AbC-d_e/export?format=csv&gid=0"},
      {"https://127.0.0.1:8443/", "doc", "12",
       "https://127.0.0.1:8443/spreadsheets/d/doc/export?format=csv&gid=12"},
      {"https://h", "../x?y=1", "2&gid=3",
       "https://h/spreadsheets/d/..%2Fx%3Fy%3D1/export?format=csv&gid=2%26gid%3D3"},
      {"http://sheets.example", "doc", "0", ""},
      {"", "doc", "0", ""},
      {"https://", "doc", "0", ""},
      {"https:///", "doc", "0", ""},
      {"ftp://h", "doc", "0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(game_code::SheetExportAddress(c.host, c.document, c.sheet), c.address);
  }
}

}  // namespace
