// The iteration range rule, element access and shape of arrays, with every
// message the access and shape built-ins raise.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/ArrayAccess.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "tests/Files/Function/Math/ArrayTestSupport.h"

namespace {

using ArrayAccess = BuiltinTest;

// Pins down how array built-ins turn an offset and a count into a range, and how they read, write,
// reshape, copy and compare arrays. The range rule is first tested by itself and then through
// delete and copy, which follow it. The other tests call built-ins by name and compare the array's
// text form or the exact error message. Arrays that are inspected after a call are passed with
// Share and released by the test. The last test skips the registry and calls the entry points
// meant for compiled code.
TEST(IterationRange, OffsetLandsInsideAndANegativeCountWalksBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int length;
    double offset;
    double count;
    // The first index, how many elements to visit, and the direction, 1 or -1. An empty array
    // gives 0, 0, 1.
    int start, number, step;
  } cases[] = {
      {0, 3, 5, 0, 0, 1},     {5, 0, 5, 0, 5, 1},     {5, 1, 2, 1, 2, 1},         {3, 10, 3, 2, 1, 1},
      {5, -1, -3, 4, 3, -1},  {5, -1, -10, 4, 5, -1}, {5, 0, -1, 0, 1, -1},       {5, -7, 2, 0, 2, 1},
      {5, 1.9, 2.9, 1, 2, 1}, {5, 2, 0, 2, 0, 1},     {5, nan, 2, 0, 2, 1},       {5, 3, nan, 3, 4, -1},
      {5, -1, 1, 4, 1, 1},    {4, 2, -2, 2, 2, -1},   {3, -1e-300, -5, 2, 3, -1},  // length + offset rounds
                                                                                   // to the length: still the
                                                                                   // last index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.offset) + " " + std::to_string(c.count));
    // A negative offset counts from the end and is held at 0: length 5 with offset -7 gives -2 and
    // so starts at 0. An offset past the end starts at the last index, so length 3, offset 10,
    // count 3 leaves one element. The count is cut to what lies in its direction: from index 4 a
    // count of -10 visits 5 elements. A NaN offset acts as 0, while a NaN count walks back to the
    // start, 4 elements from index 3.
    const IterationRange range = computeIterationValues(c.length, c.offset, c.count);
    EXPECT_EQ(range.start, c.start);
    EXPECT_EQ(range.number, c.number);
    EXPECT_EQ(range.step, c.step);
  }
}

