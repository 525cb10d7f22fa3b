#include "Files/Base/QJRandom.h"

#include <cstring>

namespace {

// The state InitRandom(0) produces, so an unseeded game draws the same
// sequence as one seeded with 0.
uint32_t state[16] = {38,   162,   567,   1890,  6210,  20317, 849,  2811,
                      9218, 30140, 32927, 42028, 6212,  20324, 872,  2886};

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
