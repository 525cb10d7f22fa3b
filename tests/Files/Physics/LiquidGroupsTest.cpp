// Particle groups through their built-ins: the pending definition reused
// between groups, shapes, the group table's growth and reuse, joins,
// deletion, group data and queries.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Drives particle groups through the script built-ins and checks the results through queries,
// buffers and the world's own particle arrays. Begin and a shape call fill a pending definition
// held by the world, and End makes a group from it without using it up, so repeated End calls give
// equal groups. A group is a slot in a table plus a contiguous range of particle indices, which
// joins and deletions must preserve. Lengths go in as px and are held in metres at 0.1 m per px.
class LiquidGroupsTest : public PhysicsGame {
 protected:
  void SetUp() override {
    PhysicsGame::SetUp();
    // 1 px particles at 0.1 m/px: groups fill on a 1.5 px grid.
    ASSERT_EQ(Call(F_PhysicsParticleSetRadius, {1.0}), "");
  }
  // The buffers a test made are freed here, so an assertion that ends the test early does not leak
  // them.
  void TearDown() override {
    for (int handle : m_buffers) FreeIBuffer(handle);
    PhysicsGame::TearDown();
  }
  // begin with flags, group flags, position (x, y) px, angle in degrees,
  // colour and category, then the end; the group's index.
  void Begin(double flags, double groupFlags, double x, double y, double angle = 0, double colour = 0x00FF00,
             double category = 0, double vx = 0, double vy = 0, double spin = 0) {
    // The built-in takes velocity and spin before colour, unlike this helper, which puts the
    // commonly set values first. A failed ASSERT returns from the helper alone, and the test goes
    // on.
    ASSERT_EQ(Call(F_PhysicsParticleGroupBegin,
                   {flags, groupFlags, x, y, angle, vx, vy, spin, colour, 1.0, 1.0, category}),
              "");
  }
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failure
  // the index is whatever the result held.
  int End() {
    RValue out;
    EXPECT_EQ(Call(F_PhysicsParticleGroupEnd, &out), "");
    return int(out.val);
  }
  double Get(Builtin builtin, int group) {
    RValue out;
    EXPECT_EQ(Call(builtin, {double(group)}, &out), "");
    return out.val;
  }
  int GroupCount(int group) { return int(Get(F_PhysicsParticleGroupCount, group)); }
  // The grow format lets a test start at one byte and have the data written into it extend the
  // buffer.
  int Buffer(int size) {
    const int handle = CreateBuffer(size, eBuffer_Format_Grow, 1);
    m_buffers.push_back(handle);
    return handle;
  }
  LiquidParticles& Particles() { return World()->Particles(); }
  std::vector<int> m_buffers;
};

TEST_F(LiquidGroupsTest, TwoGroupsFromOneBeginAndOneShapeShareEverything) {
  Begin(0x10, 0, 100, 100, 0, 0x0000FF, 7);
  ASSERT_EQ(Call(F_PhysicsParticleGroupCircle, {10.0}), "");
  const int a = End();
  const int b = End();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  ASSERT_GT(GroupCount(a), 0);
  EXPECT_EQ(GroupCount(a), GroupCount(b));
  // The arrays run in parallel, one element per particle. The colour 0x0000FF gains the alpha of 1
  // as its top byte, giving 0xFF0000FF.
  for (int i = 0; i < Particles().Count(); ++i) {
    EXPECT_EQ(Particles().Flags()[i], 0x10u);
    EXPECT_EQ(Particles().Colours()[i], 0xFF0000FFu);
    EXPECT_EQ(Particles().Categories()[i], 7);
  }
  EXPECT_EQ(Particles().Count(), GroupCount(a) * 2);
}

TEST_F(LiquidGroupsTest, ShapesFillTheirAreaOnTheGrid) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> calls;  // circle {r} / box {hw, hh} / polygon then points
    int expected;
  } cases[] = {
      // Radius 1.5 px holds the grid points at distance 0 and 1.5 px: 5.
      {"circle", {{1.5}}, 5},
      // Negative radius counts as its size.
      {"negative circle", {{-1.5}}, 5},
      // Half width 0 becomes 1 px: x in -1..1 holds only 0; y -3..3: -3, -1.5, 0, 1.5, 3.
      {"box of half width 0", {{0, 3}}, 5},
      {"box", {{3, 3}}, 25},
  };
  // The grid is laid out about the shape's own centre, so the position (50, 50) does not affect
  // the counts. The 3 × 3 box reaches -3, -1.5, 0, 1.5 and 3 on each axis, 5 × 5 = 25 points. In
  // the circle the diagonal neighbours at 2.12 px fall outside 1.5.
  for (const Case& c : cases) {
    Begin(0, 0, 50, 50);
    if (c.calls[0].size() == 1)
      ASSERT_EQ(Call(F_PhysicsParticleGroupCircle, {c.calls[0][0]}), "");
    else
      ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {c.calls[0][0], c.calls[0][1]}), "");
    EXPECT_EQ(GroupCount(End()), c.expected) << c.what;
  }
}

