// The built-in effects with an injected frame rate F (the game timer's) and
// measured frame count M: the shared systems, the 35 types, each kind's
// particles and their scaling, and the layer and depth systems.
#include <cmath>
#include <set>

#include "Files/Base/GameTimer.h"
#include "Files/Base/Setting.h"
#include "Files/Particle/ParticleEffects.h"
#include "tests/Files/Particle/ParticleTestSupport.h"

namespace {

using particle_test::ParticleTest;

class ParticleEffects : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    // At F = M = 30 the speed factor is 1, so tests that set no rate of their own see speeds and
    // lives as written.
    Rate(30, 30);
  }
  void TearDown() override {
    g_GameTimer.SetFrameRate(m_savedRate);
    Fps = m_savedFps;
    ParticleTest::TearDown();
  }
  void Rate(double f, int m) {
    g_GameTimer.SetFrameRate(f);
    Fps = m;
  }
  int Count(int system) { return ParticleSystem_Particles_Count(system); }
  // Every live particle of the system's first emitter.
  std::vector<RParticle> Particles(int system) {
    const SEmitter* e = ParticleSystem_Get(system)->emitters[0];
    // Live records are packed at the front of the array. The result is a copy, so a test may clear
    // or update the system and still read it.
    return std::vector<RParticle>(e->array.particles, e->array.particles + e->array.live);
  }

  // Initialisers run when the fixture is constructed, before SetUp changes the rate, so these hold
  // the values TearDown has to put back.
  double m_savedRate = g_GameTimer.GetFPS();
  int32_t m_savedFps = Fps;
};

TEST_F(ParticleEffects, SharedSystemsAndTypesAreMadeOnFirstUseOnly) {
  // Neither value makes an effect: the call still creates both systems and the types, but no
  // particle, and the second pass must not add more types.
  for (const int kind : {12, -1}) {
    SCOPED_TRACE(kind);
    Effect_CreateBelow(kind, 0, 0, 1, 0xFF);
    ASSERT_TRUE(ParticleSystem_Exists(Effect_SystemBelow()));
    ASSERT_TRUE(ParticleSystem_Exists(Effect_SystemAbove()));
    EXPECT_EQ(Count(Effect_SystemBelow()), 0) << "no particle";
    EXPECT_EQ(ParticleType_Number(), kEffectTypeCount);
  }
  EXPECT_FLOAT_EQ(System(Effect_SystemBelow())->depth, 50);
  EXPECT_FLOAT_EQ(System(Effect_SystemAbove())->depth, -15000);
  EXPECT_FALSE(System(Effect_SystemBelow())->destroyAtRoomEnd) << "persistent";
  for (int i = 0; i < kEffectTypeCount; ++i) EXPECT_EQ(Effect_Type(i), i);

  const int below = Effect_SystemBelow();
  ParticleSystem_Destroy(Effect_SystemAbove());
  Effect_CreateAbove(kEffectRing, 0, 0, 1, 0xFF);
  EXPECT_EQ(Effect_SystemBelow(), below);
  EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemAbove())) << "a destroyed shared system is made again";
  EXPECT_EQ(Count(Effect_SystemAbove()), 1);
  EXPECT_EQ(ParticleType_Number(), kEffectTypeCount) << "types are not made twice";

  ParticleType_DestroyAll();
  Effect_CreateBelow(kEffectRing, 0, 0, 1, 0xFF);
  EXPECT_TRUE(ParticleType_Exists(Effect_Type(7))) << "made again after every type was destroyed";
}

