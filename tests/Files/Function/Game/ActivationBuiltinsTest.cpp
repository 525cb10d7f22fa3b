/*
 * Drives the builtins that switch instances off and on, whether all at once, by region or by
 * target, and checks which instances each call reaches. Each test adds instances, issues calls
 * with a chosen self or none, and reads the result from the instance's own flag. The flag changes
 * at once, while the room's active lists follow later, so the last test checks that queries made
 * in between already respect it.
 */
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Game/ActivationBuiltins.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Step/Step.h"
#include "tests/Files/Function/Game/GameBuiltinTestSupport.h"

namespace commands_test {
namespace {

class ActivationBuiltins : public GameBuiltins {
 protected:
  // Reads the flag and not list membership, so the answer is right immediately after a call,
  // before UpdateActiveLists has run.
  static bool Active(const CInstance* instance) { return !instance->Is(INSTANCE_DEACTIVATED); }
};

TEST_F(ActivationBuiltins, DeactivateAllKeepsTheCallerWhenAsked) {
  CInstance* self = Add(kPlain, 0, 0);
  CInstance* a = Add(kWall, 50, 50);
  CInstance* b = Add(kParent, 90, 90);
  // The argument 1 asks for the caller to be kept. It has an effect only when there is a self, as
  // the call with nullptr further down shows.
  Call("instance_deactivate_all", self, {Real(1)});
  EXPECT_TRUE(Active(self));
  EXPECT_FALSE(Active(a));
  EXPECT_FALSE(Active(b));
  Call("instance_activate_all", self, {});
  EXPECT_TRUE(Active(a) && Active(b));
  // Created after the cached list was built: still deactivated by the next call.
  CInstance* late = Add(kPlain, 10, 10);
  Call("instance_deactivate_all", nullptr, {Real(1)});
  EXPECT_FALSE(Active(late));
  EXPECT_FALSE(Active(self)) << "no self to keep";
}

TEST_F(ActivationBuiltins, RegionEdgesCountAsInsideAndOutsideMeansWhollyOutside) {
  CInstance* self = Add(kPlain, 20, 20);
  CInstance* touching = Add(kWall, 100, 50);  // box starts on the right edge
  CInstance* overlapping = Add(kWall, 95, 95);
  CInstance* away = Add(kWall, 300, 300);
  // The arguments are left, top, width, height, inside and notme. The region spans 0 to 100, and a
  // box that merely starts at x = 100 already counts as inside.
  Call("instance_deactivate_region", self, {Real(0), Real(0), Real(100), Real(100), Real(1), Real(1)});
  EXPECT_FALSE(Active(touching));
  EXPECT_FALSE(Active(overlapping));
  EXPECT_TRUE(Active(away));
  EXPECT_TRUE(Active(self)) << "notme keeps the caller though it lies inside";
  Call("instance_activate_all", nullptr, {});

  // With inside at 0 only boxes wholly outside go. The one at 95 is partly in the region and
  // stays, and so does the caller, this time by its position, since notme is 0.
  Call("instance_deactivate_region", self, {Real(0), Real(0), Real(100), Real(100), Real(0), Real(0)});
  EXPECT_TRUE(Active(touching));
  EXPECT_TRUE(Active(overlapping));
  EXPECT_FALSE(Active(away));
  EXPECT_TRUE(Active(self));
}

TEST_F(ActivationBuiltins, ActivationByRegionUsesThePositionOfAnInstanceWithoutSpriteOrMask) {
  CInstance* bare = Add(kPlain, 105, 50);
  // With neither sprite nor mask there is no box to test, so the position (105, 50) stands in for
  // it.
  bare->SetSpriteIndex(-1);
  bare->Set_MaskIndex(-1);
  CInstance* boxed = Add(kWall, 105, 50);
  bare->Deactivate();
  boxed->Deactivate();
  Call("instance_activate_region", nullptr, {Real(0), Real(0), Real(100), Real(100), Real(1)});
  EXPECT_FALSE(Active(bare)) << "its position lies right of the region";
  EXPECT_FALSE(Active(boxed)) << "its box starts right of the region";
  // Widening the region from 100 to 105 puts its right edge exactly on both instances, and edges
  // count as inside.
  Call("instance_activate_region", nullptr, {Real(0), Real(0), Real(105), Real(100), Real(1)});
  EXPECT_TRUE(Active(bare)) << "on the edge";
  EXPECT_TRUE(Active(boxed));
}

TEST_F(ActivationBuiltins, ActivateObjectByTargetKind) {
  CInstance* parent = Add(kParent, 0, 0);
  CInstance* child = Add(kChild, 0, 0);
  CInstance* wall = Add(kWall, 0, 0);
  for (CInstance* instance : {parent, child, wall}) instance->Deactivate();
  // Brings the lists in line with the flags, so the activation below has to reach instances that
  // are already filed as deactivated.
  UpdateActiveLists();
  Call("instance_activate_object", nullptr, {Real(kParent)});
  EXPECT_TRUE(Active(parent));
  EXPECT_TRUE(Active(child)) << "descendants come along";
  EXPECT_FALSE(Active(wall));
  wall->i_flags |= INSTANCE_MARKED;
  // Called directly with the instance's id while the mark is set. The mark is then removed and the
  // same id activates it, so the mark alone was the obstacle.
  QJKZL_instance_activate_object(nullptr, nullptr, wall->i_id);
  EXPECT_FALSE(Active(wall)) << "a marked instance stays as it is";
  wall->i_flags &= ~INSTANCE_MARKED;
  Call("instance_activate_object", nullptr, {Real(wall->i_id)});
  EXPECT_TRUE(Active(wall));
  Call("instance_deactivate_object", nullptr, {Real(-3)});
  Call("instance_activate_object", nullptr, {Real(-3)});
  EXPECT_TRUE(Active(parent) && Active(child) && Active(wall));
}

TEST_F(ActivationBuiltins, AnInstanceDeactivatedInItsOwnStepIsPassedOverByLaterQueries) {
  CInstance* self = Add(kParent, 0, 0);
  CInstance* other = Add(kParent, 0, 0);
  Call("instance_deactivate_object", self, {Real(-1)});  // as from its own Step
  // The point lies in both parents. The final 1 leaves out the caller and the deactivated one is
  // skipped, so nothing remains and the result is -4.
  EXPECT_EQ(IdOf(Call("collision_point", other, {Real(5), Real(5), Real(kParent), Real(0), Real(1)})), -4);
  EXPECT_EQ(IdOf(Call("instance_place", other, {Real(0), Real(0), Real(kParent)})), -4);
  EXPECT_EQ(Number("instance_number", other, {Real(kParent)}), 1);
  EXPECT_EQ(Number("place_meeting", other, {Real(0), Real(0), Real(self->i_id)}), 0);
  // 1000000 is the answer when no instance is left to measure to. The caller is a kParent too but
  // is not measured against itself.
  EXPECT_EQ(Number("distance_to_object", other, {Real(kParent)}), 1000000);
  // Activated again in the same step: found again before the lists move.
  Call("instance_activate_object", other, {Real(self->i_id)});
  EXPECT_EQ(IdOf(Call("instance_find", other, {Real(kParent), Real(0)})), self->i_id);
}

}  // namespace
}  // namespace commands_test