TEST_F(LiquidGroupsTest, PolygonsAreHulledAndThe33rdPointIsIgnored) {
  Begin(0, 0, 0, 0);
  ASSERT_EQ(Call(F_PhysicsParticleGroupPolygon), "");
  // 32 points on the square -3..3 (corners and repeats), then a far point.
  const double corners[4][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
  // Each corner is added eight times, which fills the list to its limit of 32 while the hull stays
  // a square.
  for (int i = 0; i < 32; ++i)
    ASSERT_EQ(Call(F_PhysicsParticleGroupAddPoint, {corners[i % 4][0], corners[i % 4][1]}), "");
  // The call reports no error when the list is full. Had the point been kept, the hull would reach
  // out to (300, 300) and hold far more than 25 particles.
  ASSERT_EQ(Call(F_PhysicsParticleGroupAddPoint, {300.0, 300.0}), "");
  EXPECT_EQ(World()->PendingGroup().shape.points.size(), 32u);
  EXPECT_EQ(GroupCount(End()), 25) << "the square only";

  struct Degenerate {
    const char* what;
    std::vector<std::vector<double>> points;
  } degenerate[] = {
      {"no points", {}},
      {"two points", {{0, 0}, {10, 0}}},
      {"collinear", {{0, 0}, {10, 0}, {20, 0}}},
      {"welded", {{0, 0}, {0.001, 0}, {0, 0.001}}},
      {"not a number", {{0, 0}, {NAN, 0}, {0, 10}}},
  };
  // Begin is not called again: the polygon call alone starts an empty point list, or the square's
  // points would still fill the group. The welded points lie 0.001 px apart, 0.0001 m, and merge
  // into one.
  for (const Degenerate& d : degenerate) {
    ASSERT_EQ(Call(F_PhysicsParticleGroupPolygon), "");
    for (const auto& p : d.points) ASSERT_EQ(Call(F_PhysicsParticleGroupAddPoint, {p[0], p[1]}), "");
    const int group = End();
    EXPECT_GE(group, 0) << d.what << ": the group takes a slot";
    EXPECT_EQ(GroupCount(group), 0) << d.what;
  }
  // A group ended without any shape holds nothing either.
  CPhysicsWorld fresh(0.1f, 60);
  EXPECT_EQ(fresh.GetParticleGroupCount(fresh.EndParticleGroup()), 0);
}

TEST_F(LiquidGroupsTest, TableGrowsAndFreedSlotsAreReusedLowestFirst) {
  Begin(0, 0, 0, 0);
  ASSERT_EQ(Call(F_PhysicsParticleGroupCircle, {1.0}), "");
  // The sizes follow (size + 1) × 3 / 2 in whole numbers: 0 gives 1, then 3, 6, 10 and 16. The
  // table grows when a new group finds no free slot.
  const int sizes[] = {1, 3, 3, 6, 6, 6, 10, 10, 10, 10, 16};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(End(), i);
    EXPECT_EQ(World()->ParticleGroupTableSize(), sizes[i]) << "after group " << i;
  }
  // The second group is emptied into the first. A circle of 1 px holds just its centre on the 1.5
  // px grid, so the joined group has two particles.
  ASSERT_EQ(Call(F_PhysicsParticleGroupJoin, {0.0, 2.0}), "");
  EXPECT_EQ(GroupCount(0), 2);
  EXPECT_EQ(GroupCount(2), 0) << "slot 2 is empty";
  EXPECT_EQ(End(), 2);
  // Slot 5 is freed before slot 3, so reuse in the order of freeing would hand out 5 first. With
  // both taken again, the next group goes to 11, the first slot not used so far.
  ASSERT_EQ(Call(F_PhysicsParticleGroupDelete, {5.0}), "");
  ASSERT_EQ(Call(F_PhysicsParticleGroupDelete, {3.0}), "");
  EXPECT_EQ(End(), 3);
  EXPECT_EQ(End(), 5);
  EXPECT_EQ(End(), 11);
}

