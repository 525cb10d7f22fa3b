// The particle solver on its own over a library world: walls, free flight,
// neighbours, fixtures at any sub-step count, and the store's compaction.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Physics/LiquidParticles.h"

namespace {

// Tests put particles into a store, step it beside a library world and read positions and
// velocities back, all in metres. Gravity is +10 on y, so y grows downwards and a floor has a
// larger y than the particles falling on it.
class LiquidSolverTest : public ::testing::Test {
 protected:
  // A static box of half extents (hw, hh) m at (x, y) m.
  void StaticBox(float x, float y, float hw, float hh) {
    b2BodyDef def;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(hw, hh);
    body->CreateFixture(&box, 0.0f);
  }
  void Run(int steps, float dt) {
    for (int i = 0; i < steps; ++i) {
      // The bodies move first, so the particles meet the fixtures where this step has left them.
      world.Step(dt, 8, 3);
      particles.Step(&world, dt);
    }
  }
  b2World world{b2Vec2(0.0f, 10.0f)};
  LiquidParticles particles;
};

TEST_F(LiquidSolverTest, WallParticleNeverMoves) {
  particles.m_radius = 0.5f;
  const int wall = particles.Create(kLiquidWall, b2Vec2(0, 0), b2Vec2(3, -4), 0, 0);
  // A neighbour overlapping it, falling onto it.
  particles.Create(0, b2Vec2(0.2f, -0.5f), b2Vec2(0, 5), 0, 0);
  // The box spans y = 0.1 to 0.5, well within the wall particle's radius of 0.5. The wall thus has
  // a velocity of its own, an overlapping neighbour and a nearby fixture all acting on it, and the
  // exact comparison allows not even a tiny nudge.
  StaticBox(0, 0.3f, 2, 0.2f);
  Run(30, 1.0f / 60);
  EXPECT_EQ(particles.Positions()[wall].x, 0.0f);
  EXPECT_EQ(particles.Positions()[wall].y, 0.0f);
}

TEST_F(LiquidSolverTest, LoneParticleWithoutGravityKeepsItsVelocityExactly) {
  particles.m_gravityScale = 0.0f;
  particles.Create(0, b2Vec2(1, 2), b2Vec2(0.3f, -0.7f), 0, 0);
  Run(100, 1.0f / 60);
  // Velocity is compared exactly, since nothing may touch it without gravity or neighbours. The
  // position adds up 100 rounded steps and gets a tolerance.
  EXPECT_EQ(particles.Velocities()[0].x, 0.3f);
  EXPECT_EQ(particles.Velocities()[0].y, -0.7f);
  EXPECT_NEAR(particles.Positions()[0].x, 1.0f + 0.3f * 100 / 60, 1e-4);
}

TEST_F(LiquidSolverTest, GravityScalesTheWorldsGravity) {
  particles.m_gravityScale = 0.5f;
  particles.Create(0, b2Vec2(0, 0), b2Vec2(0, 0), 0, 0);
  Run(10, 0.1f);
  // Ten steps of 0.1 s make one second, and 10 * 0.5 * 1 = 5 m/s.
  EXPECT_NEAR(particles.Velocities()[0].y, 5.0f, 1e-4);
}

TEST_F(LiquidSolverTest, OverlappingNeighboursArePushedApartAndStopApproaching) {
  particles.m_gravityScale = 0.0f;
  particles.m_radius = 0.5f;
  particles.Create(0, b2Vec2(0, 0), b2Vec2(1, 0), 0, 0);
  particles.Create(0, b2Vec2(0.5f, 0), b2Vec2(-1, 0), 0, 0);
  Run(1, 1.0f / 60);
  // Left alone, the two would close in by 1/60 m apiece and shrink the gap from 0.5 to about
  // 0.467, so a gap above 0.5 shows a real push.
  const float gap = particles.Positions()[1].x - particles.Positions()[0].x;
  EXPECT_GT(gap, 0.5f);
  EXPECT_NEAR(particles.Velocities()[0].x, 0.0f, 1e-5) << "damping 1 cuts the whole approach";
  EXPECT_NEAR(particles.Velocities()[1].x, 0.0f, 1e-5);
}

TEST_F(LiquidSolverTest, ParticlesNeverPassThroughAStaticBox) {
  // A thin floor at y = 5 m; particles fall from y = 0 at any sub-step size.
  const float steps[] = {1.0f / 240, 1.0f / 60, 1.0f / 10, 0.5f, 2.0f};
  for (float dt : steps) {
    b2World fresh(b2Vec2(0.0f, 10.0f));
    LiquidParticles drops;
    drops.m_radius = 0.1f;
    b2BodyDef def;
    def.position.Set(0.0f, 5.0f);
    b2PolygonShape floor;
    floor.SetAsBox(10.0f, 0.05f);
    fresh.CreateBody(&def)->CreateFixture(&floor, 0.0f);
    for (int i = 0; i < 20; ++i) drops.Create(0, b2Vec2(-2.0f + 0.2f * float(i), 0.0f), b2Vec2(0, 30), 0, 0);
    for (int s = 0; s < 200; ++s) {
      fresh.Step(dt, 8, 3);
      drops.Step(&fresh, dt);
      // Checked after each step, so a particle that slipped through and came back would still be
      // caught. The floor's top is at 4.95.
      for (int i = 0; i < drops.Count(); ++i)
        ASSERT_LT(drops.Positions()[i].y, 5.0f - 0.05f) << "dt " << dt << " step " << s << " particle " << i;
    }
  }
}

TEST_F(LiquidSolverTest, ParticlesRestOnCircleAndEdgeFixtures) {
  b2BodyDef def;
  b2Body* ground = world.CreateBody(&def);
  b2CircleShape circle;
  circle.m_p.Set(0, 3);
  circle.m_radius = 1;
  ground->CreateFixture(&circle, 0);
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(5, 3), b2Vec2(9, 3));
  ground->CreateFixture(&edge, 0);
  particles.m_radius = 0.1f;
  particles.Create(0, b2Vec2(0, 0), b2Vec2(0, 0), 0, 0);
  particles.Create(0, b2Vec2(7, 0), b2Vec2(0, 0), 0, 0);
  Run(200, 1.0f / 60);
  // The circle's top is at 3 - 1 = 2, and a particle of radius 0.1 rests with its centre at 1.9.
  // It starts straight above the circle's centre, so nothing pushes it sideways. On the edge at y
  // = 3 the centre rests at 2.9.
  EXPECT_NEAR(particles.Positions()[0].y, 3 - 1 - 0.1f, 0.02f);
  EXPECT_NEAR(particles.Positions()[1].y, 3 - 0.1f, 0.02f);
  EXPECT_NEAR(particles.Velocities()[1].y, 0.0f, 0.2f);
}

