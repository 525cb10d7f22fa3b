// Liquid particles through their built-ins in a room with a 0.1 m/px world:
// creation, flags, regions, settings, particle data in buffers and the
// missing-world errors.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Tests here act through the built-ins with Call, whose return value is the error text and is
// empty on success, and then read the outcome straight from the particle store. Positions and
// velocities go in as pixels and are held in metres, so 100 px reads back from the store as 10.
// Buffers and lists made by the helpers are noted in two vectors, which TearDown works through.
class LiquidParticlesTest : public PhysicsGame {
 protected:
  void TearDown() override {
    // Buffers and lists sit in tables outside the fixture and would outlast the test, so they are
    // released here, before the base class takes the room down.
    for (int handle : m_buffers) FreeIBuffer(handle);
    for (int list : m_lists) DestroyDsList(list);
    PhysicsGame::TearDown();
  }
  LiquidParticles& Particles() { return World()->Particles(); }
  // A particle at (x, y) px; its index.
  int Make(double x, double y, double flags = 0, double category = 0, double colour = 0xFFFFFF,
           double alpha = 1) {
    RValue out;
    // The built-in takes the flags first and the category last, with the velocity fixed at zero
    // here. This has to be EXPECT, because an ASSERT returns without a value and cannot stand in a
    // function that returns an int. A refused creation comes back as index -1 with no error text.
    EXPECT_EQ(Call(F_PhysicsParticleCreate, {flags, x, y, 0, 0, colour, alpha, category}, &out), "");
    return int(out.val);
  }
  int Count() {
    RValue out;
    EXPECT_EQ(Call(F_PhysicsParticleCount, &out), "");
    return int(out.val);
  }
  // One sub-step of the room's world: pending removals go.
  void Step() { World()->Update(60, false); }
  // Go through this helper rather than CreateBuffer, as only handles noted in m_buffers are freed
  // after the test.
  int Buffer(int size, eBuffer_Format format = eBuffer_Format_Fixed, int alignment = 1) {
    const int handle = CreateBuffer(size, format, alignment);
    m_buffers.push_back(handle);
    return handle;
  }
  int List(const std::vector<double>& values) {
    // The free slot must be filled before the next search, or that search could hand out the same
    // index again.
    const int index = FindFreeDsListIndex();
    thelists.items[index] = new CDS_List();
    for (double v : values) {
      RValue r = Real(v);
      thelists.items[index]->Add(&r);
    }
    m_lists.push_back(index);
    return index;
  }
  std::vector<int> m_buffers, m_lists;
};

// The bytes are copied out with memcpy because the offset need not be aligned for a float and a
// pointer cast would break the aliasing rules. The offset must leave four bytes inside the buffer.
float FloatAt(IBuffer* buffer, int offset) {
  float f;
  std::memcpy(&f, buffer->Data() + offset, 4);
  return f;
}
uint32_t WordAt(IBuffer* buffer, int offset) {
  uint32_t w;
  std::memcpy(&w, buffer->Data() + offset, 4);
  return w;
}

TEST_F(LiquidParticlesTest, CreationKeepsPositionVelocityColourAndCategory) {
  // Alpha is scaled by 255, cut to a whole number and kept as a single byte. So 0.5 gives 127.5
  // and then 127, while 1.5 gives 382, which wraps to 382 - 256 = 126 instead of stopping at 255.
  struct Case {
    double alpha;
    uint32_t alphaByte;
  } cases[] = {{1.0, 255}, {0.5, 127}, {0.0, 0}, {1.5, 126}};
  for (const Case& c : cases) {
    RValue out;
    // With 0.1 m to the pixel, position (100, 50) becomes (10, 5) m and velocity (20, -10) becomes
    // (2, -1) m/s. The colour keeps its three low bytes as given and gets the alpha byte on top.
    ASSERT_EQ(Call(F_PhysicsParticleCreate, {7, 100, 50, 20, -10, 0x332211, c.alpha, 9}, &out), "");
    const int i = int(out.val);
    EXPECT_EQ(Particles().Colours()[i], 0x332211u | c.alphaByte << 24) << "alpha " << c.alpha;
    EXPECT_EQ(Particles().Flags()[i], 7u);
    EXPECT_EQ(Particles().Categories()[i], 9);
    EXPECT_FLOAT_EQ(Particles().Positions()[i].x, 10.0f);
    EXPECT_FLOAT_EQ(Particles().Positions()[i].y, 5.0f);
    EXPECT_FLOAT_EQ(Particles().Velocities()[i].x, 2.0f);
    EXPECT_FLOAT_EQ(Particles().Velocities()[i].y, -1.0f);
  }
  EXPECT_EQ(Count(), 4);
}