TEST_F(LiquidGroupsTest, JoinKeepsEveryGroupContiguousAndDeleteRemovesItsParticles) {
  // Groups of categories 1, 2, 3; join 2 into 0 (a later range into an
  // earlier one), then 0 into the middle one.
  for (int g = 0; g < 3; ++g) {
    Begin(0, 0, 20.0 * g, 0, 0, 0, g + 1);
    ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {3.0, 3.0}), "");
    End();
  }
  // Checks both directions for each occupied slot: a particle inside the range must point to the
  // group, and one outside must not. This catches a range that was moved without its owners as
  // well as the reverse.
  auto expectContiguous = [&](const char* when) {
    for (int slot = 0; slot < World()->ParticleGroupTableSize(); ++slot) {
      const LiquidGroup* group = World()->GetParticleGroup(slot);
      if (group == nullptr) continue;
      for (int i = 0; i < Particles().Count(); ++i) {
        const bool inside = i >= group->first && i < group->first + group->count;
        EXPECT_EQ(Particles().GroupOf()[i] == group, inside)
            << when << ": slot " << slot << " particle " << i;
      }
    }
  };
  // The ranges start as 0 to 24, 25 to 49 and 50 to 74. Group 1 lies between the two being joined,
  // so particles have to move for the result to be one range.
  ASSERT_EQ(Call(F_PhysicsParticleGroupJoin, {0.0, 2.0}), "");
  expectContiguous("2 into 0");
  EXPECT_EQ(GroupCount(0), 50);
  ASSERT_EQ(Call(F_PhysicsParticleGroupJoin, {1.0, 0.0}), "");
  expectContiguous("0 into 1");
  EXPECT_EQ(GroupCount(1), 75);
  EXPECT_EQ(World()->GetParticleGroup(0), nullptr);
  // Joining a group into itself or into an empty slot does nothing.
  ASSERT_EQ(Call(F_PhysicsParticleGroupJoin, {1.0, 1.0}), "");
  ASSERT_EQ(Call(F_PhysicsParticleGroupJoin, {1.0, 7.0}), "");
  EXPECT_EQ(GroupCount(1), 75);

  Begin(0, 0, 100, 100, 0, 0, 9);
  ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {3.0, 3.0}), "");
  const int last = End();
  ASSERT_EQ(Call(F_PhysicsParticleGroupDelete, {1.0}), "");
  // The counts are read after a step. The 75 particles of the deleted group are gone by then, and
  // the later group's range has moved from index 75 down to 0.
  World()->Update(60, false);
  ASSERT_EQ(Particles().Count(), 25);
  EXPECT_EQ(Particles().Categories()[0], 9);
  EXPECT_EQ(World()->GetParticleGroup(last)->first, 0);
  expectContiguous("after the delete");
}

TEST_F(LiquidGroupsTest, GroupDataIsItsContiguousRange) {
  Begin(0, 0, 0, 0, 0, 0, 1);
  ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {3.0, 3.0}), "");
  End();
  Begin(0, 0, 200, 100, 0, 0, 2);
  ASSERT_EQ(Call(F_PhysicsParticleGroupCircle, {1.5}), "");
  const int second = End();
  const int handle = Buffer(1);
  // The mask 0x12 selects position and category, making a record of 12 bytes: x and y as floats,
  // then the category at offset 8. Five particles fill 60 bytes. The group is the second one, so
  // its range does not start at index 0.
  ASSERT_EQ(Call(F_PhysicsParticleGroupGetData, {double(second), double(handle), 0x12}), "");
  IBuffer* buffer = GetIBuffer(handle);
  ASSERT_EQ(buffer->UsedSize(), 5 * 12);
  for (int i = 0; i < 5; ++i) {
    float x;
    int32_t category;
    std::memcpy(&x, buffer->Data() + 12 * i, 4);
    std::memcpy(&category, buffer->Data() + 12 * i + 8, 4);
    EXPECT_NEAR(x, 200, 2) << i;
    EXPECT_EQ(category, 2) << i;
  }
  const int empty = Buffer(1);
  // An empty slot writes nothing and is no error, while a bad buffer handle is reported.
  ASSERT_EQ(Call(F_PhysicsParticleGroupGetData, {9.0, double(empty), 0x12}), "");
  EXPECT_EQ(GetIBuffer(empty)->UsedSize(), 0);
  EXPECT_EQ(Call(F_PhysicsParticleGroupGetData, {0.0, 999.0, 1.0}), "Illegal Buffer Index");
}

