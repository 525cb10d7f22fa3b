// The straight-line and potential-field planners against placement tests
// that answer from a map of blocked rectangles (the instance counts as a
// point).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Motion/MotionPlanning.h"
#include "Files/Path/Path.h"
#include "tests/Files/Instance/InstanceTestSupport.h"

namespace {

// Edges count as blocked, and x1 <= x2 and y1 <= y2 must hold, or the area blocks nothing.
struct BlockedArea {
  float x1, y1, x2, y2;
};
std::vector<BlockedArea> g_blocked;
std::vector<std::string> g_asked;  // which test answered, in order

bool BlockedAt(float x, float y) {
  for (const BlockedArea& area : g_blocked)
    if (x >= area.x1 && x <= area.x2 && y >= area.y1 && y <= area.y2) return true;
  return false;
}
// The three fakes share one map but not one sense: free and empty answer true for an open place,
// meeting answers true for a blocked one. A planner that forgets to negate the last would walk
// into obstacles.
bool FakeIsFree(CInstance*, float x, float y) {
  g_asked.push_back("free");
  return !BlockedAt(x, y);
}
bool FakeIsEmpty(CInstance*, float x, float y, int target) {
  g_asked.push_back("empty " + std::to_string(target));
  return !BlockedAt(x, y);
}
bool FakeIsMeeting(CInstance*, int target, float x, float y) {
  g_asked.push_back("meeting " + std::to_string(target));
  return BlockedAt(x, y);
}
constexpr MotionPlacementTests kFakeTests = {FakeIsFree, FakeIsEmpty, FakeIsMeeting};

class MotionPlanningTest : public instance_test::InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    // Replaces the real placement tests after the base fixture is up; TearDown calls Motion_Reset
    // before the base fixture removes its instances.
    Motion_SetPlacementTests(&kFakeTests);
    g_blocked.clear();
    g_asked.clear();
  }
  void TearDown() override {
    Motion_Reset();
    InstanceTest::TearDown();
  }
  CInstance* At(float x, float y, float direction = 0) {
    CInstance* instance = Make(instance_test::kOther, x, y);
    instance->SetDirection(direction);
    return instance;
  }
};

void ExpectPoint(const CPath& path, int index, float x, float y) {
  EXPECT_NEAR(path.GetPoint(index).x, x, 1e-3f) << index;
  EXPECT_NEAR(path.GetPoint(index).y, y, 1e-3f) << index;
}

TEST_F(MotionPlanningTest, TheObstacleArgumentChoosesTheTest) {
  CInstance* instance = At(0, 0);
  Motion_PlaceFree(instance, 1, 1, 7, false);
  Motion_PlaceFree(instance, 1, 1, kMotionObstacleAll, false);
  Motion_PlaceFree(instance, 1, 1, kMotionObstacleAll, true);
  // A given target asks whether the instance meets it. For all obstacles, the last argument
  // chooses between the free test and the empty test, which then receives the target -3.
  EXPECT_EQ(g_asked, (std::vector<std::string>{"meeting 7", "free", "empty -3"}));
}

TEST_F(MotionPlanningTest, ALinearStepMovesTowardTheGoalWhileFree) {
  CInstance* instance = At(0, 0);
  EXPECT_FALSE(Motion_Linear_Step(instance, 30, -40, 5, kMotionObstacleAll, false));
  // The goal is 50 away, so a step of 5 covers a tenth of (30, -40), which is (3, -4). Since y
  // grows downwards, going up gives a positive direction, about 53 degrees.
  EXPECT_FLOAT_EQ(instance->i_x, 3.0f);
  EXPECT_FLOAT_EQ(instance->i_y, -4.0f);
  EXPECT_NEAR(instance->i_direction, 53.1301f, 1e-3f);
  // The next step would end at (6, -8), inside this area.
  g_blocked = {{5, -9, 7, -7}};
  EXPECT_FALSE(Motion_Linear_Step(instance, 30, -40, 5, kMotionObstacleAll, false));
  EXPECT_FLOAT_EQ(instance->i_x, 3.0f);  // blocked: stays
}

TEST_F(MotionPlanningTest, ABlockedGoalWithinOneStepCountsAsReached) {
  CInstance* instance = At(0, 0, 90);
  // The goal (4, 0) is blocked but closer than the step of 5, so the planner reports arrival
  // without moving or turning the instance. Otherwise, a caller waiting to reach a solid target
  // would never finish.
  g_blocked = {{3, -1, 5, 1}};
  EXPECT_TRUE(Motion_Linear_Step(instance, 4, 0, 5, kMotionObstacleAll, false));
  EXPECT_EQ(instance->i_x, 0.0f);
  EXPECT_EQ(instance->i_direction, 90.0f);

  CPath path;
  EXPECT_TRUE(Motion_Linear_Path(instance, &path, 4, 0, 5, kMotionObstacleAll, false));
  // The path form does include the goal, although the instance could not stand there.
  ASSERT_EQ(path.GetCount(), 2);
  ExpectPoint(path, 0, 0, 0);
  ExpectPoint(path, 1, 4, 0);
  EXPECT_FALSE(path.GetClosed());
}

