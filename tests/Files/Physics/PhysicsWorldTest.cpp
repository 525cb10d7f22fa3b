// The world: its start state, the sub-steps of an update, pausing, bodies
// of marked instances, gravity and the world built-ins with their errors.
#include <cmath>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

using PhysicsWorldTest = PhysicsGame;

// A frame lasts 1/fps seconds and is cut into pieces of 1/speed. At 90 and 60 it is 1.5/90 long,
// so a whole step and a half one; at 30 and 60 it is shorter than a step, so the single step is
// cut to 1/60. The case of 600 also guards against rounding, which must not leave a sliver for an
// eleventh step.
TEST(PhysicsSubSteps, StepsOfOneOverTheSpeedTheLastCutToWhatRemains) {
  struct Case {
    int speed, fps;
    std::vector<float> steps;
  } cases[] = {
      {60, 60, {1.0f / 60}},
      {120, 60, {1.0f / 120, 1.0f / 120}},
      {90, 60, {1.0f / 90, 0.5f / 90}},
      {30, 60, {0.5f / 30}},
      {60, 0, {}},
      {60, -5, {}},
      {0, 60, {}},
      {600, 60, std::vector<float>(10, 1.0f / 600)},
  };
  for (const Case& c : cases) {
    std::vector<float> steps;
    Physics_ForEachSubStep(c.speed, c.fps, [&](float dt) { steps.push_back(dt); });
    ASSERT_EQ(steps.size(), c.steps.size()) << c.speed << " at " << c.fps;
    for (size_t i = 0; i < steps.size(); ++i)
      EXPECT_NEAR(steps[i], c.steps[i], 1e-7f) << c.speed << " at " << c.fps;
  }
}

TEST_F(PhysicsWorldTest, ANewWorldFallsAtTenWithTenIterationsUnpaused) {
  EXPECT_EQ(World()->World()->GetGravity(), b2Vec2(0, 10));
  EXPECT_EQ(World()->m_iterations, 10);
  EXPECT_FALSE(World()->m_paused);
  for (int i = 0; i < kPhysicsCategoryCount; ++i) EXPECT_EQ(World()->Category(i).object, -1);
}

// 6 m/s is 60 px/s, so a frame at 60 fps moves the box 1 px however finely the update speed cuts
// it, and one at 30 fps moves it 2 px. Gravity is off so that it can't add to this velocity.
TEST_F(PhysicsWorldTest, AnUpdateMovesABodyByTheSubStepsAndWritesItBack) {
  World()->SetGravity(0, 0);
  CInstance* box = Add(kPlain, 100, 100);
  Bind(BoxDefinition(10, 10, 1), box);
  Body(box)->SetLinearVelocity(b2Vec2(6, 0));  // 60 px a second
  struct Case {
    int speed, fps;
    float moved;
  } cases[] = {{60, 60, 1}, {120, 60, 1}, {90, 60, 1}, {30, 60, 1}, {60, 30, 2}, {60, 0, 0}, {60, -1, 0}};
  for (const Case& c : cases) {
    World()->m_updateSpeed = c.speed;
    const float before = box->i_x;
    Update(c.fps);
    EXPECT_NEAR(box->i_x - before, c.moved, 1e-3f) << c.speed << " at " << c.fps;
  }
}

// The box starts 10 px above the ground. Half a second of gravity at 10 m/s² is a fall of 1.25 m,
// or 12.5 px, so 30 unpaused updates would bring it down and raise an event.
TEST_F(PhysicsWorldTest, APausedWorldNeitherStepsNorRaisesEvents) {
  CInstance* box = Add(kBox, 100, 380);
  Add(kGround, 320, 410);
  World()->m_paused = true;
  for (int i = 0; i < 30; ++i) Update();
  EXPECT_EQ(box->i_y, 380);
  EXPECT_TRUE(Hits().empty());
  EXPECT_EQ(World()->PendingContacts(), 0);
}

