// The array and string helpers of scr_utilitarios, clamp2 and
// string_lettersdigits_universal, called through their global names.
#include <gtest/gtest.h>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Array;
using game_world::Call;
using game_world::Show;

class ArrayStringUtilities : public game_world::GameCodeTest {};

// With low above high the answer is 0, not one of the bounds: 5 in 10..0 gives 0, while -3 and 12
// in 0..10 stop at 0 and 10.
TEST_F(ArrayStringUtilities, Clamp2AnswersZeroForAnEmptyRange) {
  struct Case {
    double value, low, high, expected;
  };
  for (const Case& c : {Case{5, 10, 0, 0}, Case{5, 0, 10, 5}, Case{-3, 0, 10, 0}, Case{12, 0, 10, 10}}) {
    SCOPED_TRACE(::testing::Message() << c.value << " in " << c.low << ".." << c.high);
    EXPECT_EQ(Call("clamp2", {c.value, c.low, c.high}).asReal(), c.expected);
  }
}

// 2.5 and 3.5 together tell the rule apart from rounding halves up, which would make the first one
// 3.
TEST_F(ArrayStringUtilities, StringIntRoundsHalvesToEven) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{2.5, "2"}, Case{3.5, "4"}, Case{-1.2, "-1"}, Case{7, "7"}}) {
    SCOPED_TRACE(c.value);
    // Show puts quotes around a string, so this also checks that the answer is a text and not a
    // number.
    EXPECT_EQ(Show(Call("string_int", {c.value})), std::string("\"") + c.text + "\"");
  }
}

// The answer is the index in the outer array. Entries that cannot match still count: in "too
// short" [1] has no element 1 and is passed over, so the match is at 1. No match and no array both
// give -1.
TEST_F(ArrayStringUtilities, SubArraySearchFindsTheFirstMatchAndSkipsShortOnes) {
  struct Case {
    const char* what;
    QJRValue array;
    double expected;
  };
  const Case cases[] = {
      {"second", Array({Array({1.0, "x"}), Array({2.0, "y"})}), 1},
      {"first of two", Array({Array({1.0, "y"}), Array({2.0, "y"})}), 0},
      {"too short", Array({Array({1.0}), Array({2.0, "y"})}), 1},
      {"not arrays", Array({1.0, "y", Array({3.0, "y"})}), 2},
      {"none", Array({Array({1.0, "x"})}), -1},
      {"not an array", QJRValue(4.0), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Call("array_encontrar_indice_por_valor_do_subarray", {c.array, 1.0, "y"}).asReal(), c.expected);
  }
}

