// Emitters, seeded: the emission routine's counts, regions and frames of
// reference, the slot rules, and the timing of delays and streams.
#include <cmath>

#include "Files/Base/Setting.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Step/Step.h"
#include "tests/Files/Particle/ParticleTestSupport.h"

namespace {

using particle_test::ParticleTest;

class ParticleEmitters : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    // The argument is the life in steps. It is long enough that no particle dies in a test that
    // keeps it, so live counts equal what was emitted.
    m_type = PlainType(1000000);
    m_system = SystemWithEmitter(&m_emitter);
  }
  // Bursts `n` once per trial into a fresh array; the counts seen.
  std::vector<int> Trials(int trials, float n) {
    std::vector<int> counts;
    for (int i = 0; i < trials; ++i) {
      ParticleSystem_Particles_Clear(m_system);
      ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, n);
      counts.push_back(Live(m_system, m_emitter));
    }
    return counts;
  }
  int m_type = -1, m_system = -1, m_emitter = -1;
};

TEST_F(ParticleEmitters, CountsFromDensitiesChancesAndFractions) {
  struct Case {
    const char* what;
    bool relative;
    float number;
    double expectedMean;
    int most;
  };
  const Case cases[] = {
      {"relative 100 x 100 with number 1 is 0.3 per emission", true, 1, 0.3, 1},
      {"-4 is one in four", false, -4, 0.25, 1},
      {"2.5 is two or three", false, 2.5f, 2.5, 3},
      {"between -1 and 0 is always one", false, -0.5f, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem_Emitter_Region(m_system, m_emitter, 0, 100, 0, 100, kEmitterShapeRectangle,
                                  kEmitterDistributionLinear);
    ParticleSystem_Emitter_Relative(m_system, m_emitter, c.relative);
    const std::vector<int> counts = Trials(4000, c.number);
    double sum = 0;
    for (int count : counts) {
      EXPECT_LE(count, c.most);
      // The cast drops the fraction: 0.3 and 0.25 allow 0, 2.5 requires at least 2, and 1.0 with a
      // most of 1 allows exactly one.
      EXPECT_GE(count, int(c.expectedMean));
      sum += count;
    }
    // Over 4000 trials the mean of the 2.5 case has a standard deviation of about 0.008, so 0.03
    // leaves nearly four of them.
    EXPECT_NEAR(sum / double(counts.size()), c.expectedMean, 0.03);
  }
}

TEST_F(ParticleEmitters, CountsNoArrayCanHoldEmitNothingAndSaySoOnce) {
  // 3e9 is above the largest 32-bit int, 2147483647, and infinity and NaN have no integer value,
  // so these have to be refused before any conversion to int.
  for (float n : {3e9f, -3e9f, INFINITY, NAN}) {
    SCOPED_TRACE(n);
    m_console.text.clear();
    ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, n);
    EXPECT_EQ(Live(m_system, m_emitter), 0);
    EXPECT_EQ(Emitter(m_system, m_emitter)->array.capacity, 0);
    EXPECT_NE(Console().find("out of range; nothing emitted\n"), std::string::npos) << Console();
    // The first line break is also the last character, so exactly one line was written.
    EXPECT_EQ(Console().find('\n'), Console().size() - 1) << Console();
  }
}

TEST_F(ParticleEmitters, ARefusedArrayEmitsNothingAndKeepsTheParticles) {
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 3);
  Particle_SetArrayAllocator([](void*, size_t) -> void* { return nullptr; });
  m_console.text.clear();
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 500);
  Particle_SetArrayAllocator(nullptr);
  EXPECT_EQ(Live(m_system, m_emitter), 3);
  // Growth asks for the needed count plus 100: 3 + 100 = 103 from the first burst, and 3 + 500 +
  // 100 = 603 in the refused request. The old array stays in place when the request fails.
  EXPECT_EQ(Emitter(m_system, m_emitter)->array.capacity, 103);
  EXPECT_EQ(Console(), "Particle array could not grow to 603 records; nothing emitted\n");
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 500);
  EXPECT_EQ(Live(m_system, m_emitter), 503);
}

