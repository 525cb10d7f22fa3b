// The simulation, seeded: creation in the generator's draw order, ageing,
// spawning, motion with gravity and wiggles, colour, alpha and compaction.
#include <cmath>

#include "Files/Base/Setting.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Support/Colour.h"
#include "tests/Files/Particle/ParticleTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace {

using particle_test::ParticleTest;

// Each test starts with one persistent system that has no emitter. The first
// ParticleSystem_Particles_Create makes emitter 0, and that is the emitter At reads, so At is
// valid only once something has been created.
class ParticleSimulation : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    m_system = ParticleSystem_Create(-1, true);
  }
  void Updates(int count) {
    for (int i = 0; i < count; ++i) ParticleSystem_Update(m_system);
  }
  // The particles of the system's first emitter.
  RParticle& At(int i) { return Particle(m_system, 0, i); }
  int Count() { return ParticleSystem_Particles_Count(m_system); }
  int m_system = -1;
};

// Bursts one particle, rewinds the generator to the state saved before and repeats the draws by
// hand. An added, dropped or reordered draw in the creation code makes the replay go wrong, so
// this test has to change together with that order.
TEST_F(ParticleSimulation, TheFirstParticleOfABurstReplaysFromTheGeneratorInItsDrawOrder) {
  const int type = ParticleType_Create();
  ParticleType_Speed(type, 1, 3, 0, 0);
  ParticleType_Direction(type, 10, 50, 0, 0);
  ParticleType_Orientation(type, 0, 90, 0, 0, false);
  ParticleType_Life(type, 20, 40);
  ParticleType_Color_RGB(type, 10, 200, 20, 100, 30, 60);
  ParticleType_Size_X(type, 0.5f, 1.5f, 0, 0);
  ParticleType_Size_Y(type, 2, 3, 0, 0);
  ParticleType_Sprite(type, -1, true, false, true);
  const int emitter = ParticleSystem_Emitter_Create(m_system);
  ParticleSystem_Emitter_Region(m_system, emitter, 0, 100, 0, 50, kEmitterShapeRectangle, 0);

  RndState before;
  GetRndState(&before);
  ParticleSystem_Emitter_Burst(m_system, emitter, type, 1);
  // One more draw marks where the burst left the generator. The replay must arrive at the same
  // number, which catches extra draws whose results are not stored in the particle.
  const uint32_t nextAfterBurst = QJRandom();

  SetRndState(&before);
  auto r = [] { return fQJRandom(1.0); };
  // The two declarators are evaluated from left to right, so u, for x, is drawn before v, for y.
  const float u = float(r()), v = float(r());
  // A range is its minimum plus its width times the draw: for 1 to 3, a draw of 0.25 gives 1.5.
  const float speed = float(1 + 2 * r());
  const float direction = float(10 + 40 * r());
  const float angle = float(90 * r());
  // The fraction is cut off, not rounded: a draw of 0.99 gives 39.8 and so a life of 39.
  const int life = int(float(20 + 20 * r()));
  const int red = int(float(10 + 190 * r()));
  const int green = int(float(20 + 80 * r()));
  const int blue = int(float(30 + 30 * r()));
  // One draw serves both axes, each adding it to its own minimum: 0.25 gives an xsize of 0.75 and
  // a ysize of 2.25.
  const double size = r();
  const int frame = int(QJRandom(10000));
  const int seed = int(QJRandom(100000));
  EXPECT_EQ(QJRandom(), nextAfterBurst);

  ASSERT_EQ(Live(m_system, emitter), 1);
  const RParticle& p = Particle(m_system, emitter, 0);
  EXPECT_TRUE(p.alive);
  EXPECT_FLOAT_EQ(p.x, u * 100);
  EXPECT_FLOAT_EQ(p.y, v * 50);
  EXPECT_EQ(p.xprevious, p.x);
  EXPECT_FLOAT_EQ(p.speed, speed);
  EXPECT_FLOAT_EQ(p.direction, direction);
  EXPECT_FLOAT_EQ(p.angle, angle);
  EXPECT_EQ(p.lifetime, life);
  EXPECT_EQ(p.age, 0);
  // Red sits in the lowest byte: red 10, green 20 and blue 30 make 0x1E140A.
  EXPECT_EQ(p.colour, uint32_t(red | green << 8 | blue << 16));
  EXPECT_FLOAT_EQ(p.xsize, float(0.5 + size));
  EXPECT_FLOAT_EQ(p.ysize, float(2 + size));
  EXPECT_EQ(p.startFrame, frame);
  EXPECT_EQ(p.frame, float(frame));
  EXPECT_EQ(p.seed, seed);
  EXPECT_EQ(p.alpha, 1);
}