TEST_F(LiquidParticlesTest, MaximumCountRefusesCreationWithMinusOne) {
  // With room for two, the first calls return indexes 0 and 1. The third returns -1 without an
  // error text, so a caller has to look at the result to notice the refusal.
  ASSERT_EQ(Call(F_PhysicsParticleSetMaxCount, {2}), "");
  EXPECT_EQ(Make(0, 0), 0);
  EXPECT_EQ(Make(0, 0), 1);
  EXPECT_EQ(Make(0, 0), -1);
  EXPECT_EQ(Count(), 2);
}

TEST_F(LiquidParticlesTest, FlagsByIndexAndByCategory) {
  Make(0, 0, 1, 5);
  Make(10, 0, 1, 6);
  Make(20, 0, 1, 5);
  // The cases run in order on the same three particles, with categories 5, 6 and 5, so an expected
  // row includes what earlier cases did. The 0x10 set on particle 1 stays through the category 5
  // case and goes only when category 0 overwrites all three. Reordering the rows would break them.
  struct Case {
    const char* what;
    Builtin builtin;
    double a, b;
    std::vector<uint32_t> flags;
  } cases[] = {
      {"index 1", F_PhysicsParticleSetFlags, 1, 0x10, {1, 0x10, 1}},
      {"index = count changes nothing", F_PhysicsParticleSetFlags, 3, 0x20, {1, 0x10, 1}},
      {"negative index changes nothing", F_PhysicsParticleSetFlags, -1, 0x20, {1, 0x10, 1}},
      {"category 5", F_PhysicsParticleSetCategoryFlags, 5, 0x40, {0x40, 0x10, 0x40}},
      {"category 0 is every particle", F_PhysicsParticleSetCategoryFlags, 0, 0x80, {0x80, 0x80, 0x80}},
      {"an unused category", F_PhysicsParticleSetCategoryFlags, 77, 0x1, {0x80, 0x80, 0x80}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Call(c.builtin, {c.a, c.b}), "") << c.what;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Particles().Flags()[i], c.flags[size_t(i)]) << c.what << " particle " << i;
  }
}

TEST_F(LiquidParticlesTest, DeletedParticlesKeepTheirIndexUntilTheNextSubStep) {
  Make(0, 0);
  Make(10, 0, 0, 3);
  Make(20, 0, 0, 4);
  ASSERT_EQ(Call(F_PhysicsParticleSetGravityScale, {0.0}), "");
  ASSERT_EQ(Call(F_PhysicsParticleDelete, {1}), "");
  // An index past the end is accepted quietly: no error text and no particle lost.
  ASSERT_EQ(Call(F_PhysicsParticleDelete, {99}), "");
  // Deletion only marks the particle, so indexes held by a caller stay good until the sub-step.
  // That step closes the gap, and the particle of category 4 moves from index 2 to index 1.
  EXPECT_EQ(Count(), 3);
  Step();
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Particles().Categories()[1], 4) << "order kept";
}