// Speeds are multiplied by e and lives divided by it: with e = 0.5 a speed of 2 becomes 1 and
// lives of 10 to 15 become 20 to 30. In the third case the measured count M decides; F would give
// e = 30 / 90, a speed of about 0.67 and lives of 30 to 45.
TEST_F(ParticleEffects, SpeedFactorScalesSpeedsAndLives) {
  struct Case {
    const char* what;
    double f;
    int m;
    float speed;
    int lifeMin, lifeMax;
  };
  const Case cases[] = {
      {"F = M = 60: e = 0.5", 60, 60, 1, 20, 30},
      {"at 30 the values are as written", 30, 30, 2, 10, 15},
      {"F = 90 well above M = 60: e = 30 / M", 90, 60, 1, 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rate(c.f, c.m);
    Effect_CreateBelow(kEffectExplosion, 100, 100, kEffectSmall, 0x0000FF);
    const std::vector<RParticle> ps = Particles(Effect_SystemBelow());
    // Twenty particles of the main type come first and the core last, so index 20 is the core.
    ASSERT_EQ(ps.size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
      EXPECT_FLOAT_EQ(ps[i].speed, c.speed);
      EXPECT_GE(ps[i].lifetime, c.lifeMin);
      EXPECT_LE(ps[i].lifetime, c.lifeMax);
      EXPECT_EQ(ps[i].colour, 0x0000FFu);
    }
    EXPECT_EQ(ps[20].colour, 0u) << "the core is black";
    EXPECT_EQ(ps[20].lifetime, c.lifeMax) << "and lives the main type's longest life";
    Effect_Clear();
  }
  Rate(60, 60);
  Effect_CreateBelow(kEffectExplosion, 100, 100, kEffectSmall, 0x0000FF);
  const int below = Effect_SystemBelow();
  ParticleSystem_Update(below);
  // Speed 1 slowing by 0.1e a step: the first step already moves at 0.95.
  const RParticle moved = Particles(below)[0];
  EXPECT_FLOAT_EQ(moved.speed, 0.95f);
  // The distance from the start holds for whatever direction the particle was given.
  EXPECT_NEAR(std::hypot(moved.x - 100, moved.y - 100), 0.95, 1e-4);
}

TEST_F(ParticleEffects, CountsAndPlacesOfEachKind) {
  Effect_CreateAbove(kEffectFirework, 5, 6, kEffectLarge, 0x123456);
  EXPECT_EQ(Count(Effect_SystemAbove()), 250);
  Effect_Clear();
  // A place far outside the room does not cut down the burst.
  Effect_CreateAbove(kEffectFirework, -500, 1e6f, kEffectSmall, 0);
  EXPECT_EQ(Count(Effect_SystemAbove()), 75);
  Effect_Clear();

  Effect_CreateAbove(kEffectSmoke, 100, 200, kEffectMedium, 0xFF);
  std::vector<RParticle> ps = Particles(Effect_SystemAbove());
  // Whole offsets from -15 to 14 around x 100 give 85 to 114; y has the same range around 200.
  ASSERT_EQ(ps.size(), 11u);
  for (const RParticle& p : ps) {
    EXPECT_EQ(p.x, std::floor(p.x));
    EXPECT_GE(p.x, 85);
    EXPECT_LE(p.x, 114);
    EXPECT_GE(p.y, 185);
    EXPECT_LE(p.y, 214);
  }
  Effect_Clear();

  struct Single {
    int kind;
    int typeIndex;  // among the 35, for the medium size
    int shape;
  };
  const Single singles[] = {{kEffectRing, 7, 6},   {kEffectEllipse, 10, 6}, {kEffectStar, 22, 4},
                            {kEffectSpark, 25, 9}, {kEffectFlare, 28, 8},   {kEffectCloud, 31, 10}};
  for (const Single& s : singles) {
    SCOPED_TRACE(s.kind);
    Effect_CreateAbove(s.kind, 3, 4, kEffectMedium, 0xFF);
    ps = Particles(Effect_SystemAbove());
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].type, Effect_Type(s.typeIndex));
    EXPECT_EQ(ParticleType_Get(ps[0].type)->shape, s.shape);
    EXPECT_FLOAT_EQ(ps[0].x, 3);
    Effect_Clear();
  }
  Effect_CreateAbove(kEffectStar, 0, 0, kEffectSmall, 0xFF);
  const RParticleType* star = ParticleType_Get(Effect_Type(21));
  EXPECT_FLOAT_EQ(star->size_xmin, 0.4f);
  // The minimum is stored larger than the maximum for this type, and the size a particle gets
  // still lies between the two.
  EXPECT_FLOAT_EQ(star->size_xmax, 0.3f);
  EXPECT_GE(Particles(Effect_SystemAbove())[0].xsize, 0.3f);
  EXPECT_LE(Particles(Effect_SystemAbove())[0].xsize, 0.4f);
}

