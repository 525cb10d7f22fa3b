// Searching and callback built-ins: results of the examples, the order of
// the calls, and walks whose callback shrinks, empties or replaces the array.
#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/MethodValues.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "tests/Files/Function/Math/ArrayTestSupport.h"

namespace {

// What the test callbacks saw: one line per call, its arguments in text form.
std::vector<std::string> g_calls;
// The array variable a callback may shrink or replace, and when.
RValue* g_walked = nullptr;
// Counted from 0, as F_TestChange compares it with the log size less one. The -1 matches no call,
// which leaves test_change as a callback that just answers true.
int g_changeAtCall = -1;
// Used when g_replace is false; a replacement ignores it.
int g_shrinkTo = 0;
bool g_replace = false;

// Joins the arguments with single spaces, so element 3 at index 1 reads "3 1". The range test
// splits at the first space to get the index back, which needs elements whose text has no space.
std::string CallText(int count, RValue* arguments) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += ElementsText(arguments[i]);
  }
  return text;
}

// Logs before answering, as the other callbacks do, so the log holds the call that ended a walk
// too. The cast drops any fraction before the remainder is taken.
void F_TestIsEven(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  g_calls.push_back(CallText(count, arguments));
  RValue_SetBool(&result, static_cast<long long>(NumberOf(arguments[0])) % 2 == 0);
}

void F_TestLessThan3(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  g_calls.push_back(CallText(count, arguments));
  RValue_SetBool(&result, NumberOf(arguments[0]) < 3);
}

// Sums its first two arguments.
void F_TestSum(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  g_calls.push_back(CallText(count, arguments));
  // Under array_reduce the two are the running value and the element; under array_map they are the
  // element and its index, so 2 at index 1 gives 3. Further arguments are logged but not added.
  RValue_SetReal(&result, NumberOf(arguments[0]) + NumberOf(arguments[1]));
}

// Answers true, and on the chosen call shrinks or replaces the walked array.
void F_TestChange(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // Has to come before the test below, which takes this call's number from the size of the log.
  g_calls.push_back(CallText(count, arguments));
  if (static_cast<int>(g_calls.size()) - 1 == g_changeAtCall) {
    if (g_replace) {
      // Gives up the variable's own hold on the old array before it is overwritten. The walk
      // continues on the old array through the reference its argument has.
      FREE_RValue(g_walked);
      *g_walked = ArrayOf({7});
      g_walked->pRefArray->m_refCount++;  // the QJRValue temporary gives its count back
    } else {
      // Changes the array in place, so the built-in walking it sees the new length as well.
      ResizeArray(g_walked->pRefArray, g_shrinkTo);
    }
  }
  RValue_SetBool(&result, true);
}

// A search that gets false each time cannot stop early, so the log shows the whole range.
void F_TestNever(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  g_calls.push_back(CallText(count, arguments));
  RValue_SetBool(&result, false);
}

// Leaves its result unset on purpose, which makes visible what a caller stores for a callback that
// answered nothing. The second call raises, counted from the log that SetUp cleared.
void F_TestRaise(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  g_calls.push_back(CallText(count, arguments));
  if (g_calls.size() == 2) QJError("raised by the callback");
}

// Fixture that registers the callbacks and clears the log and the change switches, so that a walk
// is left alone unless a test asks for a change.
class ArraySearch : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    F_Method_ClearCache();
    Function_Add("test_is_even", F_TestIsEven, -1, true);
    Function_Add("test_less_than_3", F_TestLessThan3, -1, true);
    Function_Add("test_sum", F_TestSum, -1, true);
    Function_Add("test_change", F_TestChange, -1, true);
    Function_Add("test_raise", F_TestRaise, -1, true);
    Function_Add("test_never", F_TestNever, -1, true);
    g_calls.clear();
    g_walked = nullptr;
    g_changeAtCall = -1;
    g_shrinkTo = 0;
    g_replace = false;
  }
  void TearDown() override {
    F_Method_ClearCache();
    BuiltinTest::TearDown();
  }
  // Looks up an index by name, so the function must have been added in SetUp.
  static RValue Fn(const char* name) { return Number(Function_FindBuiltin(name)); }
};

