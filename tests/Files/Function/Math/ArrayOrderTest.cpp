// Sorting, shuffling, reversing and combining arrays: the examples, sorts
// under comparators that answer at random, raise or empty the array, the
// shuffle against a model of its swaps, and values whose hashes collide.
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Files/Base/GuardedSort.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/MethodValues.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Support/CRC32.h"
#include "tests/Files/Function/Math/ArrayTestSupport.h"

namespace {

// Drives the array built-ins by name through Call and compares what they return, or leave in their
// argument, with literal text or with a model computed in the test. The comparators are registered
// as built-ins in SetUp, and their fixed signature leaves no room for a capture, so they and the
// tests talk through the globals here. A test sets the switches, runs the sort, then reads the
// counters. SetUp resets these between tests, but a test that sorts in a loop must reset them
// itself.
int g_comparisons = 0;
// Counted from 1, because the comparator increments g_comparisons before it compares. The -1
// therefore never matches and means off, here and for g_emptyAtComparison.
int g_raiseAtComparison = -1;
int g_emptyAtComparison = -1;
int g_deepestSort = 0;
// Borrowed pointer to the test's own array variable. It must be set before g_emptyAtComparison is
// armed, since the comparator dereferences it on that call.
RValue* g_sorted = nullptr;
// Not reset by SetUp; the test that uses it seeds it before each sort, so a failing order can be
// repeated.
std::mt19937 g_coin;

// Numbers by value, an array after every number.
double SortKey(const RValue& value) { return value.Kind() == VALUE_ARRAY ? 1e9 : NumberOf(value); }

// Orders by the sign of the difference: 3 against 1 gives 2, so 3 goes after 1. The count and the
// depth are recorded before the raise, so both include the call that fails.
void F_TestSubtract(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  ++g_comparisons;
  g_deepestSort = std::max(g_deepestSort, ArraySortCallbackDepth());
  if (g_comparisons == g_raiseAtComparison) QJError("comparison raised");
  // Emptying does not end the call: the comparator still answers from its arguments, and the sort
  // has to carry on with an array that now has length 0.
  if (g_comparisons == g_emptyAtComparison) ResizeArray(g_sorted->pRefArray, 0);
  RValue_SetReal(&result, SortKey(arguments[0]) - SortKey(arguments[1]));
}

// Answers -1, 0 or 1 at random, so a < b and b < a may both hold.
void F_TestCoin(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The cast comes before the subtraction because the generator's result is unsigned, and 0 - 1
  // would wrap to a huge positive number instead of -1.
  RValue_SetReal(&result, static_cast<int>(g_coin() % 3) - 1);
}

// Fixture that registers the two comparators and puts the switches back to off for each test.
class ArrayOrder : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    F_Method_ClearCache();
    Function_Add("test_subtract", F_TestSubtract, -1, true);
    Function_Add("test_coin", F_TestCoin, -1, true);
    g_comparisons = 0;
    g_raiseAtComparison = -1;
    g_emptyAtComparison = -1;
    g_deepestSort = 0;
    g_sorted = nullptr;
  }
  void TearDown() override {
    F_Method_ClearCache();
    BuiltinTest::TearDown();
  }
  // Gives the function's index as a plain number, the form in which a script names a function. The
  // name must already have been added, so this works after SetUp.
  static RValue Fn(const char* name) { return Number(Function_FindBuiltin(name)); }
};

// The numbers an array holds, in order.
std::vector<double> NumbersOf(const RValue& array) {
  std::vector<double> numbers;
  for (int i = 0; i < array.pRefArray->m_length; ++i)
    numbers.push_back(NumberOf(array.pRefArray->m_Array[i]));
  return numbers;
}