// An index past the end is pulled to the last element, so (10, 1) on three elements still removes
// the 3. A count of -2 from index 2 removes the elements 3 and 2 and leaves [1].
TEST_F(ArrayAccess, DeleteFollowsTheRangeRule) {
  struct Case {
    double index, number;
    const char* expected;
  } cases[] = {
      {-1, 1, "[1, 2]"}, {2, -2, "[1]"},    {0, 10, "[]"},
      {1, 1, "[1, 3]"},  {10, 1, "[1, 2]"}, {0, 0, "[1, 2, 3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.number));
    RValue array = ArrayOf({1, 2, 3});
    Call("array_delete", {Share(array), Number(c.index), Number(c.number)});
    EXPECT_EQ(ElementsText(array), c.expected);
    FREE_RValue(&array);
  }
}

// Each row makes one call and compares the full message, because scripts see this text. Spelling
// and letter case differ even within one function, as in "array_get_2D" for a wrong type and
// "array_get_2d" for a bad index, so the rows must not be tidied into one style.
TEST_F(ArrayAccess, EveryMessageOfAFailingCall) {
  // Builds a new array for each row, so a row that writes before it fails cannot change the input
  // of another.
  auto three = [] { return RValue(ArrayOf({1, 2, 3})); };
  auto empty = [] { return RValue(ArrayOf({})); };
  RValue noStorage = Raw(VALUE_ARRAY);  // an array value holding no array
  RValue nested = ArrayOf({5});
  // A built-in's index is accepted as a callback, so these rows fail for the array argument and
  // not for the function.
  auto callable = [] { return Number(Function_FindBuiltin("is_bool")); };
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"array_get", {Number(1), Number(0)}, "array_get :: argument 0 is not an array 0(00000000)"},
      {"array_get", {Text("x"), Number(0)}, "array_get :: argument 0 is not an array 1(00000001)"},
      {"array_get", {noStorage, Number(0)}, "array_get :: takes 2 arguments"},
      {"array_get", {three(), Number(5)}, "array_get :: Index [5] out of range [3]"},
      {"array_get", {three(), Number(-1)}, "array_get :: Index [-1] out of range [3]"},
      {"array_set", {three(), Number(-1), Number(7)}, "array_set :: variable Index [-1] out of range [3]"},
      {"array_set", {three(), Number(1)}, "array_set :: takes 3 arguments"},
      {"array_set", {Number(1), Number(1), Number(1)}, "array_set :: argument 0 is not an array"},
      {"array_set_pre", {three(), Number(1)}, "array_set_pre :: takes 3 arguments"},
      {"array_set_pre", {Number(1), Number(1), Number(1)}, "array_set_pre :: argument 0 is not an array"},
      {"array_set_pre",
       {three(), Number(-2), Number(1)},
       "array_set_pre :: variable Index [-2] out of range [3]"},
      {"array_set_post",
       {three(), Number(3), Number(1)},
       "array_set_post :: variable Index [3] out of range [3]"},
      {"array_get_2D", {three(), Number(0)}, "array_get_2D :: takes 3 arguments"},
      {"array_get_2D", {Number(0), Number(0), Number(0)}, "array_get_2D :: argument 0 is not an array"},
      {"array_get_2D",
       {three(), Number(0), Number(0)},
       "array_get_2D :: first referenced entry is not an array"},
      {"array_get_2D",
       {three(), Number(4), Number(0)},
       "array_get_2d :: variable Index [4] out of range [3]"},
      // A counted entry read for the test is released when the error is raised.
      {"array_get_2D",
       {ArrayOf({QJRValue("s")}), Number(0), Number(0)},
       "array_get_2D :: first referenced entry is not an array"},
      {"array_get_2D",
       {ArrayOf({nested}), Number(0), Number(2)},
       "array_get_2d :: variable Index [2] out of range [1]"},
      {"array_set_2D", {three(), Number(0), Number(0)}, "array_set_2d :: takes 4 arguments"},
      {"array_set_2D",
       {Number(0), Number(0), Number(0), Number(0)},
       "array_set_2d :: argument 0 is not an array"},
      {"array_set_2D",
       {three(), Number(-1), Number(0), Number(0)},
       "array_set_2d :: variable Index [-1] out of range [3]"},
      {"array_set_2D",
       {three(), Number(0), Number(-1), Number(0)},
       "array_set_2d :: variable Index [-1] out of range [0]"},
      {"array_set_2D_pre", {three(), Number(0), Number(0)}, "array_set_2d_pre :: takes 4 arguments"},
      {"array_set_2D_pre",
       {Number(0), Number(0), Number(0), Number(0)},
       "array_set_2d_pre :: argument 0 is not an array"},
      {"array_set_2D_pre",
       {three(), Number(0), Number(-3), Number(0)},
       "array_set_2d_pre :: variable Index [-3] out of range [0]"},
      {"array_set_2D_post", {three(), Number(0), Number(0)}, "array_set_2d_post :: takes 4 arguments"},
      {"array_set_2D_post",
       {Number(0), Number(0), Number(0), Number(0)},
       "array_set_2d_post :: argument 0 is not an array"},
      {"array_set_2D_post",
       {three(), Number(0), Number(0), Number(0)},
       "array_set_2d_post :: variable Index [0] out of range [0]"},
      {"array_equals", {three()}, "array_equals :: takes 2 arguments"},
      {"array_equals", {three(), Number(1)}, "array_equals :: argument 1 is not an array"},
      {"array_copy", {three(), Number(0), three(), Number(0)}, "array_copy :: takes 5 arguments"},
      {"array_insert", {three(), Number(0)}, "array_insert :: takes at least 3 arguments."},
      {"array_delete", {three(), Number(0)}, "array_delete :: takes 3 arguments."},
      {"array_first", {Number(1)}, "array_first :: argument 0 is not an array"},
      {"array_push", {Number(1), Number(2)}, "array_push :: argument 0 is not an array"},
      {"array_pop", {empty(), Number(2)}, ""},
      {"array_map", {three()}, "array_map : requires at least 2 arguments"},
      {"array_reduce",
       {empty(), callable()},
       "array_reduce :: called with both empty array and no initial value"},
      {"array_find_index",
       {three(), Text("f")},
       "array_find_index :: argument 1 is neither a method or a function"},
      {"array_filter", {Text("abc"), callable()}, "array_filter :: argument 0 is not an array"},
  };
  // An empty expected message means that no error is raised: popping an empty array with a surplus
  // argument is allowed.
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.message);
    EXPECT_EQ(ScriptErrorOf([&] { Call(c.name, c.args); }), c.message);
  }
  RValue immutable = ArrayOf({1});
  // Sets the flag directly on the array's storage, so the functions that change an array in place
  // have to refuse it.
  immutable.pRefArray->m_flags |= ARRAY_FLAG_IMMUTABLE;
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("array_push", {immutable, Number(2)});
            }),
            "array_push :: argument 0 cannot be an immutable array");
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("array_filter_ext", {Share(immutable), Number(Function_FindBuiltin("is_bool"))});
            }),
            "array_filter_ext :: argument 0 cannot be an immutable array");
}