// One range table over [0, 1, 2, 3, 4], each row driven through the
// built-ins that walk a range: the visits of array_find_index, the kept
// elements of array_filter, array_reverse (the visits backward),
// array_shuffle (the visited elements in some order) and what array_delete
// leaves.
TEST_F(ArraySearch, EveryWalkFollowsTheRangeRule) {
  // Each element equals its own index, so visits serves both as the indices seen and as the
  // elements expected. Negative offsets count from the end and are then clamped: -7 becomes -2,
  // then 0. Offset 10 is clamped to 4, which leaves one element going forward. Fractions are cut
  // off, so 1.9 and 2.9 act as 1 and 2.
  struct Case {
    double offset, count;
    std::vector<std::string> visits;
    const char* remaining;
  } cases[] = {
      {0, 5, {"0", "1", "2", "3", "4"}, "[]"}, {1, 2, {"1", "2"}, "[0, 3, 4]"},
      {-1, -3, {"4", "3", "2"}, "[0, 1]"},     {-1, -10, {"4", "3", "2", "1", "0"}, "[]"},
      {0, -1, {"0"}, "[1, 2, 3, 4]"},          {10, 3, {"4"}, "[0, 1, 2, 3]"},
      {-7, 2, {"0", "1"}, "[2, 3, 4]"},        {2, 0, {}, "[0, 1, 2, 3, 4]"},
      {1.9, 2.9, {"1", "2"}, "[0, 3, 4]"},     {2, -2, {"2", "1"}, "[0, 3, 4]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.count));
    // Rows share the log, so the visits of the previous row have to go first.
    g_calls.clear();
    EXPECT_EQ(NumberOf(Call("array_find_index",
                            {ArrayOf({0, 1, 2, 3, 4}), Fn("test_never"), Number(c.offset), Number(c.count)})),
              -1);
    std::vector<std::string> indices;
    // Keeps the text after the first space, the index argument of the call.
    for (const std::string& call : g_calls) indices.push_back(call.substr(call.find(' ') + 1));
    EXPECT_EQ(indices, c.visits);

    std::string kept = "[";
    for (const std::string& index : c.visits) kept += (kept.size() > 1 ? ", " : "") + index;
    // No change is armed, so test_change accepts each element and the result lists the range in
    // visiting order.
    EXPECT_EQ(ElementsText(Call("array_filter", {ArrayOf({0, 1, 2, 3, 4}), Fn("test_change"),
                                                 Number(c.offset), Number(c.count)})),
              kept + "]");

    std::string reversed = "[";
    for (auto index = c.visits.rbegin(); index != c.visits.rend(); ++index) {
      reversed += (reversed.size() > 1 ? ", " : "") + *index;
    }
    EXPECT_EQ(
        ElementsText(Call("array_reverse", {ArrayOf({0, 1, 2, 3, 4}), Number(c.offset), Number(c.count)})),
        reversed + "]");

    const RValue& shuffled =
        Call("array_shuffle", {ArrayOf({0, 1, 2, 3, 4}), Number(c.offset), Number(c.count)});
    std::vector<std::string> elements;
    for (int i = 0; i < shuffled.pRefArray->m_length; ++i)
      elements.push_back(ElementsText(shuffled.pRefArray->m_Array[i]));
    // The shuffled order is not fixed, so both sides are sorted. Sorting as text is enough because
    // the elements are single digits.
    std::sort(elements.begin(), elements.end());
    std::vector<std::string> visitedSorted = c.visits;
    std::sort(visitedSorted.begin(), visitedSorted.end());
    EXPECT_EQ(elements, visitedSorted);

    // Deleting takes out the same elements whichever way the range runs: offset -1 with count -3
    // removes 4, 3 and 2 and leaves [0, 1].
    QJRValue deleted = ArrayOf({0, 1, 2, 3, 4});
    Call("array_delete", {Share(deleted), Number(c.offset), Number(c.count)});
    EXPECT_EQ(ElementsText(deleted), c.remaining);
  }
}

TEST_F(ArraySearch, SearchesCompareUnderTheEpsilonWithinTheRange) {
  EXPECT_EQ(NumberOf(Call("array_get_index", {ArrayOf({1, 2, 3}), Number(3), Number(10)})), 2)
      << "the offset is clamped into the array";
  // The match at index 0 lies before the offset, so it is not found.
  EXPECT_EQ(NumberOf(Call("array_get_index", {ArrayOf({1, 2, 3}), Number(1), Number(1)})), -1);
  // Walking backward from the end meets the 1 at index 2 before the one at index 0.
  EXPECT_EQ(NumberOf(Call("array_get_index", {ArrayOf({1, 2, 1}), Number(1), Number(-1), Number(-3)})), 2);
  EXPECT_EQ(NumberOf(Call("array_get_index", {ArrayOf({ArrayOf({1})}), ArrayOf({1})})), -1)
      << "an array never equals anything";
  // A difference of 0.000001 counts as equal, while 0.1 in the next line does not.
  EXPECT_TRUE(Call("array_contains", {ArrayOf({1.000001}), Number(1)}).val != 0);
  EXPECT_FALSE(Call("array_contains", {ArrayOf({1.1}), Number(1)}).val != 0);
  EXPECT_EQ(Call("array_contains", {ArrayOf({}), Number(1)}).kind, VALUE_BOOL);

  // With the flag set, one match is not enough for two values: [1, 2, 3] against [3, 4] is false.
  // Repeated matches do suffice: [1, 1] against [1, 2] is true. Offset 1 hides the leading 1, so
  // [1, 3] then finds one match and fails. An empty list of values gives true, even for an empty
  // array.
  struct Case {
    std::vector<RValue> args;
    bool expected;
  } cases[] = {
      {{ArrayOf({1, 1}), ArrayOf({1, 2}), BoolValue(1)}, true},
      {{ArrayOf({1, 2, 3}), ArrayOf({3, 1})}, true},
      {{ArrayOf({1, 2, 3}), ArrayOf({})}, true},
      {{ArrayOf({}), ArrayOf({})}, true},
      {{ArrayOf({}), ArrayOf({1})}, false},
      {{ArrayOf({1, 2, 3}), ArrayOf({3, 4}), BoolValue(1)}, false},
      {{ArrayOf({1, 2, 3}), ArrayOf({4, 5})}, false},
      {{ArrayOf({1, 1, 1}), ArrayOf({1, 2}), BoolValue(1)}, true},
      {{ArrayOf({1, 2, 3}), ArrayOf({1, 3}), BoolValue(1), Number(1)}, false},
      {{ArrayOf({1, 2, 3}), ArrayOf({3}), BoolValue(0), Number(0), Number(2)}, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(ElementsText(c.args[0]) + " " + ElementsText(c.args[1]));
    const RValue& result = Call("array_contains_ext", c.args);
    // The kind is checked apart from the value, since a plain number 1 would also pass the
    // comparison with 0.
    EXPECT_EQ(result.kind, VALUE_BOOL);
    EXPECT_EQ(result.val != 0, c.expected);
  }
}

TEST_F(ArraySearch, CallbacksSeeElementAndIndexInVisitingOrder) {
  EXPECT_EQ(NumberOf(Call("array_find_index", {ArrayOf({1, 3, 4, 6}), Fn("test_is_even")})), 2);
  // The walk ends at the first match, so 6 is not visited.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1 0", "3 1", "4 2"}));
  g_calls.clear();
  EXPECT_EQ(NumberOf(Call("array_find_index",
                          {ArrayOf({1, 3, 5, 7, 9}), Fn("test_is_even"), Number(-1), Number(-3)})),
            -1);
  // A backward walk still passes the element's real index, not its position in the walk.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"9 4", "7 3", "5 2"}));

  g_calls.clear();
  EXPECT_EQ(NumberOf(Call("array_reduce", {ArrayOf({1, 2, 3}), Fn("test_sum")})), 6);
  // Without an initial value the first element takes that role, so three elements need two calls,
  // and the first index passed is 1.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1 2 1", "3 3 2"}));
  g_calls.clear();
  EXPECT_EQ(NumberOf(Call("array_reduce",
                          {ArrayOf({1, 2, 3}), Fn("test_sum"), Number(10), Number(-1), Number(-2)})),
            15);
  // The initial value comes before the offset and count. The walk starts at the last element: 10 +
  // 3 = 13, then 13 + 2 = 15.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"10 3 2", "13 2 1"}));
  EXPECT_EQ(NumberOf(Call("array_reduce", {ArrayOf({}), Fn("test_sum"), Number(5)})), 5);
  EXPECT_EQ(NumberOf(Call("array_reduce", {ArrayOf({4}), Fn("test_sum")})), 4);

  QJRValue numbers = ArrayOf({1, 2, 3, 4});
  EXPECT_EQ(NumberOf(Call("array_filter_ext", {Share(numbers), Fn("test_is_even")})), 2);
  // Kept values move to the front and the tail is not cut off, so the returned 2 marks where the
  // valid part ends.
  EXPECT_EQ(ElementsText(numbers), "[2, 4, 3, 4]");
  QJRValue backward = ArrayOf({1, 2, 3, 4, 6});
  EXPECT_EQ(NumberOf(Call("array_filter_ext", {Share(backward), Fn("test_is_even"), Number(-1), Number(-5)})),
            3);
  // The walk keeps 6, 4 and 2 and writes them to slots 4, 3 and 2; slots 0 and 1 are not touched.
  EXPECT_EQ(ElementsText(backward), "[1, 2, 2, 4, 6]") << "kept values are written from the start backward";

  EXPECT_EQ(ElementsText(
                Call("array_filter", {ArrayOf({1, 2, 3, 4}), Fn("test_is_even"), Number(-1), Number(-10)})),
            "[4, 2]");
  EXPECT_EQ(ElementsText(Call("array_filter", {ArrayOf({2, 4}), Fn("test_is_even"), Number(0), Number(-1)})),
            "[2]");
  // Copying stops at 5, so the later 1 is left out although it would pass.
  EXPECT_EQ(ElementsText(Call("array_copy_while", {ArrayOf({1, 2, 5, 1}), Fn("test_less_than_3")})),
            "[1, 2]");
  // Results come in visiting order: 3 + 2 = 5 for index 2, then 2 + 1 = 3 for index 1.
  EXPECT_EQ(ElementsText(Call("array_map", {ArrayOf({1, 2, 3}), Fn("test_sum"), Number(2), Number(-2)})),
            "[5, 3]");

  QJRValue mapped = ArrayOf({1, 2, 3, 4});
  EXPECT_EQ(NumberOf(Call("array_map_ext", {Share(mapped), Fn("test_sum"), Number(1), Number(2)})), 2);
  // Each result goes back to the slot it came from: 2 + 1 = 3 and 3 + 2 = 5. The returned 2 is the
  // number of elements mapped.
  EXPECT_EQ(ElementsText(mapped), "[1, 3, 5, 4]");

  g_calls.clear();
  EXPECT_EQ(ElementsText(Call("array_create_ext", {Number(3), Fn("test_is_even")})), "[1, 0, 1]");
  // There is no element yet, so the callback receives the index alone.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"0", "1", "2"}));
  g_calls.clear();
  EXPECT_EQ(ElementsText(Call("array_create_ext", {Number(0), Fn("test_is_even")})), "[]");
  EXPECT_TRUE(g_calls.empty());

  // On an empty array all holds and any does not, with no element to decide otherwise.
  EXPECT_TRUE(Call("array_all", {ArrayOf({}), Fn("test_is_even")}).val != 0);
  EXPECT_FALSE(Call("array_any", {ArrayOf({}), Fn("test_is_even")}).val != 0);
  EXPECT_TRUE(Call("array_any", {ArrayOf({1, 2}), Fn("test_is_even")}).val != 0);
  EXPECT_FALSE(Call("array_all", {ArrayOf({2, 3, 4}), Fn("test_is_even")}).val != 0);
  // Offset 2 skips the odd 3 that made the call above false.
  EXPECT_TRUE(Call("array_all", {ArrayOf({2, 3, 4}), Fn("test_is_even"), Number(2)}).val != 0);
  g_calls.clear();
  EXPECT_EQ(Call("array_foreach", {ArrayOf({5, 6}), Fn("test_is_even")}).kind, VALUE_UNDEFINED);
  // The callback answers false for 5 and the walk goes on, so array_foreach does not stop on the
  // answer.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"5 0", "6 1"}));
}

TEST_F(ArraySearch, ACallbackErrorEndsTheCallAndKeepsWhatWasWritten) {
  QJRValue mapped = ArrayOf({1, 2, 3});
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("array_map_ext", {Share(mapped), Fn("test_raise")});
            }),
            "raised by the callback");
  // The first call returned without setting a result, so undefined was stored. The second raised
  // before its slot was written, and the third element was not reached.
  EXPECT_EQ(ElementsText(mapped), "[undefined, 2, 3]");
}