// An update raises the age and removes the particle once the age reaches its life: at age 9 of 10
// it still counts, at 10 it is gone.
TEST_F(ParticleSimulation, ALifeOfTenEndsAtTheTenthUpdate) {
  ParticleSystem_Particles_Create(m_system, 0, 0, PlainType(10), 1);
  Updates(9);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(At(0).age, 9);
  Updates(1);
  EXPECT_EQ(Count(), 0);
}

TEST_F(ParticleSimulation, DeadParticlesLeaveTheRestInCreationOrder) {
  const int brief = PlainType(1), lasting = PlainType(5);
  // Short and long lives alternate, so the dead lie between the living. Those made at x = 1, 3 and
  // 5 must close up without changing places, which puts x = 2i + 1 at index i.
  for (int i = 0; i < 6; ++i)
    ParticleSystem_Particles_Create(m_system, float(i), 0, i % 2 ? lasting : brief, 1);
  Updates(1);
  ASSERT_EQ(Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(i).x, float(2 * i + 1));
}

TEST_F(ParticleSimulation, GravityTurnsAndSpeedsUpTheMotion) {
  const int type = PlainType();
  ParticleType_Speed(type, 2, 2, 0, 0);
  ParticleType_Gravity(type, 0.5f, 270);
  ParticleSystem_Particles_Create(m_system, 10, 20, type, 1);
  Updates(1);
  // Gravity is added to the velocity before the move. Direction 270 points down, where y grows, so
  // (2, 0) becomes (2, 0.5): the speed is the root of 4.25, about 2.06, the direction about
  // 345.96, and the particle goes from (10, 20) to (12, 20.5).
  EXPECT_NEAR(At(0).speed, std::sqrt(4.25), 1e-5);
  EXPECT_NEAR(At(0).direction, 360 - std::atan2(0.5, 2) * 180 / M_PI, 1e-3);
  EXPECT_NEAR(At(0).x, 12, 1e-5);
  EXPECT_NEAR(At(0).y, 20.5, 1e-5);
  EXPECT_EQ(At(0).xprevious, 10);
  EXPECT_EQ(At(0).yprevious, 20);
  const float speed = At(0).speed, direction = At(0).direction;
  Updates(1);
  EXPECT_GT(At(0).speed, speed);
  EXPECT_LT(At(0).direction, direction);
  // The sideways speed of 2 remains, so the direction keeps falling towards 270 without getting
  // there.
  EXPECT_GT(At(0).direction, 270);
}

TEST_F(ParticleSimulation, StraightDownAndUpNeedNoArcTangent) {
  const int type = PlainType();
  ParticleType_Gravity(type, 1, 270);
  ParticleSystem_Particles_Create(m_system, 0, 0, type, 1);
  // The update reads gravity from the type, not from the particle, so this change reaches the
  // particle that already exists. From rest, one step gives it speed 1 and direction 90.
  ParticleType_Gravity(type, 1, 90);
  Updates(1);
  EXPECT_NEAR(At(0).speed, 1, 1e-5);
  EXPECT_EQ(At(0).direction, 90);
}

// The step-by-step moves of one particle of the type over `steps` updates.
std::vector<std::pair<float, float>> Moves(ParticleSimulation* test, int system, int type, int steps) {
  // Emitter 0 must be empty on entry, because the loop reads slot 0 and would otherwise follow an
  // older particle. The type must also outlive all the steps, or the slot would no longer hold the
  // particle.
  ParticleSystem_Particles_Create(system, 0, 0, type, 1);
  std::vector<std::pair<float, float>> moves;
  for (int i = 0; i < steps; ++i) {
    ParticleSystem_Update(system);
    const RParticle& p = ParticleSystem_Get(system)->emitters[0]->array.particles[0];
    moves.emplace_back(p.x - p.xprevious, p.y - p.yprevious);
  }
  (void)test;
  return moves;
}

