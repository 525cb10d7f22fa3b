#include "Files/Base/QJRandom.h"

#include <cstring>

#include "Platform/Timing.h"

namespace {

// The state InitRandom(0) produces, so an unseeded game draws the same
// sequence as one seeded with 0.
uint32_t state[16] = {38,   162,   567,   1890,  6210, 20317, 849, 2811,
                      9218, 30140, 32927, 42028, 6212, 20324, 872, 2886};

// One WELL512a step; its output is the word it writes last.
uint32_t Step() {
  uint32_t i = g_RndIndex;
  uint32_t a = state[i];
  uint32_t t = state[(i + 13) & 15];
  const uint32_t b = a ^ t ^ (a << 16) ^ (t << 15);
  t = state[(i + 9) & 15];
  t ^= t >> 11;
  a = b ^ t;
  state[i] = a;
  // The tempering mask is this generator's own constant; saved states and
  // rollback peers depend on it, so it must not be "corrected".
  const uint32_t d = a ^ ((a << 5) & 0xDA442D20u);
  i = (i + 15) & 15;
  g_RndIndex = i;
  a = state[i];
  state[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (t << 28);
  return state[i];
}

}  // namespace

uint32_t g_RndIndex = 0;
uint32_t g_nRandSeed = 0;

void InitRandom(uint32_t seed) {
  g_nRandSeed = seed;
  uint32_t v = seed;
  for (uint32_t& word : state) {
    v = (v * 214013u + 2531011u) >> 16;
    word = v;
  }
  g_RndIndex = 0;
}

uint32_t QJRandom() { return Step(); }

int32_t iQJRandom() { return static_cast<int32_t>(Step() & 0x7FFFFFFFu); }

double fQJRandom(double x) {
  double unit = static_cast<double>(Step()) * 2.3283064365386963e-10;
  if (x != 1.0) unit *= x;
  return unit;
}

uint32_t QJRandom(int32_t bound) {
  const uint32_t u = Step();
  // Magnitude taken in unsigned arithmetic so INT32_MIN has one too.
  const uint32_t magnitude = bound < 0 ? 0u - static_cast<uint32_t>(bound) : static_cast<uint32_t>(bound);
  // A bound of 0 has no valid result; 0 is the least surprising answer and the
  // step is still taken so every draw consumes exactly one number.
  if (magnitude == 0) return 0;
  return u % magnitude;
}

void GetRndState(RndState* out) {
  std::memcpy(out->state, state, sizeof(state));
  out->index = g_RndIndex;
  out->seed = g_nRandSeed;
}

void SetRndState(const RndState* in) {
  std::memcpy(state, in->state, sizeof(state));
  g_RndIndex = in->index & 15;
  g_nRandSeed = in->seed;
}

bool g_randomSeedGuard = false;

namespace {

// The magnitude of a 64-bit number, defined for INT64_MIN too.
uint64_t Magnitude(int64_t n) { return n < 0 ? 0u - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// r mod |modulus| with the sign of the modulus' direction; r is below 2^63,
// so the remainder always fits a signed result.
int64_t Signed(uint64_t remainder, bool negative) {
  const int64_t value = static_cast<int64_t>(remainder);
  return negative ? -value : value;
}

}  // namespace

uint64_t Random_Draw63() {
  const uint64_t low = QJRandom();
  const uint64_t high = QJRandom() & 0x7FFFFFFFu;
  return (high << 32) | low;
}

int64_t Random_UpTo(int64_t n) {
  const uint64_t r = Random_Draw63();
  // |n| + 1 in unsigned arithmetic: n + 1 (or n - 1) would overflow at the
  // ends of the range. It never wraps to 0 because |n| is at most 2^63.
  const uint64_t span = Magnitude(n) + 1;
  return Signed(r % span, n < 0);
}

int64_t Random_Between(int64_t a, int64_t b) {
  const int64_t low = a < b ? a : b;
  const int64_t high = a < b ? b : a;
  const uint64_t r = Random_Draw63();
  // The whole 64-bit range wraps the span to 0; every draw then fits.
  const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
  const uint64_t offset = span == 0 ? r : r % span;
  return static_cast<int64_t>(static_cast<uint64_t>(low) + offset);
}

double Random_RealBetween(double a, double b) {
  const double span = a < b ? b - a : a - b;
  const double low = a < b ? a : b;
  return low + span * fQJRandom(1.0);
}

int64_t iScript_Random(int64_t n) {
  const uint64_t r = Random_Draw63();
  if (n == 0) return 0;
  return Signed(r % Magnitude(n), n < 0);
}

uint32_t Random_ClockSeed() {
  const uint64_t t = static_cast<uint64_t>(Timing_Time()) + static_cast<uint64_t>(Timing_Start());
  const uint32_t low = static_cast<uint32_t>(t);
  const uint32_t high = static_cast<uint32_t>(t >> 32);
  return (high + low) ^ ((low << 16) | (low >> 16));
}