TEST_F(ArrayAccess, ReadsAndWritesOfOneAndTwoDimensions) {
  RValue a = ArrayOf({1, 2, 3});
  EXPECT_EQ(NumberOf(Call("array_get", {Share(a), Number(1)})), 2);
  // Writing past the end grows the array: index 5 on three elements makes the length 6 and fills
  // the gap with 0.
  Call("array_set", {Share(a), Number(5), Number(9)});
  EXPECT_EQ(ElementsText(a), "[1, 2, 3, 0, 0, 9]");
  // The pre form answers the value just written, here 4, and the post form the value that was
  // there before, here 2.
  EXPECT_EQ(NumberOf(Call("array_set_pre", {Share(a), Number(0), Number(4)})), 4);
  EXPECT_EQ(NumberOf(Call("array_set_post", {Share(a), Number(1), Number(8)})), 2);
  EXPECT_EQ(ElementsText(a), "[4, 8, 3, 0, 0, 9]");
  // Index 6 equals the length. A plain set would grow the array here, but the post form has no old
  // value to answer and raises an error.
  EXPECT_NE(ScriptErrorOf([&] { Call("array_set_post", {Share(a), Number(6), Number(1)}); }), "");
  EXPECT_EQ(a.pRefArray->m_length, 6) << "an out-of-range post write writes nothing";

  // A pointer argument is the array variable compiled code passes.
  RValue pointer = Raw(VALUE_PTR);
  pointer.ptr = &a;
  EXPECT_EQ(NumberOf(Call("array_get", {pointer, Number(2)})), 3);
  const RValue& reference = Call("array_get", {pointer, Number(2), BoolValue(1)});
  EXPECT_EQ(reference.kind, VALUE_PTR) << "the hidden third argument asks for a reference";

  RValue grid = ArrayOf({});
  // Both dimensions grow as needed: the outer array gets five elements, and the 0 at index 4 is
  // replaced by a new row whose index 1 is set and whose index 0 is filled with 0.
  Call("array_set_2D", {Share(grid), Number(4), Number(1), Text("v")});
  EXPECT_EQ(ElementsText(grid), "[0, 0, 0, 0, [0, v]]");
  EXPECT_EQ(NumberOf(Call("array_set_2D_pre", {Share(grid), Number(4), Number(0), Number(6)})), 6);
  // Answers the 6 left by the pre write and stores 7, which the next read confirms.
  EXPECT_EQ(NumberOf(Call("array_set_2D_post", {Share(grid), Number(4), Number(0), Number(7)})), 6);
  EXPECT_EQ(NumberOf(Call("array_get_2D", {Share(grid), Number(4), Number(0)})), 7);
  EXPECT_EQ(Call("array_length_2d", {Share(grid), Number(4)}).val, 2);
  // A row index past the end gives length 0 and raises no error, unlike the 2D read.
  EXPECT_EQ(Call("array_length_2d", {Share(grid), Number(9)}).val, 0);
  EXPECT_EQ(Call("array_height_2d", {Share(grid)}).val, 5);
  // A second argument turns the answer into 0, although the array has five rows.
  EXPECT_EQ(Call("array_height_2d", {Share(grid), Number(0)}).val, 0);

  // Values that are not arrays have length 0 without an error; for the string this is not its
  // number of characters.
  for (RValue value : {Number(1), Text("abc"), Raw(VALUE_UNDEFINED)}) {
    EXPECT_EQ(Call("array_length", {value}).val, 0);
  }
  EXPECT_EQ(Call("array_first", {ArrayOf({})}).kind, VALUE_UNDEFINED);
  EXPECT_EQ(NumberOf(Call("array_last", {Share(a)})), 9);
  EXPECT_EQ(NumberOf(Call("array_first", {Share(a)})), 4);
  FREE_RValue(&a);
  FREE_RValue(&grid);
}