TEST_F(ParticleSimulation, WigglesRepeatEveryTwentyFourAndTwentySteps) {
  struct Case {
    const char* what;
    float dirWiggle, speedWiggle;
    int period;
  };
  // Three periods are recorded so that each step of the first two can be compared with the one a
  // period later: with 24 steps, k runs to 47 and k + 24 to 71, the last of the 72 moves.
  for (const Case& c : {Case{"direction", 10, 0, 24}, Case{"speed", 0, 0.5f, 20}}) {
    SCOPED_TRACE(c.what);
    // Empties the emitter so that the particle made in Moves lands in slot 0.
    ParticleSystem_Particles_Clear(m_system);
    const int type = PlainType();
    ParticleType_Speed(type, 1, 1, 0, c.speedWiggle);
    ParticleType_Direction(type, 0, 0, 0, c.dirWiggle);
    const auto moves = Moves(this, m_system, type, 3 * c.period);
    // A particle that does not wiggle, or one that wiggles with half the period, would also pass
    // the comparison above. At least one step must therefore differ from the step half a period
    // later.
    bool halfPeriodDiffers = false;
    float lowest = 1e9f, highest = -1e9f;
    for (int k = 0; k < 2 * c.period; ++k) {
      EXPECT_NEAR(moves[size_t(k)].first, moves[size_t(k + c.period)].first, 1e-5) << k;
      EXPECT_NEAR(moves[size_t(k)].second, moves[size_t(k + c.period)].second, 1e-5) << k;
      if (std::fabs(moves[size_t(k)].second - moves[size_t(k + c.period / 2)].second) > 1e-3 ||
          std::fabs(moves[size_t(k)].first - moves[size_t(k + c.period / 2)].first) > 1e-3)
        halfPeriodDiffers = true;
      // A direction wiggle is read as the angle of the move, with y negated because it grows
      // downwards and the factor turning radians into degrees. A speed wiggle is read as the
      // length of the move.
      const float measure = c.dirWiggle != 0
                                ? std::atan2(-moves[size_t(k)].second, moves[size_t(k)].first) * 57.29578f
                                : std::hypot(moves[size_t(k)].first, moves[size_t(k)].second);
      lowest = std::min(lowest, measure);
      highest = std::max(highest, measure);
    }
    EXPECT_TRUE(halfPeriodDiffers);
    // The wave spans the whole amplitude on both sides.
    const float amplitude = c.dirWiggle != 0 ? c.dirWiggle : c.speedWiggle;
    // The direction swings around 0, from -10 to 10, and the speed around 1, from 0.5 to 1.5.
    const float middle = c.dirWiggle != 0 ? 0 : 1;
    EXPECT_NEAR(lowest, middle - amplitude, 1e-3);
    EXPECT_NEAR(highest, middle + amplitude, 1e-3);
  }
}

// A type that spawns itself on each step would multiply without end, so the update raises an error
// instead. With errors suppressed the spawn is skipped and the particle lives on.
TEST_F(ParticleSimulation, AParticleCannotSpawnItsOwnTypeEachStep) {
  const int type = PlainType();
  ParticleType_Step(type, 1, type);
  ParticleSystem_Particles_Create(m_system, 0, 0, type, 1);
  try {
    Updates(1);
    ADD_FAILURE() << "no error";
  } catch (const QJKZLException& error) {
    EXPECT_NE(std::string(error.message()).find("Error: a particle cannot spawn another of the same type"),
              std::string::npos)
        << error.message();
  }
  EXPECT_EQ(Count(), 1);
  Setting<bool> suppressed(g_fSuppressErrors, true);
  Updates(2);
  EXPECT_EQ(Count(), 1);
  // The update that threw counts as well: it had already aged the particle to 1, and the two
  // suppressed ones bring it to 3.
  EXPECT_EQ(At(0).age, 3);
}