TEST_F(LiquidParticlesTest, RegionsDeleteExactlyTheParticlesInside) {
  // A row of particles at x = 0, 10, ..., 200 px, y = 100 px, category = x.
  struct Case {
    const char* what;
    std::function<std::string()> remove;
    std::vector<int> left;  // the x of the survivors
  };
  std::vector<Case> cases = {
      {"circle",
       [] {
         // Radius 25 around x = 100 covers 75 to 125, which takes out 80, 90, 100, 110 and 120.
         return Call(F_PhysicsParticleDeleteRegionCircle, {100, 100, 25});
       },
       {0, 10, 20, 30, 40, 50, 60, 70, 130, 140, 150, 160, 170, 180, 190, 200}},
      {"box",
       [] {
         // The sizes are half extents: 15 either side of x = 50 covers 35 to 65 and removes 40, 50
         // and 60. Read as a full width, 15 would remove only 50.
         return Call(F_PhysicsParticleDeleteRegionBox, {50, 100, 15, 1});
       },
       {0, 10, 20, 30, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}},
      {"triangle",
       [this] {
         // At y = 100 the slanted sides are crossed at x = 143 + 22 * 10 / 44 = 148 and, by
         // symmetry, at 182. The particles at 150, 160, 170 and 180 are inside, and none lies on
         // an edge where rounding could decide.
         return Call(F_PhysicsParticleDeleteRegionPoly, {double(List({143, 90, 187, 90, 165, 134}))});
       },
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 190, 200}},
      {"odd list",
       [this] {
         // Five numbers leave a y without its partner, so the call is refused as a whole and
         // deletes nothing.
         return Call(F_PhysicsParticleDeleteRegionPoly, {double(List({0, 0, 300, 0, 300}))});
       },
       {}},
      {"collinear points",
       [this] {
         // The three points lie on the particles' own row but enclose no area, so even particles
         // exactly on that line stay.
         return Call(F_PhysicsParticleDeleteRegionPoly, {double(List({0, 100, 100, 100, 200, 100}))});
       },
       {}},
      {"empty list", [this] { return Call(F_PhysicsParticleDeleteRegionPoly, {double(List({}))}); }, {}},
  };
  for (Case& c : cases) {
    // Clears the previous case's particles. The loop can run up to Count() while deleting, because
    // marked particles are still counted until Step removes them.
    for (int i = 0; i < Count(); ++i) World()->DeleteParticle(i);
    Step();
    // The category doubles as the particle's name, so survivors can be told apart after their
    // indexes have shifted. The region is applied before any step, while the row is still exactly
    // where it was created.
    for (int x = 0; x <= 200; x += 10) Make(x, 100, 0, x);
    const std::string error = c.remove();
    if (std::string(c.what) == "odd list") {
      EXPECT_EQ(error, "physics_particle_delete_region_poly() the list must hold x and y pairs");
    } else {
      EXPECT_EQ(error, "") << c.what;
    }
    Step();
    std::vector<int> left;
    for (int i = 0; i < Count(); ++i) left.push_back(Particles().Categories()[i]);
    // An empty list in the table stands for a region that deletes nothing, in which case all 21
    // particles (x = 0 to 200 in tens) must remain.
    if (c.left.empty()) {
      EXPECT_EQ(left.size(), 21u) << c.what << ": nothing deleted";
    } else {
      EXPECT_EQ(left, c.left) << c.what;
    }
  }
}

TEST_F(LiquidParticlesTest, PolygonRegionUsesOnlyTheFirst32Points) {
  // 32 points spanning a box around x 0..100, then 8 more reaching x 300.
  std::vector<double> points;
  // The first 32 points go right along y = 90 from x = 0 to 90 and back along y = 110, closing a
  // box around the particle at (50, 100). Counting the last eight points, at x = 300, would
  // stretch the outline past the particle at (250, 100), which must survive.
  for (int i = 0; i < 16; ++i) points.insert(points.end(), {double(i * 6), 90});
  for (int i = 0; i < 16; ++i) points.insert(points.end(), {double(90 - i * 6), 110});
  for (int i = 0; i < 8; ++i) points.insert(points.end(), {300, double(80 + i * 5)});
  Make(50, 100, 0, 1);
  Make(250, 100, 0, 2);
  ASSERT_EQ(Call(F_PhysicsParticleDeleteRegionPoly, {double(List(points))}), "");
  Step();
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Particles().Categories()[0], 2);
}