TEST_F(ParticleEmitters, ArraysGrowByAtLeastAHundredAndReuseRecords) {
  const int brief = PlainType(1);
  ParticleSystem_Emitter_Burst(m_system, m_emitter, brief, 1);
  EXPECT_EQ(Emitter(m_system, m_emitter)->array.capacity, 101);
  // 1 live and 100 new make 101, equal to the capacity, and the array grows all the same, to 201:
  // reaching the capacity is enough.
  ParticleSystem_Emitter_Burst(m_system, m_emitter, brief, 100);
  EXPECT_EQ(Emitter(m_system, m_emitter)->array.capacity, 201);
  const RParticle* records = Emitter(m_system, m_emitter)->array.particles;
  ParticleSystem_Update(m_system);
  EXPECT_EQ(Live(m_system, m_emitter), 0);
  // The update ended the brief particles but kept the array, so 150 new ones fit in 201 records
  // without a new block.
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 150);
  EXPECT_EQ(Emitter(m_system, m_emitter)->array.particles, records);
  EXPECT_EQ(Emitter(m_system, m_emitter)->array.capacity, 201);
}

TEST_F(ParticleEmitters, RegionsShapesAndDistributions) {
  const float xmin = 0, xmax = 100, ymin = 0, ymax = 50;
  // 7 stands for an unknown distribution, which must still keep the particles inside the region
  // and the shape.
  for (int distribution : {0, 1, 2, 7}) {
    for (int shape : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "shape " << shape << " distribution " << distribution);
      ParticleSystem_Particles_Clear(m_system);
      ParticleSystem_Emitter_Region(m_system, m_emitter, xmin, xmax, ymin, ymax, shape, distribution);
      ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 400);
      ASSERT_EQ(Live(m_system, m_emitter), 400);
      double spread = 0;
      for (int i = 0; i < 400; ++i) {
        const RParticle& p = Particle(m_system, m_emitter, i);
        // Scaling both axes to 0..1 lets one set of bounds serve a region twice as wide as high:
        // the ellipse becomes a circle of radius 0.5, squared 0.25, and in the diamond the two
        // distances from the centre add up to at most 0.5. The extra 0.0001 allows for rounding.
        const float u = (p.x - xmin) / (xmax - xmin), v = (p.y - ymin) / (ymax - ymin);
        ASSERT_GE(u, 0);
        ASSERT_LE(u, 1);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1);
        if (shape == kEmitterShapeLine) {
          // The line runs from (0, 0) to (100, 50), a slope of 0.5.
          ASSERT_NEAR(p.y, p.x * 0.5f, 1e-4);
        }
        if (shape == kEmitterShapeEllipse) {
          ASSERT_LE((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f), 0.2501f);
        }
        if (shape == kEmitterShapeDiamond) {
          ASSERT_LE(std::fabs(u - 0.5f) + std::fabs(v - 0.5f), 0.5001f);
        }
        spread += std::fabs(u - 0.5f);
      }
      // Gaussian gathers near the middle, inverse gaussian near the edges.
      const double meanDistance = spread / 400;
      // For an even spread over the full width the mean distance from the middle is 0.25, so the
      // limits 0.17 and 0.3 lie on either side of it.
      if (distribution == kEmitterDistributionGaussian) {
        EXPECT_LT(meanDistance, 0.17);
      }
      if (distribution == kEmitterDistributionInvGaussian && shape == kEmitterShapeLine) {
        EXPECT_GT(meanDistance, 0.3);
      }
    }
  }
}

TEST_F(ParticleEmitters, GlobalSpacePlacesTheRegionThroughPositionAndMatrix) {
  ParticleType_Direction(m_type, 10, 10, 0, 0);
  ParticleSystem_GlobalSpace(m_system, true);
  ParticleSystem_Position(m_system, 5, 0);
  // A quarter turn clockwise on screen (a z rotation by -90 degrees):
  // (x, y) -> (-y, x), then moved by (100, 200).
  const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 200, 0, 1};
  ParticleSystem_SetMatrix(m_system, m);
  // Equal bounds pin the emission point to (10, 20). The position makes it (15, 20), the matrix
  // turns that to (-20, 15) and moves it to (80, 215). The direction turns with it, 10 - 90 = -80,
  // and is not wrapped to 0..360.
  ParticleSystem_Emitter_Region(m_system, m_emitter, 10, 10, 20, 20, kEmitterShapeRectangle, 0);
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 1);
  const RParticle& p = Particle(m_system, m_emitter, 0);
  EXPECT_FLOAT_EQ(p.x, 100 - 20);
  EXPECT_FLOAT_EQ(p.y, 200 + 15);
  EXPECT_FLOAT_EQ(p.direction, 10 - 90);
}