TEST_F(LiquidGroupsTest, QueriesInRoomUnitsAndTheAngleReadBackWithTheOppositeSign) {
  // Without gravity the group keeps the velocity it was given, so the positions after each step
  // can be worked out exactly.
  ASSERT_EQ(Call(F_PhysicsParticleSetGravityScale, {0.0}), "");
  Begin(0, 0x2, 100, 50, 30, 0, 0, 20, -10, 0);
  ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {3.0, 3.0}), "");
  const int g = End();
  struct Case {
    Builtin query;
    double expected, tolerance;
  } cases[] = {
      {F_PhysicsParticleGroupGetAngle, -30, 1e-3},
      {F_PhysicsParticleGroupGetX, 100, 1e-3},
      {F_PhysicsParticleGroupGetY, 50, 1e-3},
      {F_PhysicsParticleGroupGetCentreX, 100, 1e-3},
      {F_PhysicsParticleGroupGetCentreY, 50, 1e-3},
      {F_PhysicsParticleGroupGetVelX, 20, 1e-3},
      {F_PhysicsParticleGroupGetVelY, -10, 1e-3},
      {F_PhysicsParticleGroupGetAngVel, 0, 1e-3},
      // 25 particles of density 1 × (1.5 × 0.1 m)².
      {F_PhysicsParticleGroupGetMass, 25 * 0.0225, 1e-5},
      {F_PhysicsParticleGetGroupFlags, 2, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(Get(c.query, g), c.expected, c.tolerance);
  // Σ m r²: the 5 × 5 grid of 0.15 m steps.
  EXPECT_NEAR(Get(F_PhysicsParticleGroupGetInertia, g), 0.0225 * 2.25, 1e-5);
  // A rigid group follows its motion; another group keeps its first transform.
  World()->Update(60, false);
  EXPECT_NEAR(Get(F_PhysicsParticleGroupGetX, g), 100 + 20.0 / 60, 1e-3);
  // Clearing the flags ends the rigid motion. The transform then stays at 100.333 px, while the
  // centre, taken from the particles, moves on to 100.667.
  ASSERT_EQ(Call(F_PhysicsParticleSetGroupFlags, {double(g), 0.0}), "");
  World()->Update(60, false);
  EXPECT_NEAR(Get(F_PhysicsParticleGroupGetX, g), 100 + 20.0 / 60, 1e-3);
  EXPECT_NEAR(Get(F_PhysicsParticleGroupGetCentreX, g), 100 + 40.0 / 60, 1e-3);
  // Empty slots read 0.
  EXPECT_EQ(Get(F_PhysicsParticleGroupGetMass, 12), 0);
  EXPECT_EQ(Get(F_PhysicsParticleGetGroupFlags, -1), 0);
}

TEST_F(LiquidGroupsTest, SpinGivesEachParticleOmegaCrossR) {
  ASSERT_EQ(Call(F_PhysicsParticleSetGravityScale, {0.0}), "");
  Begin(0, 0, 0, 0, 0, 0, 0, 0, 0, 90);
  ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {3.0, 3.0}), "");
  const int g = End();
  // No step has run, so the reading comes from the starting velocities: a particle 0.3 m from the
  // centre moves at about 0.47 m/s. Spin reads back with the sign it was given, unlike the
  // starting angle.
  EXPECT_NEAR(Get(F_PhysicsParticleGroupGetAngVel, g), 90, 1e-2);
}

TEST_F(LiquidGroupsTest, RigidGroupTurnsWholeWhileAFreeGroupSpreads) {
  ASSERT_EQ(Call(F_PhysicsParticleSetGravityScale, {0.0}), "");
  // A rigid box spinning 90 degrees a second far from a free box at rest.
  Begin(0, 0x2, 100, 100, 0, 0, 0, 0, 0, 90);
  ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {3.0, 3.0}), "");
  const int rigid = End();
  // No shape call follows, so this group takes the pending 3 × 3 box. The Begin replaces the flags
  // and spin but leaves the shape.
  Begin(0, 0, 400, 100);
  const int free = End();
  const LiquidGroup* r = World()->GetParticleGroup(rigid);
  const LiquidGroup* f = World()->GetParticleGroup(free);
  // The first and last particles of the filled box are opposite corners, so their distance shows a
  // change of shape but not a turn.
  auto span = [&](const LiquidGroup* group) {
    const b2Vec2* p = Particles().Positions();
    return b2Distance(p[group->first], p[group->first + group->count - 1]);
  };
  const float rigidSpan = span(r), freeSpan = span(f);
  // 500 steps of 1/60 s: 750 degrees.
  for (int i = 0; i < 500; ++i) World()->Update(60, false);
  EXPECT_NEAR(Get(F_PhysicsParticleGroupGetAngVel, rigid), 90, 0.5) << "the spin does not fade";
  // The remainder folds the angle into -180 to 180, so 750 degrees compares as 30 whether or not
  // the reading keeps whole turns.
  EXPECT_NEAR(std::remainder(Get(F_PhysicsParticleGroupGetAngle, rigid), 360.0), 30, 2);
  EXPECT_NEAR(span(r), rigidSpan, 1e-3) << "the rigid group keeps its shape";
  // Neighbours start 1.5 px apart but are 2 px across, so the free particles overlap from the
  // beginning.
  EXPECT_GT(span(f), freeSpan) << "overlapping free particles push apart";
  EXPECT_EQ(Get(F_PhysicsParticleGroupGetAngle, free), 0) << "a free group keeps its first transform";
}