TEST_F(LiquidParticlesTest, SettingsReadBackInRoomUnits) {
  // Values pass through metres as floats on their way, hence the small tolerance. The maximum
  // count is cut to a whole number, so 40.7 reads back as 40.
  struct Case {
    Builtin setter, getter;
    double given, read;
  } cases[] = {
      {F_PhysicsParticleSetRadius, F_PhysicsParticleGetRadius, 3, 3},
      {F_PhysicsParticleSetDensity, F_PhysicsParticleGetDensity, 2.5, 2.5},
      {F_PhysicsParticleSetDamping, F_PhysicsParticleGetDamping, 0.25, 0.25},
      {F_PhysicsParticleSetGravityScale, F_PhysicsParticleGetGravityScale, -2, -2},
      {F_PhysicsParticleSetMaxCount, F_PhysicsParticleGetMaxCount, 40.7, 40},
  };
  RValue out;
  // Read before the loop changes any setting, so this is the default radius.
  ASSERT_EQ(Call(F_PhysicsParticleGetRadius, &out), "");
  EXPECT_NEAR(out.val, 10.0, 1e-4) << "1 m at 0.1 m/px";
  for (const Case& c : cases) {
    ASSERT_EQ(Call(c.setter, {c.given}), "");
    ASSERT_EQ(Call(c.getter, &out), "");
    EXPECT_NEAR(out.val, c.read, 1e-4);
  }
  // The radius of 3 px set by the first case is 3 * 0.1 = 0.3 in the store.
  EXPECT_FLOAT_EQ(Particles().m_radius, 0.3f) << "kept in metres";
}

TEST_F(LiquidParticlesTest, ParticleDataWritesTheChosenFieldsAndPutsThePositionBack) {
  Make(100, 50, 0x11, -3, 0x332211, 0.5);
  Make(-20, 7.5, 0x22, 4, 0x0000FF, 1);
  Particles();
  const int handle = Buffer(64);
  IBuffer* buffer = GetIBuffer(handle);
  // Writing starts at the buffer's current position, so the first four bytes are skipped and the
  // position is 4 again afterwards.
  buffer->Seek(eBuffer_Start, 4);
  // Bit 0x2 selects the position, two floats in pixels, and 0x8 the colour, one word: 8 + 4 = 12
  // bytes for a particle and 24 for the two.
  ASSERT_EQ(Call(F_PhysicsParticleGetData, {double(handle), 0x2 | 0x8}), "");
  EXPECT_EQ(buffer->Position(), 4);
  EXPECT_EQ(buffer->UsedSize(), 4 + 24) << "12 bytes a particle";
  EXPECT_FLOAT_EQ(FloatAt(buffer, 4), 100.0f);
  EXPECT_FLOAT_EQ(FloatAt(buffer, 8), 50.0f);
  // Red and blue change places on the way out. The store holds 0x332211 with alpha 127 (0x7F) on
  // top, and the buffer receives 0x7F112233.
  EXPECT_EQ(WordAt(buffer, 12), 0x7F112233u) << "alpha, red, green, blue";
  EXPECT_FLOAT_EQ(FloatAt(buffer, 16), -20.0f);
  EXPECT_FLOAT_EQ(FloatAt(buffer, 20), 7.5f);
  EXPECT_EQ(WordAt(buffer, 24), 0xFFFF0000u);

  const int all = Buffer(64);
  // The index comes before the buffer here. Mask 0x1F takes all five fields, 4 + 8 + 8 + 4 + 4 =
  // 28 bytes, which puts the category in the last word, at offset 24.
  ASSERT_EQ(Call(F_PhysicsParticleGetDataParticle, {1, double(all), 0x1F}), "");
  IBuffer* one = GetIBuffer(all);
  EXPECT_EQ(one->UsedSize(), 28) << "flags, position, velocity, colour, category";
  EXPECT_EQ(WordAt(one, 0), 0x22u);
  EXPECT_EQ(int32_t(WordAt(one, 24)), 4);
}