TEST_F(MotionPlanningTest, BothPathFormsOnTheGoalGiveTwoCoincidentPoints) {
  CInstance* instance = At(7, 8);
  for (bool potential : {false, true}) {
    SCOPED_TRACE(potential);
    CPath path;
    // Start equals goal, so there is no direction and no distance to divide by; both planners have
    // to stop before such a calculation.
    const bool reached = potential
                             ? Motion_Potential_Path(instance, &path, 7, 8, 4, 2, kMotionObstacleAll, false)
                             : Motion_Linear_Path(instance, &path, 7, 8, 4, kMotionObstacleAll, false);
    EXPECT_TRUE(reached);
    ASSERT_EQ(path.GetCount(), 2);
    ExpectPoint(path, 0, 7, 8);
    ExpectPoint(path, 1, 7, 8);
  }
}

TEST_F(MotionPlanningTest, ALinearPathRecordsEachStepAndPutsTheInstanceBack) {
  CInstance* instance = At(0, 0, 45);
  CPath path;
  EXPECT_TRUE(Motion_Linear_Path(instance, &path, 10, 0, 4, kMotionObstacleAll, false));
  ASSERT_EQ(path.GetCount(), 4);  // 0, 4, 8, then the goal reached from 8
  ExpectPoint(path, 1, 4, 0);
  ExpectPoint(path, 3, 10, 0);
  // Planning moves the real instance from step to step, so its position and direction have to be
  // restored on success and on failure alike.
  EXPECT_EQ(instance->i_x, 0.0f);
  EXPECT_EQ(instance->i_direction, 45.0f);

  // From 4 the next step would land on 8, inside this area. The path keeps the part that worked,
  // and its old four points are gone.
  g_blocked = {{7, -1, 9, 1}};
  EXPECT_FALSE(Motion_Linear_Path(instance, &path, 10, 0, 4, kMotionObstacleAll, false));
  EXPECT_EQ(path.GetCount(), 2);  // 0, then 4, where it stuck
  EXPECT_EQ(instance->i_x, 0.0f);
  // A step of zero would never get nearer, so it is refused at once, as is a missing path.
  EXPECT_FALSE(Motion_Linear_Path(instance, &path, 10, 0, 0, kMotionObstacleAll, false));
  EXPECT_FALSE(Motion_Linear_Path(instance, nullptr, 10, 0, 4, kMotionObstacleAll, false));
}

TEST_F(MotionPlanningTest, PotentialSettingsAreAtLeastOne) {
  // Zeros would leave no turning step to search with and no look-ahead, so they are raised to 1;
  // larger values, even fractions such as 2.5, pass unchanged.
  Motion_Potential_Settings(0, 0, 0, false);
  const MotionPotentialSettings& settings = Motion_PotentialSettings();
  EXPECT_EQ(settings.maxRotation, 1.0f);
  EXPECT_EQ(settings.rotationStep, 1.0f);
  EXPECT_EQ(settings.ahead, 1.0f);
  EXPECT_FALSE(settings.onSpot);
  Motion_Potential_Settings(45, 5, 2.5f, true);
  EXPECT_EQ(settings.maxRotation, 45.0f);
  EXPECT_EQ(settings.ahead, 2.5f);
}

TEST_F(MotionPlanningTest, APotentialStepTurnsAsideFromAnObstacle) {
  // Heading east at a wall straight ahead (three steps ahead must be free):
  // the first free direction within 30 degrees of the current one is taken.
  CInstance* instance = At(0, 0, 0);
  g_blocked = {{10, -5, 12, 5}};
  EXPECT_FALSE(Motion_Potential_Step(instance, 100, 0, 4, kMotionObstacleAll, false));
  // Three steps ahead, 0, -10, +10, -20 and +20 still meet the wall; -30,
  // tried before +30, passes below it.
  EXPECT_EQ(instance->i_direction, 330.0f);
  EXPECT_NEAR(instance->i_x, 4.0f * std::cos(30.0f * 3.1415927f / 180.0f), 1e-3f);
  EXPECT_GT(instance->i_y, 0.0f);  // turned right on screen
}