// Each built-in walks [0 .. 4] while the callback changes the array on the
// chosen call: a shrunk or emptied array ends the walk at the first index
// outside it; a replaced one is walked on as the argument still holds it.
TEST_F(ArraySearch, ACallbackChangingTheArrayEndsTheWalkInsideTheStorage) {
  // A call that changes the array has already received its element, and the built-ins then differ.
  // array_filter drops that element if its index is now outside, so emptying on the second call
  // leaves [0]. array_map keeps the answer, so shrinking to 1 on the third call still gives three
  // results. array_map_ext writes back into the array, so an answer for a lost slot is neither
  // stored nor counted.
  struct Case {
    const char* name;
    int changeAtCall;
    int shrinkTo;
    bool replace;
    int calls;
    const char* result;
    const char* after;
  } cases[] = {
      {"array_filter", 1, 0, false, 2, "[0]", "[]"},
      {"array_filter", 1, 3, false, 3, "[0, 1, 2]", "[0, 1, 2]"},
      {"array_filter", 1, 0, true, 5, "[0, 1, 2, 3, 4]", "[7]"},
      {"array_filter_ext", 2, 2, false, 3, "2", "[0, 1]"},
      {"array_filter_ext", 0, 0, false, 1, "0", "[]"},
      {"array_map", 2, 1, false, 3, "[1, 1, 1]", "[0]"},
      {"array_map_ext", 1, 1, false, 2, "1", "[1]"},
      {"array_copy_while", 3, 0, false, 4, "[0, 1, 2]", "[]"},
      {"array_find_index", 0, 0, false, 1, "0", "[]"},
      {"array_any", 0, 0, false, 1, "1", "[]"},
      {"array_all", 2, 2, false, 3, "1", "[0, 1]"},
      {"array_foreach", 0, 4, false, 4, "undefined", "[0, 1, 2, 3]"},
      {"array_reduce", 1, 0, false, 2, "1", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at call " + std::to_string(c.changeAtCall));
    QJRValue walked = ArrayOf({0, 1, 2, 3, 4});
    // The call number is taken from the log size, so the log must be empty before each row.
    g_calls.clear();
    g_walked = &walked;
    g_changeAtCall = c.changeAtCall;
    g_shrinkTo = c.shrinkTo;
    g_replace = c.replace;
    // The argument holds the array as well as the variable does, which is what lets the replaced
    // row finish all five calls on the old elements while walked already shows [7].
    const RValue& result = Call(c.name, {Share(walked), Fn("test_change")});
    EXPECT_EQ(static_cast<int>(g_calls.size()), c.calls);
    EXPECT_EQ(ElementsText(result), c.result);
    EXPECT_EQ(ElementsText(walked), c.after);
  }
}

}  // namespace
