// Random numbers: the built-ins and direct entries against a model of the
// raw draws, ranges in either order, and the seed and its guard.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "Files/Base/QJRandom.h"
#include "Files/Function/Math/RandomBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Platform/FakeClock.h"

namespace {

using Random = BuiltinTest;

// What each call should give, computed from raw draws only: a real call
// takes one draw, an integer call two (low 32 bits, then 31 high bits).
class DrawModel {
 public:
  // The start state is copied, so the model advances on its own, apart from the live generator.
  explicit DrawModel(const RndState& start) : m_state(start) {}
  // The factor is 2 to the power -32, so a 32-bit draw lands in [0, 1): even the largest,
  // 4294967295, stays below 1.
  double Unit() { return Raw() * 2.3283064365386963e-10; }
  // The low half is drawn in its own statement because the operands of | have no fixed order.
  // Masking the top bit keeps the result within int64_t: draws of 5 and 0x80000001 give 2^32 + 5.
  uint64_t Draw63() {
    const uint64_t low = Raw();
    return low | (static_cast<uint64_t>(Raw() & 0x7FFFFFFFu) << 32);
  }

  const RndState& State() const { return m_state; }

 private:
  // Raw draws replayed from the saved state through the generator itself;
  // the model's part is the way the built-ins combine them.
  uint32_t Raw() {
    // The live state is set aside, the model's state put in for one draw, and the live state put
    // back. Without the last step the model would disturb the generator under test.
    RndState now;
    GetRndState(&now);
    SetRndState(&m_state);
    const uint32_t value = QJRandom();
    GetRndState(&m_state);
    SetRndState(&now);
    return value;
  }
  RndState m_state;
};

TEST_F(Random, MixedCallsMatchAModelOfTheRawDraws) {
  Call("random_set_seed", {Number(12345)});
  RndState start;
  GetRndState(&start);
  DrawModel model(start);
  // A separate generator picks the cases, so choosing them costs no draws from the one under test,
  // and the fixed seed repeats them on each run.
  std::mt19937 pick(7);
  for (int i = 0; i < 100000; ++i) {
    SCOPED_TRACE(i);
    const int kind = static_cast<int>(pick() % 8);
    const int64_t a = static_cast<int64_t>(pick() % 2001) - 1000;
    const int64_t b = static_cast<int64_t>(pick() % 2001) - 1000;
    const double x = static_cast<double>(a) / 7;
    const uint64_t ua = static_cast<uint64_t>(a < 0 ? -a : a);
    const int64_t low = a < b ? a : b;
    // Both ends count: a = 3 and b = -2 give low = -2 and a span of 6.
    const uint64_t span = static_cast<uint64_t>((a < b ? b : a) - low) + 1;
    switch (kind) {
      case 0:
        // The two sides may be evaluated in either order, because the model leaves the live state
        // as it found it.
        ASSERT_EQ(Real("random", {x}), x * model.Unit());
        break;
      case 1:
        ASSERT_EQ(QJKZL_random(x), x * model.Unit());
        break;
      case 2: {
        const double lo = std::fmin(x, b), hi = std::fmax(x, b);
        ASSERT_EQ(Real("random_range", {x, double(b)}), lo + (hi - lo) * model.Unit());
        break;
      }
      case 3: {
        const double lo = std::fmin(x, b), hi = std::fmax(x, b);
        ASSERT_EQ(QJKZL_random_range(x, b), lo + (hi - lo) * model.Unit());
        break;
      }
      case 4: {
        // The limit itself can be drawn, hence ua + 1: for a = -3, r runs from 0 to 3 and the
        // result from -3 to 0.
        const int64_t r = static_cast<int64_t>(model.Draw63() % (ua + 1));
        ASSERT_EQ(Real("irandom", {double(a)}), double(a < 0 ? -r : r));
        break;
      }
      case 5: {
        const int64_t r = static_cast<int64_t>(model.Draw63() % (ua + 1));
        ASSERT_EQ(QJKZL_irandom(a), double(a < 0 ? -r : r));
        break;
      }
      case 6:
        ASSERT_EQ(Real("irandom_range", {double(a), double(b)}),
                  double(low + int64_t(model.Draw63() % span)));
        break;
      default:
        ASSERT_EQ(QJKZL_irandom_range(a, b), double(low + int64_t(model.Draw63() % span)));
        break;
    }
  }
  // Both sides consumed the same number of raw draws.
  RndState actual;
  GetRndState(&actual);
  EXPECT_EQ(actual.index, model.State().index);
  EXPECT_EQ(0, std::memcmp(actual.state, model.State().state, sizeof actual.state));
}

TEST_F(Random, RangesHoldInEitherOrderOfTheEnds) {
  Call("random_set_seed", {Number(99)});
  bool seen[4] = {};
  for (int i = 0; i < 2000; ++i) {
    const double down = Real("irandom", {-3});
    ASSERT_TRUE(down >= -3 && down <= 0 && down == std::floor(down)) << down;
    const double between = Real("irandom_range", {7, 4});
    ASSERT_TRUE(between >= 4 && between <= 7 && between == std::floor(between)) << between;
    // The assertion above keeps the index within 0 to 3. Over 2000 rounds all four values have to
    // turn up, both ends included.
    seen[static_cast<int>(between) - 4] = true;
    const double real = Real("random_range", {5, 2});
    ASSERT_TRUE(real >= 2 && real < 5) << real;
    const double negative = Real("random", {-10});
    ASSERT_TRUE(negative > -10 && negative <= 0) << negative;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
  EXPECT_EQ(Real("irandom_range", {3, 3}), 3);
  EXPECT_EQ(Real("random", {0}), 0);
  EXPECT_EQ(Real("irandom", {0}), 0);
}

TEST_F(Random, TheEndsOfTheIntegerRangeNeitherOverflowNorLeaveTheRange) {
  for (int i = 0; i < 100; ++i) {
    const int64_t up = Random_UpTo(INT64_MAX);
    EXPECT_GE(up, 0);
    // The magnitude of INT64_MIN is 2^63, one more than int64_t can hold.
    const int64_t down = Random_UpTo(INT64_MIN);
    EXPECT_LE(down, 0);
    // This range has 2^64 values, a count that wraps to 0 in 64 bits and cannot serve as a
    // divisor. Every int64_t is a valid answer, so the call only has to complete.
    const int64_t anywhere = Random_Between(INT64_MIN, INT64_MAX);
    (void)anywhere;
    EXPECT_LE(Random_Between(INT64_MAX - 1, INT64_MAX), INT64_MAX);
    EXPECT_GE(Random_Between(INT64_MAX - 1, INT64_MAX), INT64_MAX - 1);
  }
  EXPECT_GE(QJKZL_irandom(INT64_MAX), 0);
  EXPECT_LE(QJKZL_irandom(INT64_MIN), 0);
}

TEST_F(Random, ScriptRandomCarriesTheSignAndAnswersZeroForZero) {
  RndState start;
  GetRndState(&start);
  EXPECT_EQ(iScript_Random(0), 0);
  RndState after;
  GetRndState(&after);
  EXPECT_NE(after.index, start.index) << "0 still takes its two draws";
  for (int i = 0; i < 1000; ++i) {
    // Unlike irandom, the limit is excluded: -5 gives -4 to 0.
    const int64_t down = iScript_Random(-5);
    ASSERT_TRUE(down > -5 && down <= 0) << down;
    const int64_t up = iScript_Random(5);
    ASSERT_TRUE(up >= 0 && up < 5) << up;
  }
}

TEST_F(Random, ASeedReproducesTheSequenceAndReadsBack) {
  // The seed lies above the int32 maximum but within uint32, so reading it back shows that it is
  // not squeezed through a signed 32-bit value.
  EXPECT_EQ(Real("random_set_seed", {4000000000.0}), 0);
  EXPECT_EQ(Real("random_get_seed", {}), 4000000000.0);
  const double first = Real("random", {1000});
  const double second = Real("irandom", {1000000});
  Call("random_set_seed", {Number(4000000000.0)});
  EXPECT_EQ(Real("random", {1000}), first);
  EXPECT_EQ(Real("irandom", {1000000}), second);
}

TEST_F(Random, RandomizeMixesTheClockIntoTheSeed) {
  FakeClock clock(0x123456789ABCDEFll);
  Timing_Init();
  clock.Advance(0x1000000001ll);
  // t = the start plus the time since it: the clock's reading itself.
  const uint64_t t = 0x123456789ABCDEFull + 0x1000000001ull;
  const uint32_t low = static_cast<uint32_t>(t), high = static_cast<uint32_t>(t >> 32);
  // Here t is 0x0123457789ABCDF0. The halves add up to 0x8ACF1367, the low half with its 16-bit
  // parts swapped is 0xCDF089AB, and the exclusive or gives 0x473F9ACC.
  const uint32_t expected = (high + low) ^ ((low << 16) | (low >> 16));
  EXPECT_EQ(Real("randomize", {}), expected);
  EXPECT_EQ(Real("random_get_seed", {}), expected);
  EXPECT_EQ(Real("randomise", {}), expected) << "a fixed clock gives a fixed seed";
  // The fake clock is local, so it is detached before it goes out of scope, and timing is then
  // started afresh.
  Timing_SetClock(nullptr);
  Timing_Init();
}

TEST_F(Random, TheGuardKeepsTheSeed) {
  Call("random_set_seed", {Number(77)});
  g_randomSeedGuard = true;
  for (const char* name : {"random_set_seed", "randomize", "randomise"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] { Call(name, {Number(5)}); }), "The random number seed is set to be read-only");
    EXPECT_EQ(g_nRandSeed, 77u);
  }
}

}  // namespace