// Takes both vectors by value, so the callers' order survives the sorting. Repeats count: {1, 1,
// 2} and {1, 2, 2} differ. Exact comparison of doubles is fine here because a sort moves values
// and does not compute new ones.
bool SamePermutation(std::vector<double> a, std::vector<double> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

QJRValue Numbers(const std::vector<double>& numbers) {
  QJRValue array = ArrayOf({});
  // The slots have to exist before the loop writes to m_Array directly. An empty vector leaves the
  // array at length 0.
  ResizeArray(array.pRefArray, static_cast<int>(numbers.size()));
  for (size_t i = 0; i < numbers.size(); ++i) RValue_SetReal(&array.pRefArray->m_Array[i], numbers[i]);
  return array;
}

TEST(GuardedSort, AnyAnswerStaysInsideAndAnyThrowLeavesAPermutation) {
  std::mt19937 random(7);
  for (int n : {0, 1, 2, 3, 15, 16, 17, 100, 1000}) {
    SCOPED_TRACE(n);
    std::vector<int> values(static_cast<size_t>(n));
    // With 50 possible values, the runs of 100 and 1000 are certain to hold duplicates, so equal
    // elements are covered too.
    for (int& v : values) v = static_cast<int>(random() % 50);
    std::vector<int> sorted = values;
    GuardedSort(sorted.data(), sorted.size(), [](int a, int b) { return a < b; });
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));

    std::vector<int> coin = values;
    // Contradictory answers break the strict weak ordering that std::sort requires, where the
    // behaviour would be undefined. Here the order is left open, but no element may be lost or
    // doubled.
    GuardedSort(coin.data(), coin.size(), [&](int, int) { return random() % 2 == 0; });
    EXPECT_TRUE(std::is_permutation(coin.begin(), coin.end(), values.begin()));
    // Claims a < b even for an element against itself. A scan that relies on a false answer to
    // stop it would run past the end of the data.
    std::vector<int> always = values;
    GuardedSort(always.data(), always.size(), [](int, int) { return true; });
    EXPECT_TRUE(std::is_permutation(always.begin(), always.end(), values.begin()));

    // Small inputs may finish before the later call numbers are reached. The check after the catch
    // holds either way, so a sort that did not throw needs no case of its own.
    for (int throwAt : {1, 5, 50, 500}) {
      std::vector<int> thrown = values;
      int calls = 0;
      try {
        GuardedSort(thrown.data(), thrown.size(), [&](int a, int b) {
          // The counter is captured by reference, so it keeps one total even if the sort copies
          // the comparator.
          if (++calls == throwAt) throw std::runtime_error("comparison failed");
          return a < b;
        });
      } catch (const std::runtime_error&) {
      }
      // An element held in a temporary when the exception passes would show up as one value
      // missing and another present twice.
      EXPECT_TRUE(std::is_permutation(thrown.begin(), thrown.end(), values.begin())) << throwAt;
    }
  }
  // Sorted, reversed and all-equal inputs reach the depth limit's heapsort
  // only through bad pivots; each still sorts.
  for (auto make : {+[](int i) { return i; }, +[](int i) { return -i; }, +[](int) { return 3; },
                    +[](int i) { return i % 2 == 0 ? i : -i; }}) {
    // The unary plus above turns each lambda into a plain function pointer, which gives the list a
    // single element type. The last pattern runs 0, -1, 2, -3, 4, so rising and falling values
    // interleave.
    std::vector<int> values(5000);
    for (int i = 0; i < 5000; ++i) values[static_cast<size_t>(i)] = make(i);
    GuardedSort(values.data(), values.size(), [](int a, int b) { return a < b; });
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  }
}

TEST_F(ArrayOrder, SortsByDirectionOrComparator) {
  // One array goes through three sorts, each starting from the order the one before left, so each
  // call has real work to do.
  QJRValue a = ArrayOf({3, 1, 2, -4});
  Call("array_sort", {Share(a), BoolValue(1)});
  EXPECT_EQ(ElementsText(a), "[-4, 1, 2, 3]");
  Call("array_sort", {Share(a), BoolValue(0)});
  EXPECT_EQ(ElementsText(a), "[3, 2, 1, -4]");
  Call("array_sort", {Share(a), Fn("test_subtract")});
  EXPECT_EQ(ElementsText(a), "[-4, 1, 2, 3]");
  // The comparator saw a depth of 1, its own sort's entry, and the depth is back to 0 once the
  // sort has returned.
  EXPECT_EQ(g_deepestSort, 1);
  EXPECT_EQ(ArraySortCallbackDepth(), 0);

  QJRValue words = ArrayOf({QJRValue("pear"), QJRValue("apple"), QJRValue("fig")});
  Call("array_sort", {Share(words), BoolValue(1)});
  EXPECT_EQ(ElementsText(words), "[apple, fig, pear]");

  // A number is a function index, not a direction.
  QJRValue b = ArrayOf({2, 1});
  Call("array_sort", {Share(b), Fn("test_subtract")});
  EXPECT_EQ(ElementsText(b), "[1, 2]");
  // Argument positions in the messages count from 0, so argument 1 is the comparator.
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("array_sort", {Share(b), Text("up")});
            }),
            "array_sort :: argument 1 is neither a method or a function");
}