// A path moves the instance; the walker's kinematic body is then taken along, while the faller's
// dynamic body wins over the path. Updates go straight to the world here, because the fixture's
// Update() passes false as the second argument.
TEST_F(PhysicsWorldTest, PathsMoveInstancesWhilePausedAndOnlyBodiesThatAreNotDynamic) {
  Path_Init();
  // 100 pixels right from (10, 20): one pixel a step at path speed 1.
  const int line = Path_Add();
  Path_Data(line)->SetClosed(false);
  Path_Data(line)->AddPoint(10, 20, 100);
  Path_Data(line)->AddPoint(110, 20, 100);
  World()->SetGravity(0, 0);
  CInstance* walker = Add(kA, 0, 0);
  walker->Assign_Path(line, 1, 1, 0, false, 0);
  CPhysicsFixture* kinematic = BoxDefinition(5, 5, 0);
  kinematic->m_kinematic = true;
  Bind(kinematic, walker);
  CInstance* faller = Add(kPlain, 0, 0);  // collides with nothing
  faller->Assign_Path(line, 1, 1, 0, false, 0);
  Bind(BoxDefinition(5, 5, 1), faller);

  World()->Update(0, true);  // no frames: nothing moves
  EXPECT_EQ(walker->i_x, 10);
  World()->m_paused = true;
  World()->Update(60, true);
  EXPECT_FLOAT_EQ(walker->i_x, 11);
  EXPECT_FLOAT_EQ(Body(walker)->GetPosition().x, 1.1f);
  EXPECT_FLOAT_EQ(faller->i_x, 11);  // paused: not taken back to its body
  World()->m_paused = false;
  // The paused update left the faller's body at 1 m, so writing the body back takes the instance
  // from 11 to 10.
  World()->Update(60, true);
  EXPECT_FLOAT_EQ(walker->i_x, 12);
  EXPECT_FLOAT_EQ(faller->i_x, 10);  // a dynamic body keeps its instance
  // Both instances follow the path, so they go before the paths do.
  m_room->ClearInstances();
  Path_Quit();
}

TEST_F(PhysicsWorldTest, AMarkedInstanceKeepsItsBodyUntilTheNextUpdate) {
  CInstance* box = Add(kBox, 100, 100);
  const b2Body* body = Body(box);
  ASSERT_NE(body, nullptr);
  box->i_flags |= INSTANCE_MARKED;
  EXPECT_EQ(World()->World()->GetBodyCount(), 1);
  // Setting the flag alone changes nothing in the world; it is the update that finds the mark and
  // destroys the body.
  Update();
  EXPECT_EQ(box->PhysicsObject(), nullptr);
  EXPECT_EQ(World()->World()->GetBodyCount(), 0);
  box->i_flags &= ~INSTANCE_MARKED;
}

TEST_F(PhysicsWorldTest, PreviousPositionIsTheBodyBeforeTheSteps) {
  CInstance* box = Add(kBox, 100, 100);
  // This must be a copy, as GetPosition() returns a reference to the body's live position.
  const b2Vec2 before = Body(box)->GetPosition();
  Update();
  EXPECT_EQ(box->PhysicsObject()->m_previous, before);
  EXPECT_GT(Body(box)->GetPosition().y, before.y);
}

TEST_F(PhysicsWorldTest, ZeroGravityWakesNobodyAnyOtherWakesEveryDynamicBody) {
  CInstance* a = Add(kBox, 100, 100);
  CInstance* b = Add(kBox, 200, 100);
  CInstance* ground = Add(kGround, 320, 410);
  // Bodies start awake, so they are put to sleep first. Box2D doesn't move a sleeping body, so new
  // gravity would pass it by unless SetGravity wakes it.
  for (CInstance* each : {a, b, ground}) Body(each)->SetAwake(false);
  World()->SetGravity(0, 0);
  EXPECT_FALSE(Body(a)->IsAwake());
  EXPECT_FALSE(Body(b)->IsAwake());
  World()->SetGravity(0, -1);
  EXPECT_TRUE(Body(a)->IsAwake());
  EXPECT_TRUE(Body(b)->IsAwake());
  EXPECT_FALSE(Body(ground)->IsAwake());  // static bodies never wake
}

TEST_F(PhysicsWorldTest, WorldCreateOnAWorldChangesOnlyScaleAndSpeed) {
  CInstance* box = Add(kBox, 100, 100);
  World()->SetGravity(3, 4);
  World()->m_iterations = 7;
  // A frame rate other than the world's 60 shows that the speed is read anew from the timer.
  g_GameTimer.SetFrameRate(30);
  CPhysicsWorld* world = World();
  EXPECT_EQ(Call(F_PhysicsWorldCreate, {0.5}), "");
  // The same world must survive, since the box's body lives in it.
  EXPECT_EQ(World(), world);
  EXPECT_EQ(World()->Scale(), 0.5f);
  EXPECT_EQ(World()->m_updateSpeed, 30);
  EXPECT_EQ(World()->World()->GetGravity(), b2Vec2(3, 4));
  EXPECT_EQ(World()->m_iterations, 7);
  EXPECT_NE(box->PhysicsObject(), nullptr);
}