TEST_F(LiquidSolverTest, ZombieFlagRemovesAtTheNextSubStepKeepingOrder) {
  particles.m_gravityScale = 0.0f;
  for (int i = 0; i < 5; ++i) particles.Create(0, b2Vec2(float(i) * 10, 0), b2Vec2(0, 0), 0, i);
  // Setting the flag by hand and calling Destroy are two ways to the same removal: both particles
  // are still counted until the step, and the survivors 0, 2 and 4 then close up in order.
  particles.Flags()[1] = kLiquidZombie;
  particles.Destroy(3);
  EXPECT_EQ(particles.Count(), 5);
  Run(1, 1.0f / 60);
  ASSERT_EQ(particles.Count(), 3);
  EXPECT_EQ(particles.Categories()[0], 0);
  EXPECT_EQ(particles.Categories()[1], 2);
  EXPECT_EQ(particles.Categories()[2], 4);
}

// Only the count is checked: the steps must finish and neither particle may be dropped, with NaN
// and infinite input, a negative radius and then a tiny one.
TEST_F(LiquidSolverTest, BrokenPositionsAndSettingsDoNotStopTheStep) {
  particles.m_radius = -1.0f;
  particles.Create(0, b2Vec2(NAN, 1e30f), b2Vec2(INFINITY, 0), 0, 0);
  particles.Create(0, b2Vec2(0, 0), b2Vec2(0, 0), 0, 0);
  Run(3, 1.0f / 60);
  particles.m_radius = 1e-30f;
  Run(3, 1.0f / 60);
  EXPECT_EQ(particles.Count(), 2);
}

}  // namespace