TEST_F(ArrayAccess, ShapeChangesMatchTheExamples) {
  EXPECT_EQ(ElementsText(Call("array_create", {Number(3)})), "[0, 0, 0]");
  EXPECT_EQ(ElementsText(Call("array_create", {Number(2), Text("s")})), "[s, s]");
  EXPECT_EQ(ElementsText(Call("array_create", {Number(0), Number(7)})), "[]");
  // A negative size, like a missing one, gives an empty array.
  EXPECT_EQ(ElementsText(Call("array_create", {Number(-2)})), "[]");
  EXPECT_EQ(ElementsText(Call("array_create", {})), "[]");

  // Index -1 is resolved against the length before the insert, 3 - 1 = 2, so x lands in front of
  // the last element and not behind it. Index -9 is held at 0. Index 10 first pads the array with
  // zeros up to index 9, which makes the new length 11.
  struct Insert {
    double index;
    const char* expected;
  } inserts[] = {{-1, "[1, 2, x, 3]"},
                 {10, "[1, 2, 3, 0, 0, 0, 0, 0, 0, 0, x]"},
                 {0, "[x, 1, 2, 3]"},
                 {-9, "[x, 1, 2, 3]"},
                 {3, "[1, 2, 3, x]"}};
  for (const Insert& c : inserts) {
    SCOPED_TRACE(c.index);
    RValue a = ArrayOf({1, 2, 3});
    Call("array_insert", {Share(a), Number(c.index), Text("x")});
    EXPECT_EQ(ElementsText(a), c.expected);
    FREE_RValue(&a);
  }
  RValue several = ArrayOf({1, 2});
  // Several values go in as a block in argument order, and the old element 2 moves behind them.
  Call("array_insert", {Share(several), Number(1), Text("a"), Text("b")});
  EXPECT_EQ(ElementsText(several), "[1, a, b, 2]");
  Call("array_push", {Share(several), Number(5), Number(6)});
  EXPECT_EQ(ElementsText(several), "[1, a, b, 2, 5, 6]");
  EXPECT_EQ(NumberOf(Call("array_pop", {Share(several)})), 6);
  EXPECT_EQ(ElementsText(Call("array_shift", {Share(several)})), "1");
  EXPECT_EQ(ElementsText(several), "[a, b, 2, 5]");
  Call("array_resize", {Share(several), Number(6)});
  EXPECT_EQ(ElementsText(several), "[a, b, 2, 5, 0, 0]");
  // A negative size empties the array, as 0 would.
  Call("array_resize", {Share(several), Number(-1)});
  EXPECT_EQ(ElementsText(several), "[]");
  // Taking from an empty array answers undefined and raises no error, from either end.
  EXPECT_EQ(Call("array_pop", {Share(several)}).kind, VALUE_UNDEFINED);
  EXPECT_EQ(Call("array_shift", {Share(several)}).kind, VALUE_UNDEFINED);
  FREE_RValue(&several);
}