TEST_F(ArrayOrder, ARandomComparatorLeavesAPermutation) {
  std::vector<double> numbers;
  // Values 0 to 18 occur 14 times and 19 to 36 occur 13 times, so one repeat overwritten by
  // another value changes the counts and is noticed.
  for (int i = 0; i < 500; ++i) numbers.push_back(i % 37);
  for (unsigned seed : {1u, 2u, 3u}) {
    g_coin.seed(seed);
    QJRValue a = Numbers(numbers);
    Call("array_sort", {Share(a), Fn("test_coin")});
    EXPECT_TRUE(SamePermutation(NumbersOf(a), numbers));
  }
}

// The comparator raises on its n-th call or empties the array being sorted:
// the error ends the sort with the stack entry gone, and the array holds
// every element once with its count unchanged.
TEST_F(ArrayOrder, AComparatorThatRaisesOrEmptiesTheArrayLeavesEveryElementOnce) {
  QJRValue shared = ArrayOf({1});
  std::vector<double> numbers;
  // 7 and 40 share no factor, so this yields each of 0 to 39 once, in the scattered order 0, 7,
  // 14, 21, 28, 35, 2 and so on.
  for (int i = 0; i < 40; ++i) numbers.push_back((i * 7) % 40);
  // The sort must make at least 100 comparisons on these 41 elements, or the expected error of the
  // last round would not appear.
  for (int at : {1, 10, 100}) {
    for (bool raise : {true, false}) {
      SCOPED_TRACE(std::to_string(at) + (raise ? " raise" : " empty"));
      QJRValue a = Numbers(numbers);
      ResizeArray(a.pRefArray, 41);
      RValue_Assign(&a.pRefArray->m_Array[40], &shared);  // an element with a count of its own
      // Read after the assignment, so it includes the reference held by slot 40. An equal count
      // after the sort means that reference was neither dropped nor duplicated.
      const int sharedCount = shared.pRefArray->m_refCount;
      // SetUp does not run between rounds, so without this reset the call number would continue
      // from the previous sort.
      g_comparisons = 0;
      g_raiseAtComparison = raise ? at : -1;
      g_emptyAtComparison = raise ? -1 : at;
      g_sorted = &a;
      const std::string error = ScriptErrorOf([&] { Call("array_sort", {Share(a), Fn("test_subtract")}); });
      EXPECT_EQ(error, raise ? "comparison raised" : "");
      EXPECT_EQ(ArraySortCallbackDepth(), 0);
      // Stops the test here if the length is wrong, since the loop below reads 41 slots. In the
      // emptying rounds the comparator had set the length to 0, so the sort must have restored it.
      ASSERT_EQ(a.pRefArray->m_length, 41);
      int arrays = 0;
      std::vector<double> rest;
      for (int i = 0; i < 41; ++i) {
        const RValue& element = a.pRefArray->m_Array[i];
        if (element.Kind() == VALUE_ARRAY) {
          ++arrays;
        } else {
          rest.push_back(NumberOf(element));
        }
      }
      EXPECT_EQ(arrays, 1);
      EXPECT_TRUE(SamePermutation(rest, numbers));
      EXPECT_EQ(shared.pRefArray->m_refCount, sharedCount);
    }
  }
}