// The error comes from the middle particle, after the first has died and before the third has been
// reached. The array must still be closed up: the dead one gone, the spawner aged once, the third
// untouched but kept.
TEST_F(ParticleSimulation, AnErrorPartWayThroughLeavesOnlyLiveParticlesInOrder) {
  const int brief = PlainType(1), spawner = PlainType(), later = PlainType();
  ParticleType_Step(spawner, 1, spawner);
  ParticleSystem_Particles_Create(m_system, 0, 0, brief, 1);
  ParticleSystem_Particles_Create(m_system, 1, 0, spawner, 1);
  ParticleSystem_Particles_Create(m_system, 2, 0, later, 1);
  EXPECT_THROW(Updates(1), QJKZLException);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(At(0).type, spawner);
  EXPECT_EQ(At(0).age, 1);
  EXPECT_EQ(At(1).type, later);
  EXPECT_EQ(At(1).age, 0);
  // With the spawn switched off the next update runs through, and both particles age by exactly
  // one from where the failed update left them.
  ParticleType_Step(spawner, 0, 0);
  Updates(1);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(At(0).age, 2);
  EXPECT_EQ(At(1).age, 1);
}

TEST_F(ParticleSimulation, StepAndDeathSpawnsWithChances) {
  const int spawned = PlainType(), dying = PlainType(1);
  // A negative count is a chance: -3 spawns one particle in about a third of the deaths. Of 3000
  // deaths that is about 1000, and the tolerance of 100 is nearly four standard deviations.
  ParticleType_Death(dying, -3, spawned);
  ParticleSystem_Particles_Create(m_system, 4, 5, dying, 3000);
  Updates(1);
  EXPECT_NEAR(Count(), 1000, 100);
  EXPECT_EQ(At(0).type, spawned);
  EXPECT_EQ(At(0).x, 4);
  EXPECT_EQ(At(0).y, 5);

  ParticleSystem_Particles_Clear(m_system);
  const int stepping = PlainType();
  ParticleType_Step(stepping, 2, spawned);
  ParticleSystem_Particles_Create(m_system, 0, 0, stepping, 1);
  Updates(3);
  // The parent plus two spawned particles in each of three updates makes 7.
  EXPECT_EQ(Count(), 7);
  ParticleType_Step(stepping, 3, 999);  // a type that does not exist spawns nothing
  Updates(1);
  EXPECT_EQ(Count(), 7);
}

// Each particle dies at its first update and leaves two of its own type. If those were handled
// within the same update the loop would not end, so they wait for the next one: 3 become 6, then
// 12, then 24.
TEST_F(ParticleSimulation, SpawnCyclesEndEveryUpdate) {
  const int self = PlainType(1);
  ParticleType_Death(self, 2, self);
  ParticleSystem_Particles_Create(m_system, 0, 0, self, 3);
  Updates(1);
  EXPECT_EQ(Count(), 6);
  EXPECT_EQ(At(0).age, 0);  // first aged at the next update
  Updates(2);
  EXPECT_EQ(Count(), 24);
}

TEST_F(ParticleSimulation, SpawnedParticlesStartAtTheNextUpdate) {
  const int child = PlainType(), parent = PlainType();
  ParticleType_Speed(child, 1, 1, 0, 0);
  ParticleType_Color_RGB(child, 0, 255, 0, 255, 0, 255);
  ParticleType_Speed(parent, 2, 2, 0, 0);
  // The parent spawns before it moves. In the first update it leaves a child at 10 and goes to 12;
  // in the second it leaves another at 12, while the first child moves from 10 to 11.
  ParticleType_Step(parent, 1, child);
  ParticleSystem_Particles_Create(m_system, 10, 0, parent, 1);
  Updates(1);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(At(0).x, 12);
  EXPECT_EQ(At(1).type, child);
  EXPECT_EQ(At(1).x, 10);  // made where the parent was before it moved
  EXPECT_EQ(At(1).age, 0);
  const uint32_t colour = At(1).colour;
  Updates(1);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(At(1).x, 11);
  EXPECT_EQ(At(1).age, 1);
  EXPECT_EQ(At(1).colour, colour);  // picked once, at creation
  EXPECT_EQ(At(2).x, 12);
}