// Shrinking keeps the storage's spare room for later appends: what grows
// into it again must be the number 0, never an element that was removed.
TEST_F(ArrayAccess, ElementsRemovedByShrinkingReadAsZeroWhenTheArrayGrowsBack) {
  // All rows start from the eight letters a to h. Deleting 5 elements from index 2 removes c to g
  // and leaves [a, b, h], so after regrowth the indices 3 to 8 must be 0.
  struct Case {
    const char* name;
    std::vector<double> arguments;  // after the array
    const char* expected;
  } cases[] = {
      {"array_pop", {}, "[a, b, c, d, e, f, g, 0, 0, z]"},
      {"array_shift", {}, "[b, c, d, e, f, g, h, 0, 0, z]"},
      {"array_delete", {2, 5}, "[a, b, h, 0, 0, 0, 0, 0, 0, z]"},
      {"array_resize", {1}, "[a, 0, 0, 0, 0, 0, 0, 0, 0, z]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RValue a = ArrayOf({});
    for (const char* letter : {"a", "b", "c", "d", "e", "f", "g", "h"})
      Call("array_push", {Share(a), Text(letter)});
    std::vector<RValue> arguments = {Share(a)};
    for (double number : c.arguments) arguments.push_back(Number(number));
    Call(c.name, arguments);
    // Writing index 9 raises the length to 10 and so exposes the slots between the shortened end
    // and z. Removed letters would reappear there if shrinking or growing did not clear them.
    Call("array_set", {Share(a), Number(9), Text("z")});
    EXPECT_EQ(ElementsText(a), c.expected);
    FREE_RValue(&a);
  }
}

TEST_F(ArrayAccess, ResizingBeyondTheLargestArrayIsAScriptErrorAndKeepsTheElements) {
  RValue a = ArrayOf({1, 2});
  // Asks for 1073741824 elements. The size must be refused before the storage is touched, which
  // the unchanged contents confirm.
  EXPECT_NE(ScriptErrorOf([&] { Call("array_resize", {Share(a), Number(1 << 30)}); }), "");
  EXPECT_EQ(ElementsText(a), "[1, 2]");
  FREE_RValue(&a);
}

// The source is x, y, z. From index 1 a length of -2 walks back and so copies y and then x.
// Destination index 2 in an empty array pads with two zeros first, and -1 there becomes max(0 - 1,
// 0) = 0.
TEST_F(ArrayAccess, CopyWalksTheSourceRangeAndReadsItAsItWas) {
  struct Case {
    double destIndex, srcIndex, length;
    const char* expected;
  } cases[] = {
      {0, 1, -2, "[y, x]"},
      {0, 0, 3, "[x, y, z]"},
      {2, 0, 2, "[0, 0, x, y]"},
      {-1, 2, 1, "[z]"},  // a negative index counts from the end of the destination (max 0)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    RValue dest = ArrayOf({});
    Call("array_copy",
         {Share(dest), Number(c.destIndex), ArrayOf({QJRValue("x"), QJRValue("y"), QJRValue("z")}),
          Number(c.srcIndex), Number(c.length)});
    EXPECT_EQ(ElementsText(dest), c.expected);
    FREE_RValue(&dest);
  }
  // Within one array toward lower indices: the range as it was before the call.
  RValue same = ArrayOf({1, 2, 3, 4});
  Call("array_copy", {Share(same), Number(0), Share(same), Number(1), Number(3)});
  EXPECT_EQ(ElementsText(same), "[2, 3, 4, 4]");
  // This time the ranges overlap toward higher indices. The array is [2, 3, 4, 4] and its first
  // three elements move up by one; copying forward in place would read values it had just written
  // and give [2, 2, 2, 2].
  Call("array_copy", {Share(same), Number(1), Share(same), Number(0), Number(3)});
  EXPECT_EQ(ElementsText(same), "[2, 2, 3, 4]");
  FREE_RValue(&same);
}

TEST_F(ArrayAccess, EqualityIsDeepAndUnderTheEpsilon) {
  EXPECT_TRUE(Call("array_equals", {ArrayOf({1, ArrayOf({2})}), ArrayOf({1, ArrayOf({2})})}).val != 0);
  // The difference of 0.000001 counts as equal, so elements are compared as script numbers are and
  // not bit by bit.
  EXPECT_TRUE(Call("array_equals", {ArrayOf({1.000001}), ArrayOf({1})}).val != 0);
  // An array that matches as far as the shorter one goes is still unequal, because the lengths
  // differ.
  EXPECT_FALSE(Call("array_equals", {ArrayOf({1, 2}), ArrayOf({1})}).val != 0);
  EXPECT_FALSE(Call("array_equals", {ArrayOf({1, ArrayOf({2})}), ArrayOf({1, ArrayOf({3})})}).val != 0);
  // A string and a number compare as different without raising an error.
  EXPECT_FALSE(Call("array_equals", {ArrayOf({QJRValue("a")}), ArrayOf({1})}).val != 0);
}

TEST_F(ArrayAccess, DirectEntriesForCompiledCode) {
  RValue a = ArrayOf({1, 2});
  // Passed to the read entry as its result slot, so it has to be a valid value before the first
  // call.
  RValue result;
  RValue_SetUndefined(&result);
  RValue number = Number(5);
  EXPECT_EQ(QJKZL_array_get(result, number, 0, false).kind, VALUE_UNDEFINED) << "not an array: undefined";
  EXPECT_EQ(NumberOf(QJKZL_array_get(result, a, 1, false)), 2);
  RValue value = Number(7);
  // Grows the array just as the built-in does: index 3 on two elements fills index 2 with 0.
  QJKZL_array_set(a, 3, value);
  EXPECT_EQ(ElementsText(a), "[1, 2, 0, 7]");
  // Writing to a value that is not an array raises an error, while the read above quietly answered
  // undefined.
  EXPECT_EQ(ScriptErrorOf([&] { QJKZL_array_set(number, 0, value); }),
            "array_set :: argument 0 is not an array");
  // Element 0 holds the number 1, which is replaced by a new row; the 1 is lost and the row's
  // index 0 is filled with 0.
  QJKZL_array_set_2D(a, 0, 1, value);
  EXPECT_EQ(ElementsText(a), "[[0, 7], 2, 0, 7]");
  FREE_RValue(&a);
}

}  // namespace
