#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Collision/CollisionInstanceList.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Collision/HandleCollision.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Option/Option.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Collision/CollisionTestSupport.h"
#include "tests/Files/Sprite/SpriteMaskFixture.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace collision_test {
namespace {

using Lines = std::vector<std::string>;

std::string With(const CInstance* self, const CInstance* other) {
  return std::to_string(self->i_id) + " with " + std::to_string(other->i_id);
}

class HandleCollisionTest : public CollisionGame {};

TEST_F(HandleCollisionTest, TheStepsCollisionPhaseIsTheCollisionPass) {
  EXPECT_EQ(Step_Hooks().collisions, &HandleCollision);
}

TEST_F(HandleCollisionTest, StillOverlappingInstancesCollideEveryStepWithTheTestedSideAlternating) {
  CInstance* a = Add(kA, 10, 10);
  CInstance* b = Add(kB, 15, 15);
  // b was marked last, so it is tested first; from then on the found side
  // of each pass is the tested side of the next.
  const Lines bFirst = {With(b, a), With(a, b)};
  const Lines aFirst = {With(a, b), With(b, a)};
  for (const Lines& expected : {bFirst, aFirst, bFirst, aFirst}) {
    HandleCollision();
    EXPECT_EQ(TakeTrace(), expected);
  }
  // Apart, nothing is tested again.
  b->SetPosition(100, 100);
  HandleCollision();
  HandleCollision();
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_TRUE(Collision_TestList().Empty());
}

TEST_F(HandleCollisionTest, ASolidPartnerPutsTheMoverBackBeforeItsEvent) {
  struct Case {
    const char* name;
    bool compatible;
    float turnedSpeed;  // the mover's hspeed after its event
    float finalX;
  };
  const Case cases[] = {
      {"moved back only", false, 8, 0},
      {"compatibility: moved on and back while it still collides", true, 8, 0},
      {"compatibility: moved on when its event turned it round", true, -8, -8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setting<bool> mode(g_Collision_Compatibility_Mode, c.compatible);
    CInstance* wall = Add(kWall, 15, 0);
    CInstance* mover = Add(kMover, 0, 0);
    HandleCollision();
    float xAtEvent = -1;
    AfterEvent() = [&](CInstance* self, CInstance*) {
      xAtEvent = self->i_x;
      self->i_hspeed = c.turnedSpeed;
    };
    // The step's movement: previous position kept, moved by its speed.
    mover->i_hspeed = 8;
    mover->i_xprevious = mover->i_x;
    mover->SetPosition(mover->i_x + mover->i_hspeed, 0);
    HandleCollision();
    EXPECT_EQ(TakeTrace(), Lines{With(mover, wall)});
    EXPECT_EQ(xAtEvent, 0);
    EXPECT_EQ(mover->i_x, c.finalX);
    EXPECT_EQ(wall->i_x, 15);
    AfterEvent() = nullptr;
    mover->i_flags |= INSTANCE_MARKED;
    wall->i_flags |= INSTANCE_MARKED;
    CInstance::ms_markedCount += 2;
    m_room->RemoveMarked(false);
  }
}

TEST_F(HandleCollisionTest, AnInstanceDeactivatedByAnEarlierPairsEventGetsNoLaterEvents) {
  for (bool deactivate : {false, true}) {
    SCOPED_TRACE(deactivate ? "deactivated" : "left active");
    CInstance* one = Add(kB, 10, 10);
    CInstance* two = Add(kB, 12, 12);
    CInstance* tester = Add(kA, 14, 14);
    // The tester finds both; its first pair's event deactivates the other.
    CInstance* firstPartner = nullptr;
    AfterEvent() = [&](CInstance* self, CInstance* other) {
      if (self != tester || firstPartner != nullptr) return;
      firstPartner = other;
      if (deactivate) (other == one ? two : one)->SetDeactivated(true);
    };
    HandleCollision();
    ASSERT_NE(firstPartner, nullptr);
    CInstance* secondPartner = firstPartner == one ? two : one;
    Lines expected = {With(tester, firstPartner), With(firstPartner, tester)};
    if (!deactivate)
      expected.insert(expected.end(), {With(tester, secondPartner), With(secondPartner, tester)});
    EXPECT_EQ(TakeTrace(), expected);
    AfterEvent() = nullptr;
    NewRoom();
  }
}

TEST_F(HandleCollisionTest, InstancesOfDifferentDomainsNeverCollide) {
  struct Case {
    const char* name;
    uint32_t aSpace, bSpace;
    bool collide;
  };
  const Case cases[] = {
      {"room and GUI", 0, INSTANCE_GUI_SPACE | INSTANCE_UI_SPACE, false},
      {"room and UI", 0, INSTANCE_UI_SPACE, false},
      {"both GUI", INSTANCE_GUI_SPACE | INSTANCE_UI_SPACE, INSTANCE_GUI_SPACE | INSTANCE_UI_SPACE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInstance* a = Add(kA, 10, 10);
    CInstance* b = Add(kB, 15, 15);
    a->i_flags |= c.aSpace;
    b->i_flags |= c.bSpace;
    RebuildTree(false);
    for (int step = 0; step < 3; ++step) HandleCollision();
    EXPECT_EQ(TakeTrace().size(), c.collide ? 6u : 0u);
    NewRoom();
  }
}

TEST_F(HandleCollisionTest, APairFormsWhenOnlyOneSidesObjectHasTheEventAndOnlyThatEventRunsCode) {
  CInstance* one = Add(kOneSided, 10, 10);
  CInstance* target = Add(kTarget, 15, 15);
  // The target is tested first (its object has no event for the other),
  // then the one-sided instance, as the found side of the first pass.
  for (int step = 0; step < 2; ++step) {
    HandleCollision();
    EXPECT_EQ(TakeTrace(), Lines{With(one, target)});
  }
  // An object named by no collision event takes no part.
  CInstance* bystander = Add(kBystander, 12, 12);
  HandleCollision();
  EXPECT_EQ(TakeTrace(), Lines{With(one, target)});
  EXPECT_FALSE(Collision_TestList().Contains(bystander));
}

TEST_F(HandleCollisionTest, ManagedInstancesOfARollbackGameCollideThroughTheirObjects) {
  Setting<uint32_t> managedA(Object_Data(kA)->m_Flags, Object_Data(kA)->m_Flags | OBJECT_MANAGED);
  Setting<uint32_t> managedB(Object_Data(kB)->m_Flags, Object_Data(kB)->m_Flags | OBJECT_MANAGED);
  Setting<bool> rollback(g_enableManagedObjects, true);
  CInstance* b = Add(kB, 15, 15);
  CInstance* a = Add(kA, 10, 10);
  CInstance* far = Add(kB, 100, 100);
  EXPECT_TRUE(a->Is(INSTANCE_MANAGED) && b->Is(INSTANCE_MANAGED));
  EXPECT_FALSE(a->Is(INSTANCE_IN_COLLISION_TREE) || b->Is(INSTANCE_IN_COLLISION_TREE));
  // The walk over the pair's objects finds the pair every step, the lower
  // object's instance first.
  for (int step = 0; step < 2; ++step) {
    HandleCollision();
    EXPECT_EQ(TakeTrace(), (Lines{With(a, b), With(b, a)}));
  }
  (void)far;
}

// Masks built from frames: clear at even frames, solid at odd ones, so the
// precise sprites collide only at odd frames.
void DrawOddFramesSolid(int index) {
  CSprite* sprite = Sprite_Data(index);
  const std::vector<std::string> clear(10, std::string(10, '.')), solid(10, std::string(10, '#'));
  for (int i = 0; i < sprite->i_numFrames; ++i)
    sprite->i_bitmaps.push_back(sprite_test::Picture(i % 2 ? solid : clear));
  sprite->i_width = sprite->i_height = 10;
  sprite->CreateMask();
}

TEST_F(HandleCollisionTest, AnAnimatedPreciseInstanceIsRetestedWhileStandingStill) {
  DrawOddFramesSolid(kAnimatedMask);
  DrawOddFramesSolid(kStillMask);
  for (int sprite : {kAnimatedMask, kStillMask}) {
    SCOPED_TRACE(sprite == kAnimatedMask ? "three frames" : "one frame");
    CInstance* other = Add(kB, 15, 15);
    CInstance* precise = Add(kA, 10, 10);
    precise->SetSpriteIndex(sprite);
    HandleCollision();  // frame 0: the boxes overlap, the masks do not
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(Collision_TestList().Contains(precise), sprite == kAnimatedMask);
    precise->SetImageIndexExt(1);
    HandleCollision();
    const Lines expected =
        sprite == kAnimatedMask ? Lines{With(precise, other), With(other, precise)} : Lines{};
    EXPECT_EQ(TakeTrace(), expected);
    NewRoom();
  }
}

}  // namespace
}  // namespace collision_test