TEST_F(LiquidParticlesTest, ParticleDataRangeAndBufferEdges) {
  Make(0, 0);
  Make(10, 0);
  // Room is checked value by value, not for a whole particle: in a 6-byte buffer the x fits and
  // the y does not, which leaves 4 bytes used. An index outside the store writes nothing and
  // raises no error.
  struct Case {
    const char* what;
    double index;
    int size;
    int used;
  } cases[] = {
      {"index = count writes nothing", 2, 16, 0},
      {"negative index writes nothing", -1, 16, 0},
      {"a fixed buffer's end stops the writing", 0, 6, 4},
  };
  for (const Case& c : cases) {
    const int handle = Buffer(c.size);
    ASSERT_EQ(Call(F_PhysicsParticleGetDataParticle, {c.index, double(handle), 0x2}), "") << c.what;
    EXPECT_EQ(GetIBuffer(handle)->UsedSize(), c.used) << c.what;
    EXPECT_EQ(GetIBuffer(handle)->Position(), 0) << c.what;
  }
  // The first position takes 8 of the 10 bytes, and the 2 left cannot hold another float.
  const int small = Buffer(10);
  ASSERT_EQ(Call(F_PhysicsParticleGetData, {double(small), 0x2}), "");
  EXPECT_EQ(GetIBuffer(small)->UsedSize(), 8) << "the second particle does not fit";
  // A growing buffer that starts at one byte extends as needed: two particles with an 8-byte
  // velocity make 16.
  const int grow = Buffer(1, eBuffer_Format_Grow);
  ASSERT_EQ(Call(F_PhysicsParticleGetData, {double(grow), 0x4}), "");
  EXPECT_EQ(GetIBuffer(grow)->UsedSize(), 16);
}

TEST_F(LiquidParticlesTest, ErrorTexts) {
  const int list = List({1, 2});
  const std::string noWorld = " The current room does not have a physics world representation";
  RValue out;
  EXPECT_EQ(Call(F_PhysicsParticleGetData, {999, 1}), "Illegal Buffer Index");
  EXPECT_EQ(Call(F_PhysicsParticleGetDataParticle, {0, 999, 1}), "Illegal Buffer Index");
  EXPECT_EQ(Call(F_PhysicsParticleDeleteRegionPoly, {double(list + 50)}),
            "Data structure with index does not exist.");

  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  // The room loses its world only for the table below and gets it back at the end. The checks in
  // between must stay EXPECT, since an ASSERT would leave the test before the pointer is restored.
  m_room->m_pPhysicsWorld = nullptr;
  struct Case {
    Builtin builtin;
    const char* prefix;
    // Set for the built-ins that answer with a number, where -1 must come back along with the
    // text. For the others only the text is checked.
    bool minusOne;
  } cases[] = {
      {F_PhysicsParticleCreate, "physics_particle_create()", true},
      {F_PhysicsParticleDelete, "physics_particle_delete()", false},
      {F_PhysicsParticleDeleteRegionCircle, "physics_particle_delete_region_circle()", false},
      {F_PhysicsParticleDeleteRegionBox, "physics_particle_delete_region_box()", false},
      {F_PhysicsParticleDeleteRegionPoly, "physics_particle_delete_region_poly()", false},
      {F_PhysicsParticleSetFlags, "physics_particle_set_flags()", false},
      {F_PhysicsParticleSetCategoryFlags, "physics_particle_set_category_flags()", false},
      {F_PhysicsParticleCount, "physics_particle_count()", true},
      {F_PhysicsParticleGetData, "physics_particle_data()", true},
      {F_PhysicsParticleGetDataParticle, "physics_particle_get_data_particle()", true},
      {F_PhysicsParticleGetMaxCount, "physics_particle_max_count()", true},
      {F_PhysicsParticleGetRadius, "physics_particle_radius()", true},
      {F_PhysicsParticleGetDensity, "physics_particle_density()", true},
      {F_PhysicsParticleGetDamping, "physics_particle_damping()", true},
      {F_PhysicsParticleGetGravityScale, "physics_particle_gravity_scale()", true},
      {F_PhysicsParticleSetMaxCount, "physics_particle_set_max_count()", false},
      {F_PhysicsParticleSetRadius, "physics_particle_set_radius()", false},
      {F_PhysicsParticleSetDensity, "physics_particle_set_density()", false},
      {F_PhysicsParticleSetDamping, "physics_particle_set_damping()", false},
      {F_PhysicsParticleSetGravityScale, "physics_particle_set_gravity_scale()", false},
  };
  for (const Case& c : cases) {
    // One list of eight zeros serves built-ins with different argument counts. The missing world
    // is the error reported, whatever buffer or list handle 0 may refer to.
    EXPECT_EQ(Call(c.builtin, {0, 0, 0, 0, 0, 0, 0, 0}, &out), c.prefix + noWorld);
    if (c.minusOne) {
      EXPECT_EQ(out.val, -1.0) << c.prefix;
    }
  }
  m_room->m_pPhysicsWorld = world;
}

}  // namespace
}  // namespace physics_test
