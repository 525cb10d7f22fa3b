// "string" and its placeholders, "string_ext", "string_format", splitting,
// joining, concatenating and calling a function per character.
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/QJMemory.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "tests/Files/Function/Math/StringTestSupport.h"

namespace {

using V = QJRValue;

// Feeds the string built-ins tables of arguments and compares what comes back: single values
// through ExpectCases, split results through Elements as lists of pieces, and failures through
// ErrorOf as message texts. Arguments are QJRValues, so a table can mix strings, numbers, bools
// and arrays made by ArrayOf. The string_foreach test works the other way round: it registers
// callbacks as built-ins, passes them by registry index, and reads what they logged in the shared
// list g_calls, which has to be cleared between runs.
TEST_F(StringBuiltins, StringOfValuesAndPlaceholders) {
  // Placeholders are filled only when the first argument is a string with values after it. Doubled
  // braces give one brace, so "{{0}}" becomes "{0}". An index without a value, or written with a
  // leading zero, sign or letter, is left as it stands.
  ExpectCases({
      {"string", {V(5.0)}, V("5")},
      {"string", {V(2.5)}, V("2.50")},
      {"string", {}, V("")},
      {"string", {V("{1} and {0}"), V(1.0), V(2.0)}, V("2 and 1")},
      {"string", {V("{0}")}, V("{0}")},
      {"string", {V("{2}"), V("x")}, V("{2}")},
      {"string", {V("{{0}}"), V("x")}, V("{0}")},
      {"string", {V("}}{0}{"), V("x")}, V("}x{")},
      {"string", {V("{00}{0x}{-0}"), V("x")}, V("{00}{0x}{-0}")},
      {"string", {V("é{0}é"), V(1.5)}, V("é1.50é")},
      {"string", {V(5.0), V("ignored")}, V("5")},
      {"string_ext", {V("{0}-{1}"), ArrayOf({V("a"), V(3.0)})}, V("a-3")},
      {"string_ext", {V("{0}-{1}"), ArrayOf({})}, V("{0}-{1}")},
  });
  // The caller owns the returned text and has to release it with QJFree.
  char* text = QJKZL_string(V(2.5));
  EXPECT_STREQ(text, "2.50");
  QJFree(text);
}

TEST_F(StringBuiltins, PlaceholdersFromOneThousandOnKeepTheirClosingBrace) {
  std::vector<V> arguments = {V("{999}|{1000}|{10000}|{1001}")};
  // Each value equals its placeholder index, 0 to 1000. So {1000} takes the last value and is
  // replaced braces and all, while {1001} is one past the end and stays.
  for (int i = 0; i < 1001; ++i) arguments.emplace_back(static_cast<double>(i));
  EXPECT_EQ(Text(CallBuiltin("string", arguments)), "999|1000|{10000}|{1001}");
}

TEST_F(StringBuiltins, StringExtErrors) {
  EXPECT_EQ(ErrorOf([] {
              CallBuiltin("string_ext", {V(1.0), ArrayOf({})});
            }),
            "string_ext :: argument 0 is not a string");
  EXPECT_EQ(ErrorOf([] {
              CallBuiltin("string_ext", {V("{0}"), V("x")});
            }),
            "string_ext :: argument 1 is not an array");
  // A missing array gives the same message as an argument of the wrong kind.
  EXPECT_EQ(ErrorOf([] { CallBuiltin("string_ext", {V("{0}")}); }),
            "string_ext :: argument 1 is not an array");
}

TEST_F(StringBuiltins, FixedWidthNumbers) {
  // The width pads only the part before the point, sign included: -1.5 with width 3 and two
  // decimals is " -1" plus ".50", six characters. It is a minimum, so 1234.5 is not cut at width
  // 2. A negative width or decimal count acts as 0, and 2.5 then rounds to the even 2.
  ExpectCases({
      {"string_format", {V(3.14159), V(0.0), V(2.0)}, V("3.14")},
      {"string_format", {V(5.0), V(3.0), V(0.0)}, V("  5")},
      {"string_format", {V(-1.5), V(3.0), V(2.0)}, V(" -1.50")},
      {"string_format", {V(1234.5), V(2.0), V(1.0)}, V("1234.5")},
      {"string_format", {V(2.5), V(-4.0), V(-1.0)}, V("2")},
      {"string_format", {V(0.125), V(1.0), V(2.0)}, V("0.12")},  // exact binary value, ties to even
      {"string_format", {V("as is"), V(9.0), V(9.0)}, V("as is")},
  });
  // Long results are not cut at 255 characters.
  EXPECT_EQ(Text(CallBuiltin("string_format", {V(1.0), V(300.0), V(0.0)})).size(), 300u);
  const std::string huge = Text(CallBuiltin("string_format", {V(1e300), V(0.0), V(2.0)}));
  // 1e300 has 301 digits before the point; the point and two decimals make 304.
  EXPECT_EQ(huge.size(), 304u);
  EXPECT_EQ(huge.substr(0, 2), "10");
  EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
  // More decimals than the short form has room for.
  const std::string precise = Text(CallBuiltin("string_format", {V(0.5), V(4.0), V(400.0)}));
  // Four characters before the point, then the 5 and 399 zeros for 400 decimals.
  EXPECT_EQ(precise, "   0.5" + std::string(399, '0'));
}

using Pieces = std::vector<std::string>;

TEST_F(StringBuiltins, SplitAtOneOrSeveralDelimiters) {
  // The arguments are text, delimiter, whether to drop empty pieces, and the maximum number of
  // splits. A dropped piece still uses up a split: ",,a" with a limit of 1 spends it on the empty
  // piece in front and leaves ",a". An empty delimiter never splits.
  struct {
    std::vector<V> arguments;
    Pieces pieces;
  } cases[] = {
      {{V("a,,b"), V(",")}, {"a", "", "b"}},
      {{V("a,,b"), V(","), V(true)}, {"a", "b"}},
      {{V("a,b,c"), V(","), V(false), V(1.0)}, {"a", "b,c"}},
      {{V(",a,"), V(","), V(true)}, {"a"}},
      {{V(""), V(",")}, {""}},
      {{V(""), V(","), V(true)}, {}},
      {{V("a,b"), V("")}, {"a,b"}},
      {{V(12.0), V("")}, {"#12"}},  // the first argument as given
      {{V(12.0), V(","), V(false), V(0.0)}, {"#12"}},
      {{V(",,a"), V(","), V(true), V(1.0)}, {",a"}},
      {{V("aéb"), V("é")}, {"a", "b"}},
      {{V("a--b--"), V("--")}, {"a", "b", ""}},
      // A place holding only the delimiter's first byte is no match.
      {{V("a-b--c-"), V("--")}, {"a-b", "c-"}},
      {{V("aéèb"), V("è")}, {"aé", "b"}},
      {{V("a,b")}, {}},  // too few arguments: the empty array
  };
  for (auto& c : cases) {
    SCOPED_TRACE(TextForm(c.arguments.empty() ? V() : c.arguments[0]));
    EXPECT_EQ(Elements(CallBuiltin("string_split", c.arguments)), c.pieces);
  }
  // Any delimiter in the array ends a piece, empty ones are ignored, and a negative limit allows
  // no split at all.
  struct {
    std::vector<V> arguments;
    Pieces pieces;
  } extCases[] = {
      {{V("a;b,c"), ArrayOf({V(","), V(";")})}, {"a", "b", "c"}},
      {{V("a;b"), ArrayOf({V(""), V("")})}, {"a;b"}},
      {{V("a;b"), ArrayOf({})}, {"a;b"}},
      {{V("a;b,c"), ArrayOf({V(","), V(";")}), V(false), V(1.0)}, {"a", "b,c"}},
      {{V(";;a"), ArrayOf({V(";")}), V(true)}, {"a"}},
      {{V("a;b"), ArrayOf({V(";")}), V(false), V(-1.0)}, {"a;b"}},
      {{V("a")}, {}},
  };
  for (auto& c : extCases) {
    SCOPED_TRACE(TextForm(c.arguments[0]));
    EXPECT_EQ(Elements(CallBuiltin("string_split_ext", c.arguments)), c.pieces);
  }
  EXPECT_EQ(ErrorOf([] {
              CallBuiltin("string_split_ext", {V("a"), V(",")});
            }),
            "string_split_ext :: argument 1 is not an array");
  // With errors suppressed, the call that has just raised an error returns an empty array instead.
  g_fSuppressErrors = true;
  EXPECT_EQ(Elements(CallBuiltin("string_split_ext", {V("a"), V(",")})), Pieces{});
}

TEST_F(StringBuiltins, JoinAndConcatenateRanges) {
  const V abc = ArrayOf({V("a"), V("b"), V("c")});
  // After the array come an offset and a count. A negative offset counts from the end, and one out
  // of range moves to the nearest element: 10 starts at "c", -10 at "a". A negative count walks
  // backwards, so 2 and -2 give "c,b". The walk stops at either end of the array, so -10 with -10
  // yields only "a".
  ExpectCases({
      {"string_join", {V("-"), V(1.0), V(2.0), V(3.0)}, V("1-2-3")},
      {"string_join", {V("-")}, V("")},
      {"string_join", {}, V("")},
      {"string_join_ext", {V(","), abc}, V("a,b,c")},
      {"string_join_ext", {V(","), abc, V(1.0)}, V("b,c")},
      {"string_join_ext", {V(","), abc, V(-1.0)}, V("c")},
      {"string_join_ext", {V(","), abc, V(2.0), V(-2.0)}, V("c,b")},
      {"string_join_ext", {V(","), abc, V(10.0)}, V("c")},
      {"string_join_ext", {V(","), abc, V(0.0), V(0.0)}, V("")},
      {"string_join_ext", {V(","), abc, V(-10.0), V(-10.0)}, V("a")},
      {"string_join_ext", {V(","), ArrayOf({})}, V("")},
      {"string_join_ext", {V(",")}, V("")},
      {"string_concat", {V("a"), V(1.0), V(2.5)}, V("a12.50")},
      {"string_concat_ext", {abc, V(1.0), V(5.0)}, V("bc")},
      {"string_concat_ext", {abc}, V("abc")},
      {"string_concat_ext", {}, V("")},
  });
  EXPECT_EQ(ErrorOf([] {
              CallBuiltin("string_join_ext", {V(","), V("x")});
            }),
            "string_join_ext :: argument 1 is not an array");
  // Unlike string_join, which returns an empty string when called without arguments, string_concat
  // raises an error.
  EXPECT_EQ(ErrorOf([] { CallBuiltin("string_concat", {}); }),
            "string_concat :: needs at least 1 argument to operate on");
  EXPECT_EQ(ErrorOf([] { CallBuiltin("string_concat_ext", {V("x")}); }),
            "string_concat_ext :: argument 0 is not an array");
}

// Callbacks are plain functions and cannot capture, so they log here: the character and its
// position, counted from 1.
std::vector<std::pair<std::string, double>> g_calls;

void RecordCall(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  ASSERT_EQ(argumentCount, 2);
  g_calls.emplace_back(QJGetString(arguments, 0), arguments[1].val);
  // A result other than undefined, to show that string_foreach does not pass on what its callback
  // returns.
  RValue_SetReal(&result, 7);
}

void RaiseOnSecondCall(RValue&, CInstance*, CInstance*, int, RValue*) {
  g_calls.emplace_back("raise", 0);
  // The entry is added before the error is raised, so the failing call is counted too. The list
  // has to be empty when the walk begins.
  if (g_calls.size() == 2) QJError("stop here");
}

TEST_F(StringBuiltins, ForEachCallsPerCharacterForwardsAndBackwards) {
  EnsureBuiltinsRegistered([] { Function_Add("test_record_call", RecordCall, -1, true); },
                           "test_record_call");
  EnsureBuiltinsRegistered([] { Function_Add("test_raise_second", RaiseOnSecondCall, -1, true); },
                           "test_raise_second");
  // The callback is passed as a number, its index in the registry.
  const V record(static_cast<double>(Function_FindBuiltin("test_record_call")));
  using Calls = std::vector<std::pair<std::string, double>>;
  // Positions count characters, not bytes: "é" takes two bytes but one position, so the "l" after
  // it is 3. Offset and count follow the same rules as in string_join_ext, and a walk backwards
  // still reports positions from the front.
  struct {
    std::vector<V> arguments;
    Calls calls;
  } cases[] = {
      {{V("héllo"), record}, {{"h", 1}, {"é", 2}, {"l", 3}, {"l", 4}, {"o", 5}}},
      {{V("héllo"), record, V(-1.0), V(-2.0)}, {{"o", 5}, {"l", 4}}},
      {{V("héllo"), record, V(2.0), V(0.0)}, {}},
      {{V("héllo"), record, V(4.0)}, {{"l", 4}, {"o", 5}}},
      {{V("héllo"), record, V(9.0), V(-9.0)}, {{"o", 5}, {"l", 4}, {"l", 3}, {"é", 2}, {"h", 1}}},
      {{V(""), record}, {}},
      {{V("ab")}, {}},
      // As many calls as string_length counts characters.
      {{V("\xC0\x80\x80"), record}, {{"\xC0\x80", 1}}},
      {{V("a\x80\x80"
          "b"),
        record},
       {{"a", 1}, {"\x80\x80", 2}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(TextForm(c.arguments.size() > 2 ? c.arguments[2] : V()));
    g_calls.clear();
    EXPECT_EQ(CallBuiltin("string_foreach", c.arguments).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(g_calls, c.calls);
  }
  // An error in the callback ends the walk there.
  g_calls.clear();
  const V raise(static_cast<double>(Function_FindBuiltin("test_raise_second")));
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("string_foreach", {V("abc"), raise}); }), "stop here");
  // "abc" has three characters, so two entries show that the third was never visited.
  EXPECT_EQ(g_calls.size(), 2u);
}

}  // namespace
