// The runner's one pseudo-random generator: WELL512a over a 16-word state.
//
// The whole state can be copied out and back in, which keeps peers of a
// rollback session drawing the same numbers. Main thread only.
#pragma once

#include <cstdint>

struct RndState {
  uint32_t state[16];
  uint32_t index;
  uint32_t seed;
};

extern uint32_t g_RndIndex;   // current position in the state, 0..15
extern uint32_t g_nRandSeed;  // the last seed given to InitRandom

void InitRandom(uint32_t seed);

uint32_t QJRandom();               // the next 32-bit number
int32_t iQJRandom();               // the next number with its top bit cleared
double fQJRandom(double x);        // the next number scaled into [0, x)
uint32_t QJRandom(int32_t bound);  // the next number reduced into [0, |bound|); 0 for bound 0

void GetRndState(RndState* out);
void SetRndState(const RndState* in);

// Set while a rollback multiplayer game runs: the seed must not change then,
// or the peers' generators would part ways.
extern bool g_randomSeedGuard;

// Two raw draws: the first gives the low 32 bits, the low 31 bits of the
// second the high bits. Never negative.
uint64_t Random_Draw63();

// A whole number between 0 and n, both included (n .. 0 for a negative n).
// Two raw draws.
int64_t Random_UpTo(int64_t n);
// A whole number between a and b, both included, in either order. Two raw draws.
int64_t Random_Between(int64_t a, int64_t b);
// A real from the lower of a and b up to, not including, the higher. One raw draw.
double Random_RealBetween(double a, double b);
// A number in [0, |n|) carrying the sign of n; 0 for n = 0. Two raw draws.
int64_t iScript_Random(int64_t n);

// The seed randomize takes from the clock: the microseconds of the timing
// start plus those since it, low and high halves mixed.
uint32_t Random_ClockSeed();