TEST_F(ParticleSimulation, ColourAndAlphaFollowTheAge) {
  const uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
  const int two = PlainType(10), three = PlainType(10);
  ParticleType_Color2(two, red, blue);
  ParticleType_Color3(three, red, green, blue);
  ParticleType_Alpha3(three, 1, 0.5f, 0);
  // The checks below go by creation order: index 0 has two colours, index 1 has three colours and
  // three alphas, index 2 was given a fixed green.
  ParticleSystem_Particles_Create(m_system, 0, 0, two, 1);
  ParticleSystem_Particles_Create(m_system, 0, 0, three, 1);
  ParticleSystem_Particles_Create_Color(m_system, 0, 0, two, green, 1);
  EXPECT_EQ(At(0).colour, red);
  // With three stops each half of the life blends one pair. Age 2 of 10 is 0.4 of the way through
  // the first half, so alpha is 1 - 0.5 * 0.4 = 0.8. At age 8 it is 0.6 through the second half,
  // so alpha is 0.5 - 0.5 * 0.6 = 0.2.
  Updates(2);
  EXPECT_EQ(At(1).colour, Color_Merge(red, green, 0.4f));
  EXPECT_FLOAT_EQ(At(1).alpha, 0.8f);
  Updates(3);
  EXPECT_EQ(At(0).colour, Color_Merge(red, blue, 0.5f));
  EXPECT_EQ(At(1).colour, green);
  EXPECT_FLOAT_EQ(At(1).alpha, 0.5f);
  EXPECT_EQ(At(2).colour, green);  // the colour variant keeps its colour
  Updates(3);
  EXPECT_EQ(At(1).colour, Color_Merge(green, blue, 0.6f));
  EXPECT_FLOAT_EQ(At(1).alpha, 0.2f);
  EXPECT_EQ(At(2).colour, green);
}

TEST_F(ParticleSimulation, RandomColoursArePickedOnceInTheirRanges) {
  const int rgb = PlainType(), hsv = PlainType(), mix = PlainType();
  ParticleType_Color_RGB(rgb, 10, 20, 30, 30, 255, 0);  // blue's range is empty: its minimum
  ParticleType_Color_HSV(hsv, 0, 0, 0, 0, 100, 200);    // grey
  ParticleType_Color_Mix(mix, 0x000000, 0x0000FF);
  // Fifty of each type in this order let the index tell the type later: below 50 is rgb, below 100
  // hsv, the rest mix.
  for (int type : {rgb, hsv, mix}) ParticleSystem_Particles_Create(m_system, 0, 0, type, 50);
  std::vector<uint32_t> first;
  for (int i = 0; i < 150; ++i) first.push_back(At(i).colour);
  Updates(3);
  for (int i = 0; i < 150; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(At(i).colour, first[size_t(i)]);
    const uint32_t c = first[size_t(i)];
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = c >> 16;
    if (i < 50) {
      EXPECT_GE(r, 10u);
      // The fraction is cut off, so red stays below its upper bound of 20.
      EXPECT_LT(r, 20u);
      EXPECT_EQ(g, 30u);
      EXPECT_EQ(b, 255u);
    } else if (i < 100) {
      // Without saturation the hue has no effect and the three channels are equal to the value,
      // from 100 to 200.
      EXPECT_EQ(r, g);
      EXPECT_EQ(g, b);
      EXPECT_GE(r, 100u);
      EXPECT_LE(r, 200u);
    } else {
      EXPECT_EQ(g, 0u);
      // A mix of black and red varies along red only, so green and blue stay at zero.
      EXPECT_EQ(b, 0u);
    }
  }
}