TEST_F(PhysicsWorldTest, WorldBuiltinsSetTheCurrentWorld) {
  EXPECT_EQ(Call(F_PhysicsWorldGravity, {1, -2}), "");
  EXPECT_EQ(World()->World()->GetGravity(), b2Vec2(1, -2));
  // The fraction is cut off; rounding would give 121.
  EXPECT_EQ(Call(F_PhysicsWorldUpdateSpeed, {120.7}), "");
  EXPECT_EQ(World()->m_updateSpeed, 120);
  EXPECT_EQ(Call(F_PhysicsWorldUpdateIterations, {4}), "");
  EXPECT_EQ(World()->m_iterations, 4);
  EXPECT_EQ(Call(F_PhysicsPauseEnable, {1}), "");
  EXPECT_TRUE(World()->m_paused);
}

// A missing room and a missing world have separate messages, except for the pause call, which uses
// one for both. The error is searched for the message, so text around it doesn't matter.
TEST_F(PhysicsWorldTest, WorldBuiltinsWithoutRoomOrWorldRaise) {
  const std::string noRoom = "No room is available to create a physics world for";
  const std::string noWorld = "The current room does not have a physics world representation";
  const std::string noPause = "physics_pause_enable() " + noWorld;
  CRoom* room = Run_Room;
  Run_Room = nullptr;
  EXPECT_NE(Call(F_PhysicsWorldCreate, {0.1}).find(noRoom), std::string::npos);
  EXPECT_NE(Call(F_PhysicsWorldGravity, {0, 1}).find(noRoom), std::string::npos);
  EXPECT_NE(Call(F_PhysicsWorldUpdateSpeed, {60}).find(noRoom), std::string::npos);
  EXPECT_NE(Call(F_PhysicsPauseEnable, {1}).find(noPause), std::string::npos);
  Run_Room = room;
  CPhysicsWorld* world = room->m_pPhysicsWorld;
  room->m_pPhysicsWorld = nullptr;
  EXPECT_NE(Call(F_PhysicsWorldGravity, {0, 1}).find(noWorld), std::string::npos);
  EXPECT_NE(Call(F_PhysicsWorldUpdateIterations, {3}).find(noWorld), std::string::npos);
  EXPECT_NE(Call(F_PhysicsPauseEnable, {1}).find(noPause), std::string::npos);
  // physics_world_create gives the room a world of that scale.
  EXPECT_EQ(Call(F_PhysicsWorldCreate, {0.25}), "");
  ASSERT_NE(room->m_pPhysicsWorld, nullptr);
  EXPECT_EQ(room->m_pPhysicsWorld->Scale(), 0.25f);
  // The room holds its world by plain pointer, so the one made here has to be deleted before the
  // fixture's is put back, or it would leak.
  delete room->m_pPhysicsWorld;
  room->m_pPhysicsWorld = world;
}

TEST_F(PhysicsWorldTest, ScalesAndGravityTheLibraryCannotUseAreRefused) {
  const double bad[] = {0, -1, NAN, INFINITY, 1e30};
  for (double scale : bad) {
    // Made anew for each scale, so that the count of one starts from an empty console.
    ConsoleCapture console;
    EXPECT_EQ(Call(F_PhysicsWorldCreate, {scale}), "") << scale;
    EXPECT_EQ(World()->Scale(), 0.1f) << scale;
    EXPECT_EQ(console.Count("Physics: physics_world_create with a scale of"), 1) << scale;
    // 0 and -1 are bad scales but good gravities, so those two rounds pass NaN instead.
    EXPECT_EQ(Call(F_PhysicsWorldGravity, {0, scale == 0 || scale == -1 ? NAN : scale}), "") << scale;
    EXPECT_EQ(World()->World()->GetGravity(), b2Vec2(0, 10)) << scale;
  }
  // With physics_debug on, a refusal is a script error naming the check.
  EXPECT_EQ(Call(F_PhysicsDebug, {1}), "");
  // The debug mode is global and stays on until TearDown switches it off.
  EXPECT_NE(Call(F_PhysicsWorldCreate, {-2}).find("Physics: physics_world_create with a scale of -2"),
            std::string::npos);
}

}  // namespace
}  // namespace physics_test
