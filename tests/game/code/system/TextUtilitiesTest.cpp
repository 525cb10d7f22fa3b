// The text utilities of scr_utilitarios through their global names: reading
// a text file whole, CSV text as rows of cells and JSON laid out for reading.
#include <gtest/gtest.h>

#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Call;
using game_world::Show;

// Calls three text functions by their global names and compares what they return, as printed by
// Show, with exact expected text. CSV and JSON are checked through tables of named cases, and file
// reading through text files registered with the test world. The recorded calls are also state:
// TakeCalls hands over those made since it was last asked, so its place between the reads matters.
// The last test expects an error message instead of a value.
class TextUtilities : public game_world::GameCodeTest {};

TEST_F(TextUtilities, CsvTextBecomesRowsOfCells) {
  struct Case {
    const char* what;
    const char* text;
    const char* rows;
  };
  // A quote switches quoting on or off even inside a cell: in ab"c,d"e,f the first comma is quoted
  // and the second splits, giving abc,de and f. Quoting left open runs to the end of the text.
  const Case cases[] = {
      {"empty", "", "[]"},
      {"two rows", "a,b\nx,y", "[[\"a\", \"b\"], [\"x\", \"y\"]]"},
      {"final LF adds no row", "a,b\nx,y\n", "[[\"a\", \"b\"], [\"x\", \"y\"]]"},
      {"one row and LF", "a,b\n", "[[\"a\", \"b\"]]"},
      {"trailing comma", "a,", "[[\"a\", \"\"]]"},
      {"empty line", "a\n\nb", "[[\"a\"], [\"\"], [\"b\"]]"},
      {"CR LF keeps the CR", "a,b\r\nc\r\n", "[[\"a\", \"b\r\"], [\"c\r\"]]"},
      {"quoted comma and LF", "\"a,b\nc\",d", "[[\"a,b\nc\", \"d\"]]"},
      {"doubled quote", "\"say \"\"hi\"\"\"", "[[\"say \"hi\"\"]]"},
      {"quote mid-cell", "ab\"c,d\"e,f", "[[\"abc,de\", \"f\"]]"},
      {"unterminated quote", "a,\"b,c\nd", "[[\"a\", \"b,c\nd\"]]"},
      {"blanks kept", " a , b ", "[[\" a \", \" b \"]]"},
      {"accented cells", "ação,café\nnão", "[[\"ação\", \"café\"], [\"não\"]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Show puts quotes around a string without escaping those inside it, which is why the doubled
    // quote row expects bare inner quotes.
    EXPECT_EQ(Show(Call("csv_para_array", {c.text})), c.rows);
  }
}

TEST_F(TextUtilities, ATextFileIsReadWholeWithALineFeedAfterEveryLine) {
  game_world::SetTextFile("dados.txt", {"a", "b"});
  game_world::SetTextFile("vazio.txt", {});
  EXPECT_EQ(Show(Call("file_text_read_string_all", {"dados.txt"})), "\"a\nb\n\"");
  EXPECT_EQ(game_world::TakeCalls(), std::vector<std::string>{"file_text_close(1)"});
  EXPECT_EQ(Show(Call("file_text_read_string_all", {"vazio.txt"})), "\"\"");
  EXPECT_EQ(Show(Call("file_text_read_string_all", {"falta.txt"})), "\"\"");
  // Two reads came before this, but a single close is expected: the empty file was opened and
  // closed, the missing one never needed closing.
  EXPECT_EQ(game_world::TakeCalls(),
            std::vector<std::string>{"file_text_close(1)"});  // none for the missing file
}

TEST_F(TextUtilities, JsonIsLaidOutOneValueALine) {
  struct Case {
    const char* what;
    QJRValue json;
    QJRValue indent;
    QJRValue prefix;
    const char* laidOut;
  };
  // An undefined indent means four blanks and an undefined prefix means none. With the prefix "|",
  // a line feed already in the input stays, so the 2 after it starts a line without prefix or
  // indent. In the unbalanced row the depth does not go below zero, so no indent appears.
  const Case cases[] = {
      {"defaults", "{\"a\":[1,2]}", QJRValue(), QJRValue(),
       "{\n    \"a\": [\n        1,\n        2\n    ]\n}"},
      {"prefix", "{\"a\":[1,2]}", QJRValue(4.0), QJRValue("|||"),
       "|||{\n|||    \"a\": [\n|||        1,\n|||        2\n|||    ]\n|||}"},
      {"indent 2", "[[1]]", QJRValue(2.0), QJRValue(), "[\n  [\n    1\n  ]\n]"},
      {"blanks and tabs in strings stay", "{\"a b\":\"c\td\"}", QJRValue(), QJRValue(),
       "{\n    \"a b\": \"c\td\"\n}"},
      {"escaped quote stays inside", "{\"a\":\"x\\\" y,z\"}", QJRValue(), QJRValue(),
       "{\n    \"a\": \"x\\\" y,z\"\n}"},
      {"escaped backslash ends the string", "[\"a\\\\\", \"b c\"]", QJRValue(), QJRValue(),
       "[\n    \"a\\\\\",\n    \"b c\"\n]"},
      {"LF dropped without prefix", "[1,\n2]", QJRValue(), QJRValue(), "[\n    1,\n    2\n]"},
      {"LF kept with a prefix", "[1,\n2]", QJRValue(4.0), QJRValue("|"), "|[\n|    1,\n|    \n2\n|]"},
      {"unbalanced", "]]1", QJRValue(), QJRValue(), "\n]\n]1"},
      {"not a string", QJRValue(12.0), QJRValue(), QJRValue(), "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QJRValue laidOut = Call("json_format", {c.json, c.indent, c.prefix});
    // The added quotes also check the type: the number 12 must come back as the string "12".
    EXPECT_EQ(Show(laidOut), std::string("\"") + c.laidOut + "\"");
  }
}

TEST_F(TextUtilities, JsonTooDeepForItsIndentRaisesInsteadOfExhaustingMemory) {
  // An indent of 1e10 would need ten billion blanks for the first nested line. Comparing rfind
  // from position 0 with 0 tests how the message begins and leaves the rest of it free.
  EXPECT_EQ(game_world::ErrorOf("json_format", {"[[1]]", 1e10}).rfind("string too long", 0), 0u);
}

}  // namespace