TEST_F(ParticleEmitters, DelaysAndIntervalsPickWholeFramesOrRealSeconds) {
  SEmitter* e = Emitter(m_system, m_emitter);
  std::vector<int> seen(10, 0);
  for (int i = 0; i < 1000; ++i) {
    // Each call draws a new delay from 0 to 9, the upper bound being left out. Each value is
    // expected about 100 times in 1000, and 50 is a loose floor.
    ParticleSystem_Emitter_Delay(m_system, m_emitter, 0, 10, kParticleUnitFrames);
    const double delay = e->delayRemaining;
    ASSERT_EQ(delay, std::floor(delay));
    ASSERT_GE(delay, 0);
    ASSERT_LE(delay, 9);
    ++seen[size_t(delay)];
  }
  for (int count : seen) EXPECT_GT(count, 50);
  ParticleSystem_Emitter_Delay(m_system, m_emitter, 10, 0, kParticleUnitFrames);  // either order
  EXPECT_LE(e->delayRemaining, 9);
  ParticleSystem_Emitter_Interval(m_system, m_emitter, 2, 2.5, kParticleUnitFrames);  // narrower than a frame
  EXPECT_EQ(e->intervalRemaining, 2);
  ParticleSystem_Emitter_Interval(m_system, m_emitter, 0.5, 0.75, kParticleUnitSeconds);
  EXPECT_GE(e->intervalRemaining, 0.5);
  EXPECT_LT(e->intervalRemaining, 0.75);
  EXPECT_NE(e->intervalRemaining, std::floor(e->intervalRemaining));
}

// Particles emitted by each of `updates` updates.
std::vector<int> EmittedPerUpdate(int system, int updates) {
  std::vector<int> emitted;
  for (int i = 0; i < updates; ++i) {
    // The difference equals the emission only while no particle dies in the update, so the type
    // must outlive the run.
    const int before = ParticleSystem_Particles_Count(system);
    ParticleSystem_Update(system);
    emitted.push_back(ParticleSystem_Particles_Count(system) - before);
  }
  return emitted;
}

// The parts build on each other: the stream set first goes on while delay and interval change. A
// wait of n frames ends on the nth update, which emits: interval 3 gives 0, 0, 2 and delay 2 gives
// 0, 2.
TEST_F(ParticleEmitters, StreamsEmitEveryUpdateOrAtTheirIntervalAfterTheirDelay) {
  ParticleSystem_Emitter_Stream(m_system, m_emitter, m_type, 2);
  EXPECT_EQ(EmittedPerUpdate(m_system, 3), (std::vector<int>{2, 2, 2}));

  ParticleSystem_Emitter_Interval(m_system, m_emitter, 3, 3, kParticleUnitFrames);
  EXPECT_EQ(EmittedPerUpdate(m_system, 6), (std::vector<int>{0, 0, 2, 0, 0, 2}));

  ParticleSystem_Emitter_Interval(m_system, m_emitter, 0, 0, kParticleUnitFrames);
  ParticleSystem_Emitter_Delay(m_system, m_emitter, 2, 2, kParticleUnitFrames);
  EXPECT_EQ(EmittedPerUpdate(m_system, 4), (std::vector<int>{0, 2, 2, 2}));

  // In seconds, with 0.25 s between frames.
  Setting<int64_t> delta(g_KZL_DeltaTime, 250000);
  // 250000 microseconds pass per update, so a wait of 0.5 seconds ends on the second one.
  ParticleSystem_Emitter_Delay(m_system, m_emitter, 0.5, 0.5, kParticleUnitSeconds);
  EXPECT_EQ(EmittedPerUpdate(m_system, 3), (std::vector<int>{0, 2, 2}));
  ParticleSystem_Emitter_Interval(m_system, m_emitter, 0.5, 0.5, kParticleUnitSeconds);
  EXPECT_EQ(EmittedPerUpdate(m_system, 4), (std::vector<int>{0, 2, 0, 2}));
}

TEST_F(ParticleEmitters, AStreamOfMinusFourEmitsOneInAboutFourUpdates) {
  ParticleSystem_Emitter_Stream(m_system, m_emitter, m_type, -4);
  const std::vector<int> emitted = EmittedPerUpdate(m_system, 4000);
  int total = 0;
  for (int count : emitted) {
    EXPECT_LE(count, 1);
    total += count;
  }
  // 4000 updates at one in four give 1000 on average, with a standard deviation of about 27, so 90
  // is a little over three of them.
  EXPECT_NEAR(total, 1000, 90);
}

