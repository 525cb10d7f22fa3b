// Deleting, inserting, repeating, case, classes, replacing, '#' to line
// breaks and trimming, through the registry.
#include <clocale>

#include "Files/Function/Math/StringBuiltins.h"
#include "tests/Files/Function/Math/StringTestSupport.h"

namespace {

using V = QJRValue;

TEST_F(StringBuiltins, DeleteInsertAndRepeat) {
  ExpectCases({
      {"string_delete", {V("abcde"), V(2.0), V(2.0)}, V("ade")},
      {"string_delete", {V("abcde"), V(0.0), V(1.0)}, V("bcde")},
      {"string_delete", {V("abcde"), V(-1.0), V(1.0)}, V("abcd")},
      {"string_delete", {V("abcde"), V(10.0), V(1.0)}, V("abcd")},
      {"string_delete", {V("abcde"), V(3.0), V(-2.0)}, V("ade")},
      {"string_delete", {V("abcde"), V(1.0), V(-5.0)}, V("bcde")},
      {"string_delete", {V("abcde"), V(1.0), V(0.0)}, V("abcde")},
      {"string_delete", {V("abcde"), V(2.0), V(99.0)}, V("a")},
      {"string_delete", {V("héllo"), V(2.0), V(1.0)}, V("hllo")},
      {"string_delete", {V(""), V(1.0), V(1.0)}, V("")},
      {"string_delete", {V("abc"), V(-2147483648.0), V(-2147483648.0)}, V("bc")},
      // Stray continuation bytes count as string_length counts them (not at
      // all); the characters are stepped by their lead bytes.
      {"string_delete", {V("ab\x80\x80"), V(3.0), V(1.0)}, V("a\x80\x80")},
      {"string_delete", {V("\xC0\x80\x80z"), V(2.0), V(1.0)}, V("\xC0\x80")},
      {"string_delete", {V("a\xE0"), V(2.0), V(1.0)}, V("a")},
      {"string_insert", {V("X"), V("abc"), V(0.0)}, V("Xabc")},
      {"string_insert", {V("X"), V("abc"), V(4.0)}, V("abcX")},
      {"string_insert", {V("X"), V("abc"), V(99.0)}, V("abcX")},
      {"string_insert", {V("X"), V("abc"), V(2.0)}, V("aXbc")},
      {"string_insert", {V("X"), V("éé"), V(2.0)}, V("éXé")},
      {"string_repeat", {V("ab"), V(3.0)}, V("ababab")},
      {"string_repeat", {V("ab"), V(0.0)}, V("")},
      {"string_repeat", {V("ab"), V(-1.0)}, V("")},
  });
}

TEST_F(StringBuiltins, CaseAndClassesAreTheSameUnderEveryLocale) {
  const char* locales[] = {"C", "C.UTF-8", "pt_BR.UTF-8"};
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, locale);  // an uninstalled locale leaves the current one
    ExpectCases({
        {"string_lower", {V("ÀB")}, V("àb")},
        {"string_upper", {V("àb")}, V("ÀB")},
        {"string_lower", {V("\xE2\x84\xAA")}, V("k")},  // KELVIN SIGN: three bytes become one
        {"string_upper", {V("straße")}, V("STRAßE")},
        {"string_lower", {V("\xC1\x81")}, V("a")},  // overlong 'A' comes out in its decoded form
        {"string_upper", {V("ı")}, V("I")},
        {"string_lower", {V("ABC xyz 123")}, V("abc xyz 123")},
        {"string_letters", {V("a1-b2")}, V("ab")},
        {"string_digits", {V("a1-b2")}, V("12")},
        {"string_lettersdigits", {V("a1-b2")}, V("a1b2")},
        // The lead byte decides: E2 (â) is a letter, so "€" is kept; D7 (×)
        // is not, so the letter "א" (D7 90) goes.
        {"string_letters", {V("1€אé")}, V("€é")},
        {"string_digits", {V("1²٣2")}, V("12")},
        {"string_lettersdigits", {V("x²1")}, V("x²1")},  // ² is C2 B2, and C2 (Â) is a letter
    });
    std::setlocale(LC_ALL, saved.c_str());
  }
}

