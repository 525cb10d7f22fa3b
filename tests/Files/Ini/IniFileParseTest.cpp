/*
 * Feeds ini text to IniFile in memory and checks what it understood. The grammar table compares
 * the text written back, which shows sections, keys, values and their order at once; a separate
 * test covers lookups, defaults and number reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Ini/IniFile.h"

namespace {

// The parsed ini in its written form: sections and keys in read order.
std::string Parsed(const std::string& text) {
  // Writing normalises the text, so expected strings differ from the input in form: lines end in
  // CR LF and values are quoted. For example "x = 2 ; note" comes back as x="2".
  IniFile ini;
  ini.SetText(text);
  return ini.WriteIniFile(true);
}

// The description is printed when a row fails, so it should name the rule the row is about.
struct ParseCase {
  const char* what;
  std::string in;
  std::string out;
};

class IniParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, ReadsTheGrammar) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(Parsed(c.in), c.out) << c.what;
}

// The rows fix the behaviour for malformed input as well. An LF after '=' loses the key, so
// "x=\ny=2" keeps only y, yet a lone CR is skipped and the same text with CR gives x the value
// "y=2". An unfinished section or key ends parsing but keeps what was read before it. A value
// holding double quotes is written back in single quotes.
const ParseCase kParseCases[] = {
    {"byte-order mark skipped", "\xEF\xBB\xBF[a]\r\nk=v\r\n", "[a]\r\nk=\"v\"\r\n"},
    {"keys above the first section ignored, value trimmed before comment", "k=1\n[a]\nx = 2 ; note",
     "[a]\r\nx=\"2\"\r\n"},
    {"line after an LF-ended comment read whole", "[a]\n; c\nx=1", "[a]\r\nx=\"1\"\r\n"},
    {"CR LF and CR-ended comments", "[a]\r\n# c\r\nx=1\r; d\ry=2", "[a]\r\nx=\"1\"\r\ny=\"2\"\r\n"},
    {"value on the next line drops the key", "[a]\nx=\ny=2", "[a]\r\ny=\"2\"\r\n"},
    {"comment after '=' drops the key", "[a]\nx= ;c\ny=2", "[a]\r\ny=\"2\"\r\n"},
    {"'=' at the very end gives the empty value", "[a]\nx=", "[a]\r\nx=\"\"\r\n"},
    {"blanks after '=' up to the end give the empty value", "[a]\nx=  ", "[a]\r\nx=\"\"\r\n"},
    {"double-quoted value keeps ';', rest of line ignored", "[a]\nx=\"a;b\" tail\ny=1",
     "[a]\r\nx=\"a;b\"\r\ny=\"1\"\r\n"},
    {"unclosed single quote stops at the line end", "[a]\nx='q\ny=1", "[a]\r\nx=\"q\"\r\ny=\"1\"\r\n"},
    {"single-quoted value", "[a]\nx='say \"hi\"'", "[a]\r\nx='say \"hi\"'\r\n"},
    {"a line without '=' joins the next into one key name", "[a]\nfoo\nbar=1", "[a]\r\nfoo\nbar=\"1\"\r\n"},
    {"trailing blanks, '#' and ';' cut from the name", "[a]\nkey #;\t=v", "[a]\r\nkey=\"v\"\r\n"},
    {"empty key name", "[a]\n=x", "[a]\r\n=\"x\"\r\n"},
    {"repeated section keeps the first and drops the keys after it", "[a]\nx=1\n[a]\ny=2\n[b]\nz=3",
     "[a]\r\nx=\"1\"\r\n[b]\r\nz=\"3\"\r\n"},
    {"first duplicate key wins", "[a]\nx=1\nx=2", "[a]\r\nx=\"1\"\r\n"},
    {"blanks belong to a section name", "[ a ]\nx=1", "[ a ]\r\nx=\"1\"\r\n"},
    {"section names are case-sensitive", "[A]\n[a]\n", "[A]\r\n[a]\r\n"},
    {"text after ']' read as keys", "[a] x=1", "[a]\r\nx=\"1\"\r\n"},
    {"']' searched across lines", "[a\nb]\nx=1", "[a\nb]\r\nx=\"1\"\r\n"},
    {"'[' with no ']' ends parsing", "[a]\nx=1\n[b\ny=2", "[a]\r\nx=\"1\"\r\n"},
    {"no '=' after a key name ends parsing", "[a]\nx=1\ndangling", "[a]\r\nx=\"1\"\r\n"},
    {"no '[' at all gives no sections", "x=1\ny=2\n", ""},
    {"'#' inside a value ends it", "[a]\nx=ab#c\n", "[a]\r\nx=\"ab\"\r\n"},
    {"vertical tab is not a blank", "[a]\n\vx=1", "[a]\r\n\vx=\"1\"\r\n"},
    {"CR alone after '=' is not a line break for the gap", "[a]\nx=\ry=2", "[a]\r\nx=\"y=2\"\r\n"},
    {"empty text", "", ""},
    {"short text that is not a byte-order mark", "\xEF\xBB", ""},
};

// Rows become separate tests numbered by position, so inserting one in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Table, IniParse, ::testing::ValuesIn(kParseCases));

TEST(IniFile, LookupsAndNumberReads) {
  IniFile ini;
  ini.SetText(std::string("[Mac]\nVolume= 1.5\nName=abc\n"));
  // The number is read from the front of the text: "1.5" gives 1 as an integer.
  EXPECT_EQ(ini.ReadInt("Mac", "Volume", 9), 1);
  EXPECT_FLOAT_EQ(ini.ReadFloat("Mac", "Volume", 0.f), 1.5f);
  // A key that exists but holds no number gives 0; the default 9 is only for a key that isn't
  // found, as the next check shows.
  EXPECT_EQ(ini.ReadInt("Mac", "Name", 9), 0);
  EXPECT_EQ(ini.ReadInt("Mac", "volume", 9), 9);  // names are case-sensitive
  EXPECT_STREQ(ini.ReadString("Other", "Name", "dflt"), "dflt");
  EXPECT_EQ(ini.GetKey("Other", "Name"), nullptr);
  ASSERT_NE(ini.GetSection("Mac"), nullptr);
  // Neither loading text nor a failed lookup counts as a change.
  EXPECT_FALSE(ini.IsDirty());
}

}  // namespace