// The shuffle's 8 n swaps of two positions drawn one after the other.
std::vector<double> ModelShuffle(std::vector<double> slice, uint32_t seed) {
  InitRandom(seed);
  const int n = static_cast<int>(slice.size());
  for (int s = 0; s < 8 * n; ++s) {
    // Two statements fix the order of the draws; as two arguments of one call, their order would
    // be unspecified. With n = 0 the loop does not run, so there is no division by zero.
    const uint32_t i = QJRandom() % static_cast<uint32_t>(n);
    const uint32_t j = QJRandom() % static_cast<uint32_t>(n);
    std::swap(slice[i], slice[j]);
  }
  return slice;
}

TEST_F(ArrayOrder, ShufflesMatchAModelOfTheirSwaps) {
  const std::vector<double> numbers = {10, 11, 12, 13, 14, 15, 16, 17};
  // first and number give the range in ascending positions, whichever way it is walked. Offset -1
  // with count -3 on 8 elements covers 7, 6 and 5, so first is 5 and number is 3.
  struct Case {
    std::vector<double> offsetAndCount;
    int first, number;
  } cases[] = {
      {{}, 0, 8}, {{2}, 2, 6}, {{1, 2}, 1, 2}, {{0, -1}, 0, 1}, {{-1, -3}, 5, 3}, {{3, 0}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const std::vector<double> slice(numbers.begin() + c.first, numbers.begin() + c.first + c.number);
    // The model and the built-in draw from the same generator, so the seed is set again before
    // each of them.
    const std::vector<double> expected = ModelShuffle(slice, 99);

    QJRValue a = Numbers(numbers);
    std::vector<RValue> args = {Share(a)};
    for (double n : c.offsetAndCount) args.push_back(Number(n));
    InitRandom(99);
    EXPECT_EQ(NumbersOf(Call("array_shuffle", args)), expected);
    EXPECT_EQ(NumbersOf(a), numbers) << "array_shuffle leaves its argument alone";

    args[0] = Share(a);
    InitRandom(99);
    Call("array_shuffle_ext", args);
    std::vector<double> inPlace = numbers;
    // Elements outside the range must keep their places, so the expected slice is laid over an
    // unshuffled copy.
    std::copy(expected.begin(), expected.end(), inPlace.begin() + c.first);
    EXPECT_EQ(NumbersOf(a), inPlace);
  }
}

TEST_F(ArrayOrder, ReversesCopyOrExchangeTheRange) {
  // A negative count shows the two forms apart. Offset -1 with count -3 visits 4, 3, 2, so the
  // reversed copy is [2, 3, 4], while in place those three slots turn from 2, 3, 4 into 4, 3, 2.
  // number is the size of the range, so a single element gives 1 although nothing moves.
  struct Case {
    double offset, count;
    const char* reversed;
    const char* inPlace;
    double number;
  } cases[] = {
      {0, 4, "[4, 3, 2, 1]", "[4, 3, 2, 1]", 4}, {1, 2, "[3, 2]", "[1, 3, 2, 4]", 2},
      {2, -2, "[2, 3]", "[1, 3, 2, 4]", 2},      {-1, -3, "[2, 3, 4]", "[1, 4, 3, 2]", 3},
      {1, 0, "[]", "[1, 2, 3, 4]", 0},           {3, 1, "[4]", "[1, 2, 3, 4]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.count));
    EXPECT_EQ(ElementsText(Call("array_reverse", {ArrayOf({1, 2, 3, 4}), Number(c.offset), Number(c.count)})),
              c.reversed);
    QJRValue a = ArrayOf({1, 2, 3, 4});
    EXPECT_EQ(NumberOf(Call("array_reverse_ext", {Share(a), Number(c.offset), Number(c.count)})), c.number);
    EXPECT_EQ(ElementsText(a), c.inPlace);
  }
  EXPECT_EQ(ElementsText(Call("array_reverse", {ArrayOf({})})), "[]");
  EXPECT_EQ(NumberOf(Call("array_reverse_ext", {ArrayOf({})})), 0);
}

TEST_F(ArrayOrder, CombiningKeepsFirstSeenOrderAndTellsCollidingValuesApart) {
  EXPECT_EQ(ElementsText(Call("array_unique", {ArrayOf({1, 2, 1, 3, 2})})), "[1, 2, 3]");
  // The range is walked backward from the last element as 2, 3, 1, and first seen follows that
  // walk.
  EXPECT_EQ(ElementsText(Call("array_unique", {ArrayOf({1, 2, 1, 3, 2}), Number(-1), Number(-3)})),
            "[2, 3, 1]");
  QJRValue a = ArrayOf({1, 2, 1, 3, 2});
  EXPECT_EQ(NumberOf(Call("array_unique_ext", {Share(a)})), 3);
  // The distinct values are packed at the front and the length stays 5. The returned 3 tells how
  // many slots count; the last two keep their old values.
  EXPECT_EQ(ElementsText(a), "[1, 2, 3, 3, 2]");
  EXPECT_EQ(ElementsText(Call("array_union", {ArrayOf({1, 2}), ArrayOf({2, 3}), ArrayOf({3, 4})})),
            "[1, 2, 3, 4]");
  // Order comes from the first array, and its repeated 2 is reported once.
  EXPECT_EQ(
      ElementsText(Call("array_intersection", {ArrayOf({1, 2, 2, 3}), ArrayOf({2, 3}), ArrayOf({3, 2, 2})})),
      "[2, 3]");
  EXPECT_EQ(ElementsText(Call("array_intersection", {ArrayOf({1}), ArrayOf({})})), "[]");
  EXPECT_EQ(ElementsText(Call("array_intersection", {ArrayOf({1, 2, 3}), ArrayOf({3, 1}), ArrayOf({1})})),
            "[1]");
  EXPECT_EQ(ElementsText(Call("array_concat", {ArrayOf({1}), ArrayOf({}), ArrayOf({2, 3})})), "[1, 2, 3]");

  // Two texts with one CRC-32, undefined and the int32 1, the number 1 and
  // the int32 1: each pair is two values.
  ASSERT_EQ(CalcCRC_string("plumless"), CalcCRC_string("buckeroo"));
  const QJRValue undefinedValue;
  const QJRValue int32One = QJRValue::Int32(1);
  struct Pair {
    QJRValue a, b;
  } pairs[] = {
      {QJRValue("plumless"), QJRValue("buckeroo")}, {undefinedValue, int32One}, {QJRValue(1.0), int32One}};
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(ElementsText(pair.a) + " " + ElementsText(pair.b));
    // The second a must be recognised as a repeat although b, with the same hash, was added in
    // between.
    EXPECT_EQ(Call("array_unique", {ArrayOf({pair.a, pair.b, pair.a})}).pRefArray->m_length, 2);
    EXPECT_EQ(Call("array_union", {ArrayOf({pair.a}), ArrayOf({pair.b})}).pRefArray->m_length, 2);
    EXPECT_EQ(Call("array_intersection", {ArrayOf({pair.a}), ArrayOf({pair.b})}).pRefArray->m_length, 0);
    // b comes first and must not pass for a on its hash alone, while a must still be found after
    // it.
    EXPECT_EQ(Call("array_intersection", {ArrayOf({pair.b, pair.a}), ArrayOf({pair.a})}).pRefArray->m_length,
              1);
  }
}

TEST_F(ArrayOrder, EveryMessageOfAFailingCall) {
  // The argument count is checked before the kinds: one array alone gives the count message, an
  // array and a number give the kind message. The unset element is reported by the hashing, so
  // that text carries no built-in name.
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"array_concat", {ArrayOf({1})}, "array_concat :: needs at least 2 arguments to operate on"},
      {"array_union", {ArrayOf({1})}, "array_union :: needs at least 2 arguments to operate on"},
      {"array_intersection",
       {ArrayOf({1})},
       "array_intersection :: needs at least 2 arguments to operate on"},
      {"array_concat", {ArrayOf({1}), Number(2)}, "array_concat :: argument 1 is not an array"},
      {"array_unique", {ArrayOf({Raw(VALUE_UNSET)})}, "HASH argument is unset"},
      {"array_sort", {Number(1), BoolValue(1)}, "array_sort :: argument 0 is not an array"},
      {"array_shuffle_ext", {Text("a")}, "array_shuffle_ext :: argument 0 is not an array"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptErrorOf([&] { Call(c.name, c.args); }), c.message);
  }
}

}  // namespace