TEST_F(ParticleEffects, RainAndSnowFallOverTheRoom) {
  Room()->m_width = 1000;
  Room()->m_height = 500;
  // Each call adds 9 particles, 450 in all, so the range of starting places is well sampled. In a
  // room 1000 wide, rain starts across 1200 from x 0 and above the top edge; the snow below covers
  // the same width from 60 further left.
  for (int i = 0; i < 50; ++i) Effect_CreateBelow(kEffectRain, 0, 0, kEffectLarge, 0xFF);
  std::vector<RParticle> ps = Particles(Effect_SystemBelow());
  ASSERT_EQ(ps.size(), 450u);
  for (const RParticle& p : ps) {
    EXPECT_GE(p.x, 0);
    EXPECT_LT(p.x, 1200);
    EXPECT_GE(p.y, -30);
    EXPECT_LT(p.y, -10);
    EXPECT_EQ(p.lifetime, 100);
  }
  Effect_Clear();
  Effect_CreateBelow(kEffectSnow, 0, 0, kEffectMedium, 0xFF);
  ps = Particles(Effect_SystemBelow());
  ASSERT_EQ(ps.size(), 3u);
  for (const RParticle& p : ps) {
    EXPECT_GE(p.x, -60);
    EXPECT_LT(p.x, 1140);
    EXPECT_EQ(p.lifetime, 250);
  }
  Effect_Clear();
  Run_Room = nullptr;
  Effect_CreateBelow(kEffectSnow, 0, 0, kEffectMedium, 0xFF);
  // The room is put back before anything else can need it. The count of 0 relies on the clear
  // above having emptied the system.
  Run_Room = Room();
  EXPECT_EQ(Count(Effect_SystemBelow()), 0) << "without a room rain and snow do nothing";
}

TEST_F(ParticleEffects, LayerAndDepthSystemsAreMadeOnceAndClearedOnlyWithTheRoom) {
  Effect_CreateAtDepth(100, kEffectRing, 0, 0, 1, 0xFF);
  CLayer* layer = CLayerManager::GetLayerWithDepth(Room(), 100, true);
  ASSERT_NE(layer, nullptr);
  // The layer keeps the id of its effect system, which is -1 until the first effect is made on it.
  // Later effects at that depth find it there, which is why the second ring joins the first and
  // the count is 2.
  const int system = layer->m_effectSystem;
  ASSERT_TRUE(ParticleSystem_Exists(system));
  // Unlike the two shared systems, which outlive a room, a layer's system goes with its room.
  EXPECT_TRUE(System(system)->destroyAtRoomEnd);
  EXPECT_EQ(ParticleSystem_GetLayer(system), layer->m_id);
  Effect_CreateAtDepth(100, kEffectRing, 0, 0, 1, 0xFF);
  EXPECT_EQ(CLayerManager::GetLayerWithDepth(Room(), 100, true), layer) << "one dynamic layer";
  EXPECT_EQ(layer->m_effectSystem, system) << "and one system";
  EXPECT_EQ(Count(system), 2);

  CLayer* named = Layer("Fx", 10);
  EXPECT_EQ(named->m_effectSystem, -1);
  Effect_CreateOnLayer(named, kEffectStar, 0, 0, 1, 0xFF);
  EXPECT_EQ(ParticleSystem_GetLayer(named->m_effectSystem), named->m_id);

  Effect_CreateBelow(kEffectRing, 0, 0, 1, 0xFF);
  Effect_Clear();
  EXPECT_EQ(Count(Effect_SystemBelow()), 0);
  EXPECT_EQ(Count(system), 2) << "layer systems keep their particles";
}

}  // namespace