TEST_F(ParticleSimulation, SpriteFramesAdvanceStretchOrStay) {
  Sprite_Init();
  std::vector<uint8_t> image;
  ASSERT_TRUE(sprite_test::LoadSprites({sprite_test::Named("spr_four", 4)}, {}, image, true));
  struct Case {
    const char* what;
    int sprite;
    bool animate, stretch;
    float afterTwo;
  };
  // All cases start at frame 1 and are read after two updates. Animated adds one a step, 1 + 2 =
  // 3; stretched adds 4 * 2 / 8 = 1 and gives 2. Only sprite 0 is loaded, so sprite 5 does not
  // exist.
  const Case cases[] = {
      {"animated: one frame a step", 0, true, false, 3},
      {"stretched: four frames over a life of eight", 0, true, true, 2},
      {"not animated: the start frame", 0, false, false, 1},
      {"no such sprite: left alone", 5, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem_Particles_Clear(m_system);
    const int type = PlainType(8);
    ParticleType_Sprite(type, c.sprite, c.animate, c.stretch, false);
    ParticleType_Subimage(type, 1);
    ParticleSystem_Particles_Create(m_system, 0, 0, type, 1);
    Updates(2);
    EXPECT_FLOAT_EQ(At(0).frame, c.afterTwo);
  }
  // A random start frame is drawn below 10000.
  const int random = PlainType(8);
  ParticleType_Sprite(random, 0, true, false, true);
  ParticleSystem_Particles_Create(m_system, 0, 0, random, 20);
  for (int i = 0; i < 20; ++i) EXPECT_LT(Particle(m_system, 0, i).startFrame, 10000);
  Sprite_Init();
}

// Age and lifetime are kept in the particle, so it still dies on time after its type is gone.
// Speed and growth come from the type, so the position and the size stay as they were made.
TEST_F(ParticleSimulation, ADestroyedTypesParticlesAgeAndDieWhereTheyAre) {
  const int type = PlainType(3);
  ParticleType_Speed(type, 1, 1, 0, 0);
  ParticleType_Size(type, 1, 1, 0.5f, 0);
  ParticleSystem_Particles_Create(m_system, 7, 8, type, 1);
  ParticleType_Destroy(type);
  Updates(1);
  EXPECT_EQ(At(0).age, 1);
  EXPECT_EQ(At(0).x, 7);
  EXPECT_EQ(At(0).xsize, 1);
  Updates(2);
  EXPECT_EQ(Count(), 0);
}

TEST_F(ParticleSimulation, ADisabledEmittersParticlesAreFrozen) {
  ParticleSystem_Particles_Create(m_system, 0, 0, PlainType(), 1);
  ParticleSystem_Emitter_Enable(m_system, 0, false);
  // Updates skip a disabled emitter altogether. The three steps are not made up for later: after
  // enabling, one update gives age 1.
  Updates(3);
  EXPECT_EQ(At(0).age, 0);
  ParticleSystem_Emitter_Enable(m_system, 0, true);
  Updates(1);
  EXPECT_EQ(At(0).age, 1);
}

TEST_F(ParticleSimulation, CreatingReportsBadSystemsAndTypesAndIgnoresSmallCounts) {
  const int type = PlainType();
  ParticleSystem_Particles_Create(m_system + 5, 0, 0, type, 1);
  ParticleSystem_Particles_Create_Color(m_system, 0, 0, type + 1, 0, 1);
  // The colour variant reports under the same function name as the plain one, so both messages
  // begin alike.
  EXPECT_EQ(Console(),
            "part_particles_create :: particle system does not exist!\n"
            "part_particles_create :: particle type does not exist!\n");
  // A count of zero returns before an emitter is made, which is why the emitter count is still 0.
  ParticleSystem_Particles_Create(m_system, 0, 0, type, 0);
  EXPECT_EQ(System(m_system)->emitterCount, 0);
  ParticleSystem_Particles_Burst(m_system, 0, 0, 0);
  EXPECT_NE(Console().find("part_particles_burst :: particle system asset does not exist!\n"),
            std::string::npos);
  // Into the first created, enabled emitter, made when there is none.
  ParticleSystem_Particles_Create(m_system, 0, 0, type, 2);
  EXPECT_EQ(System(m_system)->emitterCount, 1);
  ParticleSystem_Emitter_Enable(m_system, 0, false);
  // The disabled emitter 0 is passed over, and with no enabled one left a second emitter is made
  // to take the particle.
  ParticleSystem_Particles_Create(m_system, 0, 0, type, 1);
  EXPECT_EQ(System(m_system)->emitterCount, 2);
  EXPECT_EQ(Live(m_system, 1), 1);
}

TEST_F(ParticleSimulation, TheStepUpdatesSystemsWithAutomaticUpdateOnly) {
  const int type = PlainType();
  const int manual = ParticleSystem_Create(-1, true);
  ParticleSystem_AutomaticUpdate(manual, false);
  ParticleSystem_Particles_Create(m_system, 0, 0, type, 1);
  ParticleSystem_Particles_Create(manual, 0, 0, type, 1);
  // The manual system holds a particle of the same type, so its age of 0 comes from the automatic
  // update flag and nothing else.
  ParticleSystem_UpdateAll();
  EXPECT_EQ(At(0).age, 1);
  EXPECT_EQ(Particle(manual, 0, 0).age, 0);
}

}  // namespace