TEST_F(ParticleEmitters, ABurstModeEmitterEmitsOnceWhenItsDelayEnds) {
  SEmitter* e = Emitter(m_system, m_emitter);
  // The mode changes what the stream settings do: type and number are used once, on the update
  // that ends the delay, and not again.
  e->mode = kEmitterModeBurst;
  ParticleSystem_Emitter_Stream(m_system, m_emitter, m_type, 3);
  ParticleSystem_Emitter_Delay(m_system, m_emitter, 2, 2, kParticleUnitFrames);
  EXPECT_EQ(EmittedPerUpdate(m_system, 4), (std::vector<int>{0, 3, 0, 0}));
}

TEST_F(ParticleEmitters, ADisabledEmitterNeitherBurstsNorStreams) {
  ParticleSystem_Emitter_Stream(m_system, m_emitter, m_type, 1);
  ParticleSystem_Emitter_Enable(m_system, m_emitter, false);
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 5);
  EXPECT_EQ(EmittedPerUpdate(m_system, 2), (std::vector<int>{0, 0}));
  EXPECT_EQ(ParticleSystem_Particles_Count(m_system), 0);
}

// Slot 0 still holds two particles after its emitter is destroyed, so new emitters take slots 1
// and 2. With a life of 3 the particles end on the third update, and the next emitter gets slot 0
// back, which makes three active.
TEST_F(ParticleEmitters, ADestroyedEmittersSlotWaitsForItsParticles) {
  ParticleType_Life(m_type, 3, 3);
  ParticleType_Speed(m_type, 1, 1, 0, 0);
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 2);
  ParticleSystem_Emitter_Destroy(m_system, m_emitter);
  EXPECT_FALSE(ParticleSystem_Emitter_Exists(m_system, m_emitter));
  EXPECT_EQ(ParticleEmitters_Active(), 0);
  EXPECT_EQ(ParticleSystem_Emitter_Create(m_system), 1);
  ParticleSystem_Emitter_Destroy(m_system, 1);  // nothing of its own: free at the next update

  ParticleSystem_Update(m_system);
  EXPECT_FLOAT_EQ(Particle(m_system, m_emitter, 0).x, 1);  // still moving
  EXPECT_EQ(ParticleSystem_Emitter_Create(m_system), 1);
  EXPECT_EQ(ParticleSystem_Emitter_Create(m_system), 2);
  ParticleSystem_Update(m_system);
  ParticleSystem_Update(m_system);
  EXPECT_EQ(Live(m_system, m_emitter), 0);
  EXPECT_EQ(ParticleSystem_Emitter_Create(m_system), m_emitter);
  EXPECT_EQ(ParticleEmitters_Active(), 3);
}

TEST_F(ParticleEmitters, StreamSettingsReachAnySlotInRangeAndReportBadHandles) {
  ParticleSystem_Emitter_Destroy(m_system, m_emitter);
  // The destroyed emitter's slot is still in the system's array, so the settings are stored
  // without a message. A missing system and an index past the last slot are what get reported.
  ParticleSystem_Emitter_Stream(m_system, m_emitter, 3, 7);
  EXPECT_EQ(Emitter(m_system, m_emitter)->type, 3);
  EXPECT_EQ(Emitter(m_system, m_emitter)->number, 7);
  EXPECT_EQ(Console(), "");
  ParticleSystem_Emitter_Stream(m_system + 1, 0, m_type, 1);
  ParticleSystem_Emitter_Stream(m_system, 1, m_type, 1);
  EXPECT_EQ(Console(),
            "part_emitter_stream :: particle system does not exist!\n"
            "part_emitter_stream :: specified emitter does not exist\n");
}

TEST_F(ParticleEmitters, ClearRestoresTheSettingsAndKeepsTheParticles) {
  ParticleSystem_Emitter_Burst(m_system, m_emitter, m_type, 4);
  ParticleSystem_Emitter_Region(m_system, m_emitter, 1, 2, 3, 4, 1, 2);
  ParticleSystem_Emitter_Stream(m_system, m_emitter, m_type, 5);
  ParticleSystem_Emitter_Enable(m_system, m_emitter, false);
  // The region, the number and the enabled flag were all moved off their defaults first, so a
  // setting left behind would show.
  ParticleSystem_Emitter_Clear(m_system, m_emitter);
  const SEmitter* e = Emitter(m_system, m_emitter);
  EXPECT_TRUE(e->created);
  EXPECT_TRUE(e->enabled);
  EXPECT_EQ(e->mode, kEmitterModeScript);
  EXPECT_EQ(e->number, 0);
  EXPECT_EQ(e->xmax, 0);
  EXPECT_EQ(e->shape, 0);
  EXPECT_EQ(e->type, 0);
  EXPECT_EQ(e->delay_unit, kParticleUnitFrames);
  EXPECT_EQ(e->array.live, 4);
}

}  // namespace