// Arrays are compared by content: [1, 2] removes both separately made [1, 2] entries and leaves
// [1], yet the array [1] does not match the number 1.
TEST_F(ArrayStringUtilities, ArrayRemoveCompactsTheCallersArrayInPlace) {
  struct Case {
    const char* what;
    QJRValue array;
    QJRValue value;
    const char* left;
  };
  const Case cases[] = {
      {"number", Array({1.0, 2.0, 1.0, 3.0}), QJRValue(1.0), "[2, 3]"},
      {"string", Array({"a", "b", "a"}), QJRValue("a"), "[\"b\"]"},
      {"array value", Array({Array({1.0, 2.0}), 1.0, Array({1.0, 2.0}), Array({1.0})}), Array({1.0, 2.0}),
       "[1, [1]]"},
      {"array among numbers", Array({1.0, 2.0}), Array({1.0}), "[1, 2]"},
      {"nothing equal", Array({4.0}), QJRValue(5.0), "[4]"},
      {"everything", Array({5.0, 5.0}), QJRValue(5.0), "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QJRValue result = Call("array_remove", {c.array, c.value});
    EXPECT_TRUE(result.isUndefined());
    // The call gives back undefined, so the outcome can only be read from the array that was
    // passed in, which must itself have shrunk.
    EXPECT_EQ(Show(c.array), c.left);
  }
  // A value that is no array is accepted without an error, even when it equals the value to
  // remove.
  EXPECT_TRUE(Call("array_remove", {QJRValue(3.0), QJRValue(3.0)}).isUndefined());
}

TEST_F(ArrayStringUtilities, ArrayRemoveSubstringKeepsTextsWithoutIt) {
  EXPECT_EQ(Show(Call("array_remove_substring", {Array({"carta_a", "arma_b"}), "carta"})), "[\"arma_b\"]");
  // The empty text counts every character, so only empty texts stay.
  EXPECT_EQ(Show(Call("array_remove_substring", {Array({"", "a", ""}), ""})), "[\"\", \"\"]");
  // Unlike array_remove, this one answers with a new array, and an input that is no array gives an
  // empty one.
  EXPECT_EQ(Show(Call("array_remove_substring", {QJRValue(1.0), "a"})), "[]");
}

TEST_F(ArrayStringUtilities, AssetNamesTryTheSpriteSuffixesInOrder) {
  // spr_y exists both plain and with _1k, so the answer 3 instead of 4 shows that the plain name
  // is tried first.
  game_world::SetAssets({{"spr_x_dia_2k", 7}, {"spr_y", 3}, {"spr_y_1k", 4}, {"spr_z_noite_2k", 9}});
  EXPECT_EQ(Show(Call("array_strings_to_array_assets", {Array({"spr_x", "spr_y", "spr_z"})})), "[7, 3, 9]");
  // The log pins the order and the early stop: a search ends at its first hit, so spr_x takes five
  // lookups, spr_y one and spr_z all seven.
  EXPECT_EQ(
      game_world::TakeCalls(),
      (std::vector<std::string>{
          "asset_get_index(\"spr_x\")", "asset_get_index(\"spr_x_1k\")", "asset_get_index(\"spr_x_2k\")",
          "asset_get_index(\"spr_x_dia_1k\")", "asset_get_index(\"spr_x_dia_2k\")",
          "asset_get_index(\"spr_y\")",  // the plain name wins
          "asset_get_index(\"spr_z\")", "asset_get_index(\"spr_z_1k\")", "asset_get_index(\"spr_z_2k\")",
          "asset_get_index(\"spr_z_dia_1k\")", "asset_get_index(\"spr_z_dia_2k\")",
          "asset_get_index(\"spr_z_noite_1k\")", "asset_get_index(\"spr_z_noite_2k\")"}));
}

// The first name is found, so the error must name the entry that failed and not simply the first
// one. The message is compared whole, so any change to its wording in the game code has to be made
// here too.
TEST_F(ArrayStringUtilities, AnAssetFoundUnderNoNameStopsTheGameNamingIt) {
  game_world::SetAssets({{"spr_a", 1}});
  EXPECT_EQ(game_world::ErrorOf("array_strings_to_array_assets", {Array({"spr_a", "spr_falta"})}),
            "Asset 'spr_falta' solicidado, mas não encontrado no projeto.");
}

// A comma is read as the decimal point, a percentage is divided by 100 and an empty cell counts as
// 0, so each cell keeps its position in the result.
TEST_F(ArrayStringUtilities, CellTextsBecomeNumbers) {
  EXPECT_EQ(Show(Call("array_strings_to_array_real", {Array({"1,5", "50%", "", "7"})})), "[1.5, 0.5, 0, 7]");
  EXPECT_EQ(Show(Call("array_strings_to_array_real", {QJRValue("1")})), "[]");
}

// One entry in the second array removes every equal element of the first: both 2s go. A second
// argument that is no array removes nothing, while a first one that is no array gives an empty
// array.
TEST_F(ArrayStringUtilities, ArraySubtractKeepsOrderAndRepetitions) {
  EXPECT_EQ(Show(Call("array_subtract", {Array({1.0, 2.0, 2.0, 3.0}), Array({2.0})})), "[1, 3]");
  EXPECT_EQ(Show(Call("array_subtract", {Array({1.0, 1.0, "a"}), Array({})})), "[1, 1, \"a\"]");
  EXPECT_EQ(Show(Call("array_subtract", {Array({1.0, 2.0}), QJRValue(2.0)})), "[1, 2]");
  EXPECT_EQ(Show(Call("array_subtract", {QJRValue(2.0), Array({2.0})})), "[]");
}

TEST_F(ArrayStringUtilities, ArrayChooseAnswersAnElementOrUndefined) {
  EXPECT_TRUE(Call("array_choose", {Array({})}).isUndefined());
  EXPECT_TRUE(Call("array_choose", {QJRValue(3.0)}).isUndefined());
  EXPECT_EQ(Call("array_choose", {Array({5.0})}).asReal(), 5.0);
  bool seen[3] = {false, false, false};
  // Each element equals its own index, so the value drawn marks its own flag. With an even choice,
  // the chance that one of the three is missing after 200 draws is about 3 x (2/3)^200, far too
  // small to make the test flicker.
  for (int i = 0; i < 200; ++i)
    seen[static_cast<int>(Call("array_choose", {Array({0.0, 1.0, 2.0})}).asReal())] = true;
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(ArrayStringUtilities, StringRandomDrawsFromTheSetWithAGeneratorOfItsOwn) {
  // The characters take one, two and three bytes in UTF-8, so a draw that picked bytes instead of
  // characters would leave broken pieces in the text.
  const std::string set = "aé€";
  const QJRValue drawn = Call("string_random", {set.c_str(), 40.0});
  const std::string text = RValue_StringText(&drawn);
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++characters) {
    // Anything that starts neither "a" nor "é" is taken to be the three-byte "€"; the assertion
    // below then fails if it is not.
    const size_t length = text[at] == 'a' ? 1 : text.compare(at, 2, "é") == 0 ? 2 : 3;
    ASSERT_TRUE(text.compare(at, length, length == 1 ? "a" : length == 2 ? "é" : "€") == 0) << text;
    at += length;
  }
  // The length asked for is in characters; the text's size in bytes varies with the draw.
  EXPECT_EQ(characters, 40u);

  const QJRValue printable = Call("string_random", {"", 64.0});
  const std::string ascii = RValue_StringText(&printable);
  ASSERT_EQ(ascii.size(), 64u);
  for (char c : ascii) EXPECT_TRUE(c >= 32 && c <= 126) << int(c);
  // A length of zero or less gives an empty text and no error.
  EXPECT_EQ(Show(Call("string_random", {"abc", 0.0})), "\"\"");
  EXPECT_EQ(Show(Call("string_random", {"abc", -2.0})), "\"\"");

  // Two calls in a row continue one sequence, and the game's seeded
  // generator goes on as if string_random had not run.
  EXPECT_NE(Show(Call("string_random", {"", 32.0})), Show(Call("string_random", {"", 32.0})));
  static QJBuiltin s_seed("random_set_seed");
  static QJBuiltin s_random("random");
  QJRValue seed(7.0), range(1.0), before, after, ignored;
  // Both numbers are the first draw after seeding with 7. They can only be relied on to match if
  // string_random, called between the second seeding and its draw, takes nothing from the game's
  // generator.
  s_seed.Call(nullptr, nullptr, ignored, {&seed});
  s_random.Call(nullptr, nullptr, before, {&range});
  s_seed.Call(nullptr, nullptr, ignored, {&seed});
  Call("string_random", {"abc", 5.0});
  s_random.Call(nullptr, nullptr, after, {&range});
  EXPECT_EQ(before.asReal(), after.asReal());
}

// Characters are judged by code point, not by byte: "á" (225) stays whole, while "Ω" is dropped
// although it is a letter. Spaces, tabs, hyphens, underscores and other punctuation go, and what
// is kept stays in its order.
TEST_F(ArrayStringUtilities, LettersAndDigitsKeepLatin1Letters) {
  struct Case {
    const char* text;
    const char* kept;
  };
  const Case cases[] = {
      {"Olá, Mundo! 123", "OláMundo123"},
      {"×÷µÿ", "µÿ"},         // 215 and 247 go, 181 and 255 stay
      {"ÀÖØöøÿ¿", "ÀÖØöøÿ"},  // the ends of the Latin-1 ranges; 191 goes
      {"€aΩb", "ab"},         // above 255
      {"", ""},
      {" \t-_", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Show(Call("string_lettersdigits_universal", {c.text})), std::string("\"") + c.kept + "\"");
  }
}

}  // namespace
