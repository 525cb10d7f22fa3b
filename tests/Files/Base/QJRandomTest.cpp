#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "Files/Base/QJRandom.h"

namespace {

// Taken during static initialisation, before any test draws a number.
const RndState g_stateAtStart = [] {
  RndState s;
  GetRndState(&s);
  return s;
}();

const uint32_t kSeedZeroState[16] = {38,   162,   567,   1890,  6210, 20317, 849, 2811,
                                     9218, 30140, 32927, 42028, 6212, 20324, 872, 2886};

// First outputs after InitRandom(0) and InitRandom(12345), from an independent
// implementation of the generator; saved states and rollback peers depend on
// exactly this stream.
const uint32_t kSeedZeroStream[8] = {0xCF0C5FECu, 0xE6E40FCEu, 0x4D8D590Eu, 0xEE447205u,
                                     0x8CA676E8u, 0x53EA9F82u, 0x77E5A50Eu, 0xA138BB3Du};
const uint32_t kSeed12345Stream[4] = {0x9F2E1BC8u, 0xEA6D9B00u, 0x3610B680u, 0x57740F7Fu};

void ExpectState(const RndState& s, const uint32_t (&words)[16], uint32_t index, uint32_t seed) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.state[i], words[i]) << "word " << i;
  EXPECT_EQ(s.index, index);
  EXPECT_EQ(s.seed, seed);
}

TEST(QJRandomTest, ProcessStartsInTheSeedZeroState) {
  ExpectState(g_stateAtStart, kSeedZeroState, 0, 0);
  InitRandom(0);
  RndState seeded;
  GetRndState(&seeded);
  ExpectState(seeded, kSeedZeroState, 0, 0);
}

TEST(QJRandomTest, SeededStreamsMatchTheReferenceAndRepeat) {
  for (int round = 0; round < 2; ++round) {
    InitRandom(0);
    for (uint32_t expected : kSeedZeroStream) EXPECT_EQ(QJRandom(), expected);
    InitRandom(12345);
    for (uint32_t expected : kSeed12345Stream) EXPECT_EQ(QJRandom(), expected);
  }
  EXPECT_EQ(g_nRandSeed, 12345u);
}

TEST(QJRandomTest, SavingAndRestoringTheStateReplaysTheSameDraws) {
  InitRandom(777);
  for (int i = 0; i < 5; ++i) QJRandom();
  RndState saved;
  GetRndState(&saved);
  std::vector<uint32_t> first;
  for (int i = 0; i < 40; ++i) first.push_back(QJRandom());  // wraps the 16-word index

  InitRandom(1);  // a different seed and position in between
  SetRndState(&saved);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(QJRandom(), first[i]) << i;
  EXPECT_EQ(g_nRandSeed, 777u);
}

TEST(QJRandomTest, EveryDerivedDrawTakesOneStep) {
  RndState saved;
  InitRandom(99);
  GetRndState(&saved);
  std::vector<uint32_t> raw;
  for (int i = 0; i < 8; ++i) raw.push_back(QJRandom());

  SetRndState(&saved);
  EXPECT_EQ(iQJRandom(), static_cast<int32_t>(raw[0] & 0x7FFFFFFFu));
  EXPECT_EQ(fQJRandom(1.0), raw[1] * 2.3283064365386963e-10);
  EXPECT_EQ(fQJRandom(10.0), raw[2] * 2.3283064365386963e-10 * 10.0);
  EXPECT_EQ(QJRandom(6), raw[3] % 6u);
  EXPECT_EQ(QJRandom(-6), raw[4] % 6u);
  EXPECT_EQ(QJRandom(0), 0u);  // no valid bound: 0, still one step
  EXPECT_EQ(QJRandom(INT32_MIN), raw[6] % 0x80000000u);
  EXPECT_EQ(QJRandom(), raw[7]);
}

TEST(QJRandomTest, BoundedDrawsStayInRange) {
  InitRandom(4242);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_LT(QJRandom(6), 6u);
    EXPECT_LT(QJRandom(-6), 6u);
    const double f = fQJRandom(3.5);
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 3.5);
    EXPECT_GE(iQJRandom(), 0);
  }
  // The largest step output still scales below the bound.
  EXPECT_LT(4294967295.0 * 2.3283064365386963e-10 * 1e9, 1e9);
}

TEST(QJRandomTest, RestoringAStateWithABadIndexStaysInsideTheState) {
  RndState s;
  InitRandom(5);
  GetRndState(&s);
  s.index = 1000;  // a corrupt saved state, e.g. from a peer
  SetRndState(&s);
  EXPECT_LT(g_RndIndex, 16u);
  QJRandom();
  EXPECT_LT(g_RndIndex, 16u);
}

}  // namespace