TEST_F(MotionPlanningTest, ASurroundedPotentialStepTurnsOnlyOnTheSpot) {
  for (bool onSpot : {true, false}) {
    SCOPED_TRACE(onSpot);
    Motion_Potential_Settings(30, 10, 3, onSpot);
    CInstance* instance = At(0, 0, 100);
    // Four overlapping areas leave only a gap of less than one pixel around (0, 0), so a step of 4
    // is blocked in every direction.
    g_blocked = {{-50, -50, -1, 50}, {1, -50, 50, 50}, {-50, -50, 50, -1}, {-50, 1, 50, 50}};
    EXPECT_FALSE(Motion_Potential_Step(instance, 100, 0, 4, kMotionObstacleAll, false));
    EXPECT_EQ(instance->i_x, 0.0f);
    // With onSpot the direction changes by the full maximum rotation, 100 + 30 = 130, while the
    // position stays; without it nothing changes.
    EXPECT_EQ(instance->i_direction, onSpot ? 130.0f : 100.0f);
  }
}

TEST_F(MotionPlanningTest, APotentialPathThatGrowsTooLongGivesUp) {
  // A wall the instance can only pass the long way round: the path may
  // not exceed 1.5 times the straight distance.
  CInstance* instance = At(0, 0, 0);
  // The wall reaches 200 pixels to either side, so any way round is far longer than the allowed
  // 1.5 * 60 = 90.
  g_blocked = {{20, -200, 24, 200}};
  CPath path;
  EXPECT_FALSE(Motion_Potential_Path(instance, &path, 60, 0, 4, 1.5f, kMotionObstacleAll, false));
  // The limit is tested after a point is added, so the abandoned path is already past 90.
  EXPECT_GT(path.GetPathLength(), 90.0f);
  EXPECT_EQ(instance->i_x, 0.0f);
  EXPECT_EQ(instance->i_y, 0.0f);
  EXPECT_EQ(instance->i_direction, 0.0f);

  g_blocked.clear();
  EXPECT_TRUE(Motion_Potential_Path(instance, &path, 60, 0, 4, 1.5f, kMotionObstacleAll, false));
  ExpectPoint(path, path.GetCount() - 1, 60, 0);
  // Nothing blocks the way here, yet a factor below 1 fails, since no path can be shorter than the
  // straight line.
  EXPECT_FALSE(
      Motion_Potential_Path(instance, &path, 60, 0, 4, 0.5f, kMotionObstacleAll, false));  // factor below 1
}

TEST_F(MotionPlanningTest, APotentialPathThatStallsGivesUp) {
  // Walled in: the path never grows while the instance turns on the spot.
  CInstance* instance = At(0, 0, 0);
  g_blocked = {{-50, -50, -1, 50}, {1, -50, 50, 50}, {-50, -50, 50, -1}, {-50, 1, 50, 50}};
  CPath path;
  // The factor of 10 allows a length of 600, so the length limit cannot be what ends this search.
  EXPECT_FALSE(Motion_Potential_Path(instance, &path, 60, 0, 4, 10, kMotionObstacleAll, false));
  EXPECT_EQ(path.GetPathLength(), 0.0f);
  // The start, then a point per try: the 101st try without growth ends it.
  EXPECT_EQ(path.GetCount(), 102);
  EXPECT_EQ(instance->i_direction, 0.0f);
}

}  // namespace

TEST_F(MotionPlanningTest, AGoalThatIsNoFinitePointMovesNothingAndPathsEnd) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Goal {
    float x, y, step;
  };
  // Each goal puts the bad value elsewhere: NaN or infinity in one coordinate, or NaN as the step
  // with a finite goal. NaN makes every ordered comparison false, so a test such as distance <=
  // step would not catch it.
  for (const Goal& g : {Goal{nan, 5, 4}, Goal{5, inf, 4}, Goal{-inf, 0, 4}, Goal{50, 50, nan}}) {
    SCOPED_TRACE(testing::Message() << g.x << ", " << g.y << " by " << g.step);
    CInstance* instance = At(1, 2);
    EXPECT_FALSE(Motion_Linear_Step(instance, g.x, g.y, g.step, kMotionObstacleAll, false));
    EXPECT_FALSE(Motion_Potential_Step(instance, g.x, g.y, g.step, kMotionObstacleAll, false));
    // NaN equals nothing, so these checks also fail if the position was overwritten with NaN.
    EXPECT_EQ(instance->i_x, 1.0f);
    EXPECT_EQ(instance->i_y, 2.0f);
    CPath path;
    // Before, the planners moved the instance to NaN and never saw it stand still.
    EXPECT_FALSE(Motion_Linear_Path(instance, &path, g.x, g.y, g.step, kMotionObstacleAll, false));
    EXPECT_FALSE(Motion_Potential_Path(instance, &path, g.x, g.y, g.step, 2, kMotionObstacleAll, false));
  }
}