TEST_F(StringBuiltins, ReplaceAndHashToNewline) {
  ExpectCases({
      {"string_replace", {V("a-b-c"), V("-"), V("+")}, V("a+b-c")},
      {"string_replace_all", {V("a-b-c"), V("-"), V("+")}, V("a+b+c")},
      {"string_replace_all", {V("aaa"), V("aa"), V("b")}, V("ba")},
      {"string_replace_all", {V("abc"), V(""), V("x")}, V("abc")},
      {"string_replace_all", {V(""), V("a"), V("x")}, V("")},
      {"string_replace_all", {V("a"), V("ab"), V("x")}, V("a")},
      {"string_replace_all", {V("éaé"), V("é"), V("e")}, V("eae")},
      {"string_replace_all", {V("xyz"), V("z"), V("")}, V("xy")},
      {"string_hash_to_newline", {V("a#b")}, V("a\r\nb")},
      {"string_hash_to_newline", {V("a\\#b")}, V("a#b")},
      {"string_hash_to_newline", {V("a\\\\#b")}, V("a\\#b")},
      {"string_hash_to_newline", {V("##")}, V("\r\n\r\n")},
      {"string_hash_to_newline", {V("\\##")}, V("#\r\n")},
  });
}

TEST_F(StringBuiltins, ReplaceGrowsPastItsFirstBlock) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    text += "ab";
    expected += "xyzb";
  }
  EXPECT_EQ(Text(CallBuiltin("string_replace_all", {V(text.c_str()), V("a"), V("xyz")})), expected);
}

TEST_F(StringBuiltins, TrimWhiteSpaceAndArraysOfStrings) {
  const V framed(
      "\t \xC2\xA0\xE2\x80\x8B"
      "a b\xE2\x80\x8B\t \xC2\xA0");
  ExpectCases({
      {"string_trim", {framed}, V("a b")},
      {"string_trim_start", {framed}, V("a b\xE2\x80\x8B\t \xC2\xA0")},
      {"string_trim_end",
       {framed},
       V("\t \xC2\xA0\xE2\x80\x8B"
         "a b")},
      {"string_trim", {V(" \t\n ")}, V("")},
      {"string_trim_start", {V("xxyxz"), ArrayOf({V("x"), V("y")})}, V("z")},
      {"string_trim_end", {V("abcc"), ArrayOf({V("c")})}, V("ab")},
      {"string_trim", {V("xaxx"), ArrayOf({V("x")})}, V("a")},
      {"string_trim", {V("abc"), ArrayOf({})}, V("abc")},
      // An empty trim string is skipped rather than matched forever.
      {"string_trim", {V("xax"), ArrayOf({V(""), V("x")})}, V("a")},
  });
}

TEST_F(StringBuiltins, TrimErrorsNameTheFunctionWithTheirOwnSpacing) {
  struct {
    const char* name;
    std::vector<V> arguments;
    const char* message;
  } cases[] = {
      {"string_trim_start",
       {V("a"), V("b"), V("c")},
       "string_trim_start:: function expects either 1 or 2 arguments"},
      {"string_trim_end", {}, "string_trim_end :: function expects either 1 or 2 arguments"},
      {"string_trim", {V("a"), V("b"), V("c")}, "string_trim :: function expects either 1 or 2 arguments"},
      {"string_trim_start",
       {V("a"), ArrayOf({V(1.0)})},
       "string_trim_start :: argument1 should be an array of strings"},
      {"string_trim_end",
       {V("a"), ArrayOf({V("x"), V(true)})},
       "string_trim_end :: argument1 should be an array of strings"},
      {"string_trim", {V("a"), ArrayOf({V(1.0)})}, "string_trim :: argument1 should be an array of strings"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(c.name, c.arguments); }), c.message);
    g_fSuppressErrors = true;
    EXPECT_EQ(CallBuiltin(c.name, c.arguments).Kind(), VALUE_UNDEFINED);
    g_fSuppressErrors = false;
  }
}

}  // namespace
