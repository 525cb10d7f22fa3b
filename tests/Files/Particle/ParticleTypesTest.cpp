// Particle types: their defaults, slot reuse and what each setter stores.
#include "tests/Files/Particle/ParticleTestSupport.h"

namespace {

using particle_test::ParticleTest;

// Checks the table of particle types through its public calls, inside the fixture that resets the
// particle module around each test. A test creates a type, gets an integer handle back, calls
// setters with that handle and reads the stored record through ParticleType_Get. One helper holds
// the expected default values and serves both the newly created type and the cleared one, so the
// two are held to the same list.
class ParticleTypes : public ParticleTest {};

// The additive flag is left out because clearing a type keeps it; the callers check it themselves,
// with opposite expected values.
void ExpectDefaults(const RParticleType& t) {
  EXPECT_EQ(t.sprite, -1);
  EXPECT_EQ(t.frame, 0);
  EXPECT_TRUE(t.animate);
  EXPECT_FALSE(t.stretch);
  EXPECT_FALSE(t.random);
  EXPECT_EQ(t.shape, 0);
  for (float size : {t.size_xmin, t.size_xmax, t.size_ymin, t.size_ymax, t.xscale, t.yscale})
    EXPECT_EQ(size, 1);
  for (float zero : {t.size_xincr, t.size_yincr, t.size_xwiggle, t.size_ywiggle, t.speed_min, t.speed_max,
                     t.speed_incr, t.speed_wiggle, t.dir_min, t.dir_max, t.dir_incr, t.dir_wiggle,
                     t.grav_amount, t.ang_min, t.ang_max, t.ang_incr, t.ang_wiggle})
    EXPECT_EQ(zero, 0);
  EXPECT_EQ(t.life_min, 100);
  EXPECT_EQ(t.life_max, 100);
  EXPECT_EQ(t.death_type, 0);
  EXPECT_EQ(t.death_number, 0);
  EXPECT_EQ(t.step_type, 0);
  EXPECT_EQ(t.step_number, 0);
  EXPECT_EQ(t.grav_dir, 270);
  EXPECT_FALSE(t.ang_relative);
  EXPECT_EQ(t.colourMode, 0);
  const uint32_t colours[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.colour[i], colours[i]) << i;
  EXPECT_EQ(t.alpha1, 1);
  EXPECT_EQ(t.alpha2, 1);
  EXPECT_EQ(t.alpha3, 1);
}

TEST_F(ParticleTypes, ANewTypeHasTheDefaults) {
  const int type = ParticleType_Create();
  ExpectDefaults(*ParticleType_Get(type));
  EXPECT_FALSE(ParticleType_Get(type)->additive);
}

TEST_F(ParticleTypes, TheLowestEmptySlotIsReusedThenTheTableGrows) {
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ParticleType_Create(), i);
  ParticleType_Destroy(3);
  EXPECT_FALSE(ParticleType_Exists(3));
  // The number is the count of slots, not of live types. With six made and slot 3 destroyed it
  // stays 6, while CountParticleTypes returns 5 and reports 5 as the highest live index.
  EXPECT_EQ(ParticleType_Number(), 6);
  int highest = 0, slots = 0;
  EXPECT_EQ(CountParticleTypes(highest, slots), 5);
  EXPECT_EQ(highest, 5);
  EXPECT_EQ(slots, 6);
  // Slot 3 is the lowest gap, so it is filled first. With no gap left, the next type extends the
  // table to index 6.
  EXPECT_EQ(ParticleType_Create(), 3);
  EXPECT_EQ(ParticleType_Create(), 6);
  ParticleType_DestroyAll();
  EXPECT_EQ(ParticleType_Number(), 0);
  EXPECT_EQ(CountParticleTypes(highest, slots), 0);
  // With no live type there is no highest index, which is reported as -1.
  EXPECT_EQ(highest, -1);
}

TEST_F(ParticleTypes, ClearRestoresEverythingButAdditive) {
  const int type = ParticleType_Create();
  // Additive is set before the clear, together with values that differ from the defaults, so the
  // clear has something to restore and something to keep.
  ParticleType_Blend(type, true);
  ParticleType_Sprite(type, 4, false, true, true);
  ParticleType_Size(type, 2, 3, 0.5f, 1);
  ParticleType_Life(type, 10, 20);
  ParticleType_Gravity(type, 0.5f, 90);
  ParticleType_Color3(type, 1, 2, 3);
  ParticleType_Alpha3(type, 0.1f, 0.2f, 0.3f);
  ParticleType_Step(type, 2, 7);
  ParticleType_Clear(type);
  ExpectDefaults(*ParticleType_Get(type));
  EXPECT_TRUE(ParticleType_Get(type)->additive);
}

TEST_F(ParticleTypes, SettersStoreTheirValuesUnchanged) {
  const int type = ParticleType_Create();
  const RParticleType& t = *ParticleType_Get(type);
  // Two alphas are stored as three: the middle one is the mean, (1 + 0) / 2 = 0.5, and the end
  // value goes to alpha3.
  ParticleType_Alpha2(type, 1, 0);
  EXPECT_EQ(t.alpha1, 1);
  EXPECT_EQ(t.alpha2, 0.5f);
  EXPECT_EQ(t.alpha3, 0);

  ParticleType_Sprite(type, 2, true, false, false);
  // Choosing a shape drops the sprite set just before, taking it back to -1.
  ParticleType_Shape(type, 4);
  EXPECT_EQ(t.sprite, -1);
  EXPECT_EQ(t.shape, 4);

  // A minimum above its maximum is kept as given.
  ParticleType_Speed(type, 5, 1, -0.5f, 2);
  ParticleType_Life(type, 30, 10);
  ParticleType_Size_X(type, 3, 1, 0, 0);
  EXPECT_EQ(t.speed_min, 5);
  EXPECT_EQ(t.speed_max, 1);
  EXPECT_EQ(t.speed_incr, -0.5f);
  EXPECT_EQ(t.life_min, 30);
  EXPECT_EQ(t.life_max, 10);
  EXPECT_EQ(t.size_xmin, 3);
  EXPECT_EQ(t.size_xmax, 1);
  EXPECT_EQ(t.size_ymin, 1);  // the other axis untouched

  ParticleType_Color_HSV(type, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(t.colourMode, kParticleColourHSV);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.colour[i], uint32_t(i + 1));
  ParticleType_Color1(type, 0x123456);
  EXPECT_EQ(t.colourMode, kParticleColourOne);
  EXPECT_EQ(t.colour[0], 0x123456u);

  ParticleType_Orientation(type, 1, 2, 3, 4, true);
  EXPECT_TRUE(t.ang_relative);
  EXPECT_EQ(t.ang_wiggle, 4);
}

TEST_F(ParticleTypes, InvalidHandlesAreIgnored) {
  const int type = ParticleType_Create();
  ParticleType_Destroy(type);
  // The handles cover below the table, an empty slot inside it and past its end.
  for (int handle : {-1, type, 99}) {
    SCOPED_TRACE(handle);
    ParticleType_Life(handle, 1, 1);
    ParticleType_Clear(handle);
    ParticleType_Destroy(handle);
    EXPECT_FALSE(ParticleType_Exists(handle));
  }
  // Destroying the type emptied its slot without shrinking the table, so one slot remains.
  EXPECT_EQ(ParticleType_Number(), 1);
}

}  // namespace
