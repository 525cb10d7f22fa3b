// The maths built-ins: one table of single results, then the functions
// whose errors, kinds or draws matter.
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Files/Function/Math/MathBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

using Maths = BuiltinTest;

// Runs the maths built-ins by name through Call or Real and checks values, error texts and the
// kind of the result. Plain functions share one table; separate tests cover the signs of zeros,
// domain errors, the adjustable epsilon, and min, max, choose and median. Two pieces of global
// state affect the outcome: the epsilon, which decides how far outside a domain an argument may
// lie, and the random generator, which is reseeded wherever a draw must be repeatable. The last
// test walks the function registry instead of a list of names.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;

struct Case {
  const char* name;
  std::initializer_list<double> arguments;
  double expected;
};

TEST_F(Maths, SingleResults) {
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Clamp applies the upper bound
  // last, so with swapped bounds 5 is first raised to 10, then cut to 0. An even count takes the
  // upper middle as median: 1, 2, 3, 4 gives 3. Sqrt of -0.000001 is 0 only while the epsilon is
  // wider than that.
  const Case cases[] = {
      {"round", {2.5}, 2},
      {"round", {3.5}, 4},
      {"round", {-2.5}, -2},
      {"round", {-0.5}, 0},
      {"round", {0.5}, 0},
      {"round", {1.5}, 2},
      {"round", {kInf}, kInf},
      {"round", {kNaN}, kNaN},
      {"round", {1e19}, 1e19},
      {"round", {-9223372036854775808.0}, -9223372036854775808.0},
      {"sign", {kNaN}, -1},
      {"sign", {-0.0}, 0},
      {"sign", {-3}, -1},
      {"sign", {0.001}, 1},
      {"abs", {-2}, 2},
      {"frac", {-2.75}, -0.75},
      {"floor", {-1.5}, -2},
      {"ceil", {-1.5}, -1},
      {"sqr", {-3}, 9},
      {"sqrt", {-0.000001}, 0},
      {"sqrt", {9}, 3},
      {"log2", {8}, std::log(8.0) / 0.6931471805599453},
      {"logn", {2, 8}, 3},
      {"log10", {1000}, 3},
      {"power", {2, 10}, 1024},
      {"arcsin", {1.000001}, kPi / 2},
      {"arccos", {-1.000001}, kPi},
      {"darcsin", {1}, 90},
      {"darccos", {0}, 90},
      {"dsin", {90}, 1},
      {"dcos", {180}, -1},
      {"degtorad", {180}, kPi},
      {"radtodeg", {kPi}, 180},
      {"arctan2", {1, 0}, kPi / 2},
      {"darctan2", {-1, 0}, -90},
      {"darctan", {1}, 45},
      {"clamp", {5, 10, 0}, 0},
      {"clamp", {-5, 0, 10}, 0},
      {"clamp", {15, 0, 10}, 10},
      {"lerp", {10, 20, 0.25}, 12.5},
      {"median", {4, 1, 3, 2}, 3},
      {"median", {5}, 5},
      {"median", {}, 0},
      {"mean", {1, 2, 6}, 3},
      {"mean", {}, 0},
      {"min", {}, 0},
      {"max", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty list has no first element to read, so the trace shows 0 for it.
    SCOPED_TRACE(c.arguments.size() > 0 ? *c.arguments.begin() : 0);
    const double got = Real(c.name, c.arguments);
    // The NaN and infinity rows can pass only through SameDouble, because subtracting them yields
    // NaN and the tolerance test is then false. The tolerance also lets -0.0 pass for 0, so signs
    // of zero need their own test.
    EXPECT_TRUE(SameDouble(got, c.expected) || std::fabs(got - c.expected) < 1e-12) << got;
  }
}

// Comparing with == cannot tell -0.0 from 0, hence signbit.
TEST_F(Maths, RoundGivesAPositiveZeroForSmallNegatives) {
  EXPECT_FALSE(std::signbit(Real("round", {-0.5})));
  EXPECT_FALSE(std::signbit(Real("round", {-0.25})));
}

TEST_F(Maths, OutOfDomainCallsRaiseTheirMessages) {
  // The degree variants report the name of the radian function. An excess of 0.1 is refused here,
  // while the table of single results accepts 1.000001.
  const struct {
    const char* name;
    double argument;
    const char* message;
  } cases[] = {
      {"sqrt", -0.1, "Cannot apply sqrt to negative number."},
      {"sqrt", kNaN, "Cannot apply sqrt to NaN"},
      {"arcsin", 1.1, "Error in function arcsin()."},
      {"arcsin", kNaN, "Error in function arcsin()."},
      {"darcsin", -1.1, "Error in function arcsin()."},
      {"arccos", 1.1, "Error in function arccos()."},
      {"darccos", kNaN, "Error in function arccos()."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf([&] { Call(c.name, {Number(c.argument)}); }), c.message);
  }
}

TEST_F(Maths, TheEpsilonWidensTheDomainsAndRefusesValuesOutsideZeroToOne) {
  // Zero is accepted but stored as 1e-11, so the same sqrt argument that gives 0 in the table of
  // single results now raises an error.
  Call("math_set_epsilon", {Number(0)});
  EXPECT_EQ(Real("math_get_epsilon", {}), 1e-11);
  EXPECT_EQ(ErrorOf([&] { Call("sqrt", {Number(-0.000001)}); }), "Cannot apply sqrt to negative number.");
  for (double refused : {1.0, -1.0, kNaN, 2.0}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(Call("math_set_epsilon", {Number(refused)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Real("math_get_epsilon", {}), 1e-11);
  }
  Call("math_set_epsilon", {Number(0.5)});
  EXPECT_EQ(g_KZLMathEpsilon, 0.5);
  // With an epsilon of 0.5 the domain reaches 1.5, so 1.4 counts as 1, whose arccos is 0.
  EXPECT_EQ(Real("arccos", {1.4}), 0);
}

TEST_F(Maths, MinAndMaxReturnTheWinningArgumentItself) {
  // The string "2" compares as the number 2 and wins over 3; the equal number after it does not
  // replace it, so the result is still a string.
  const RValue& smallest = Call("min", {Number(3), Text("2"), Number(2)});
  ASSERT_EQ(smallest.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_StringText(&smallest), "2");
  const RValue& first = Call("max", {Number(1), Int32Value(1)});
  EXPECT_EQ(first.Kind(), VALUE_REAL) << "equal values keep the earlier argument";
  const RValue& largest = Call("max", {Int32Value(1), Number(4), Int32Value(3)});
  EXPECT_EQ(largest.Kind(), VALUE_REAL);
  EXPECT_EQ(largest.val, 4);
  EXPECT_TRUE(std::isnan(Call("min", {Number(kNaN), Number(1)}).val)) << "a NaN first is never replaced";
  EXPECT_EQ(Call("max", {Number(1), Number(kNaN)}).val, 1) << "a NaN later never wins";
  EXPECT_EQ(ErrorOf([&] { Call("min", {Number(1), Text("abc")}); }).empty(), false);
}

TEST_F(Maths, DirectMinMaxAndChooseTakeValuePointers) {
  RValue values[3] = {Number(5), Text("1"), Number(3)};
  RValue* pointers[3] = {&values[0], &values[1], &values[2]};
  QJRValue result;
  QJKZL_min(result, 3, pointers);
  EXPECT_EQ(result.Kind(), VALUE_STRING);
  QJKZL_max(result, 3, pointers);
  EXPECT_EQ(result.val, 5);
  QJKZL_choose(result, 3, pointers);
  // The generator is not seeded here, so any of the three arguments may come back, and only the
  // kind can be checked.
  EXPECT_TRUE(result.Kind() == VALUE_REAL || result.Kind() == VALUE_STRING);
  // Of the three values only the string holds memory to release, and the pointers must not be used
  // for it afterwards.
  FREE_RValue(&values[1]);
  EXPECT_EQ(QJKZL_abs(-0.0), 0);
  EXPECT_FALSE(std::signbit(QJKZL_abs(-0.0)));
  EXPECT_EQ(QJKZL_sign(kNaN), -1);
  EXPECT_EQ(QJKZL_clamp(5, 10, 0), 0);
  EXPECT_EQ(QJKZL_degtorad(180), kPi);
  EXPECT_EQ(QJKZL_sins(0), 0);
  EXPECT_EQ(QJKZL_cos(0), 1);
}

TEST_F(Maths, ChooseTakesOneDrawAndCopiesThatArgument) {
  InitRandom(42);
  // A rehearsal from the same seed: the first draw predicts the choice, and the second is what the
  // generator must yield next if choose took exactly one draw.
  const uint32_t index = QJRandom(3);
  const uint32_t next = QJRandom();
  InitRandom(42);
  const RValue& picked = Call("choose", {Number(10), Number(20), Number(30)});
  // The argument at index i is 10 * (i + 1), so index 1 must give 20.
  EXPECT_EQ(picked.val, 10.0 * (index + 1));
  EXPECT_EQ(QJRandom(), next);
  EXPECT_EQ(Real("choose", {}), 0);
}

TEST_F(Maths, MedianIsTheSameWhateverTheOrderWhenNaNTakesPart) {
  // NaNs sort after the numbers: 1, 2, 3, NaN, NaN has 3 in the middle, where NaNs in front would
  // give 1. A plain less-than is no valid sort order once NaN is present, so the result could
  // depend on the argument order.
  const double sorted = Real("median", {kNaN, 1, 3, 2, kNaN});
  EXPECT_EQ(sorted, 3);
  EXPECT_EQ(Real("median", {2, kNaN, 3, kNaN, 1}), sorted);
  EXPECT_EQ(Real("median", {3, 2, 1, kNaN, kNaN}), sorted);
  EXPECT_TRUE(std::isnan(Real("median", {kNaN, kNaN, 1})));
}

// A method value or script_execute can call a built-in with fewer arguments
// than it registered; every built-in of the group reads the missing ones as
// undefined instead of past the array: the call does what the call with
// undefined in their place does. Those that count their arguments answer a
// short call their own way.
TEST_F(Maths, MissingArgumentsReadAsUndefined) {
  const std::set<std::string> counting = {"instanceof",       "array_equals",    "array_copy",
                                          "array_create_ext", "string_trim",     "string_trim_start",
                                          "string_trim_end",  "weak_ref_create", "weak_ref_alive"};
  // The error message, or the result as text.
  auto outcome = [this](const char* name, const std::vector<RValue>& arguments) {
    // Reseeding before each call lets functions that draw random numbers give the same outcome for
    // the short and the padded call.
    InitRandom(0);
    std::string text = "no error";
    const std::string error = ErrorOf([&] { text = TextForm(Call(name, arguments)); });
    return error.empty() ? text : "error: " + error;
  };
  for (int index = 0; index < the_numb; ++index) {
    const RFunction& function = the_functions[index];
    if (counting.count(function.f_name) != 0) continue;
    // For two registered arguments this compares () with (undefined, undefined), then (1) with (1,
    // undefined). A registered count of 0 or -1 skips the loop.
    for (int given = 0; given < function.f_argnumb; ++given) {
      SCOPED_TRACE(std::string(function.f_name) + " with " + std::to_string(given));
      std::vector<RValue> fewer, padded;
      for (int i = 0; i < function.f_argnumb; ++i) {
        if (i < given) fewer.push_back(Number(1));
        padded.push_back(i < given ? Number(1) : Raw(VALUE_UNDEFINED));
      }
      EXPECT_EQ(outcome(function.f_name, fewer), outcome(function.f_name, padded));
    }
  }
}

}  // namespace