TEST_F(LiquidGroupsTest, MissingWorldErrorsAndMinusOne) {
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  // The pointer is taken out of the room and put back at the end for TearDown. The checks in
  // between are EXPECTs, because a failed ASSERT would return before the world is restored.
  m_room->m_pPhysicsWorld = nullptr;
  const std::string tail = " The current room does not have a physics world representation";
  struct Case {
    Builtin builtin;
    const char* prefix;
  } cases[] = {
      {F_PhysicsParticleGroupBegin, "physics_particle_group_begin()"},
      {F_PhysicsParticleGroupCircle, "physics_particle_group_circle()"},
      {F_PhysicsParticleGroupBox, "physics_particle_group_box()"},
      {F_PhysicsParticleGroupPolygon, "physics_particle_group_polygon()"},
      {F_PhysicsParticleGroupAddPoint, "physics_particle_group_add_point()"},
      {F_PhysicsParticleGroupEnd, "physics_particle_group_end()"},
      {F_PhysicsParticleGroupJoin, "physics_particle_group_join()"},
      {F_PhysicsParticleGroupDelete, "physics_particle_group_delete()"},
      {F_PhysicsParticleGroupCount, "physics_particle_group_count()"},
      {F_PhysicsParticleGroupGetData, "physics_particle_group_get_data()"},
      {F_PhysicsParticleGroupGetMass, "physics_particle_group_get_mass()"},
      {F_PhysicsParticleGroupGetInertia, "physics_particle_group_get_inertia()"},
      {F_PhysicsParticleGroupGetCentreX, "physics_particle_group_get_centre_x()"},
      {F_PhysicsParticleGroupGetCentreY, "physics_particle_group_get_centre_y()"},
      {F_PhysicsParticleGroupGetVelX, "physics_particle_group_get_vel_x()"},
      {F_PhysicsParticleGroupGetVelY, "physics_particle_group_get_vel_y()"},
      {F_PhysicsParticleGroupGetAngVel, "physics_particle_group_get_ang_vel()"},
      {F_PhysicsParticleGroupGetX, "physics_particle_group_get_x()"},
      {F_PhysicsParticleGroupGetY, "physics_particle_group_get_y()"},
      {F_PhysicsParticleGroupGetAngle, "physics_particle_group_get_angle()"},
      {F_PhysicsParticleSetGroupFlags, "physics_particle_set_group_flags()"},
      {F_PhysicsParticleGetGroupFlags, "physics_particle_get_group_flags()"},
  };
  for (const Case& c : cases) {
    RValue out;
    // Twelve zeros are enough for the longest list, that of the group begin; the same list serves
    // the others because the world is missing for all of them.
    EXPECT_EQ(Call(c.builtin, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, &out), c.prefix + tail);
  }
  RValue out;
  Call(F_PhysicsParticleGroupGetMass, {0.0}, &out);
  EXPECT_EQ(out.val, -1.0);
  m_room->m_pPhysicsWorld = world;
}

TEST_F(LiquidGroupsTest, HugeShapesAndAMaximumCountStayBounded) {
  Begin(0, 0, 0, 0);
  ASSERT_EQ(Call(F_PhysicsParticleGroupCircle, {1e30}), "");
  // The group is refused as a whole, not filled in part, so it leaves the full allowance of 10 for
  // the box below.
  EXPECT_EQ(GroupCount(End()), 0) << "too many grid points: an empty group";
  ASSERT_EQ(Call(F_PhysicsParticleSetMaxCount, {10.0}), "");
  ASSERT_EQ(Call(F_PhysicsParticleGroupBox, {3.0, 3.0}), "");
  // The box has 25 grid points but gets particles for just 10 of them; reaching the maximum
  // shortens the group without an error.
  EXPECT_EQ(GroupCount(End()), 10) << "filled up to the maximum";
}

}  // namespace
}  // namespace physics_test
