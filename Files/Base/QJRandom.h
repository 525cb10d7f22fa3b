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

uint32_t QJRandom();              // the next 32-bit number
int32_t iQJRandom();              // the next number with its top bit cleared
double fQJRandom(double x);       // the next number scaled into [0, x)
uint32_t QJRandom(int32_t bound); // the next number reduced into [0, |bound|); 0 for bound 0

void GetRndState(RndState* out);
void SetRndState(const RndState* in);
