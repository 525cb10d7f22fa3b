// The step over a small recorded game: the order of phases and hooks, the
// room-change check, creation stamps, and the handlers' rules for alarms,
// timelines, the other events and animation.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Step/EventPhases.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/Files/Step/StepTestSupport.h"

namespace step_test {
namespace {

// Sprite numbers the tests fill through PutSprite before giving them to an instance.
constexpr int kThreeFrames = 1;
constexpr int kFramesPerSecond = 2;

// A missing file is reported but does not stop the test: the text returned is empty, so the
// comparison fails as well. Binary mode keeps line endings as stored, so a file saved with \r\n
// would not match.
std::string Golden(const char* name) {
  const std::string path = std::string(RUNNER_TEST_DATA_DIR) + "/step/" + name;
  std::ifstream file(path, std::ios::binary);
  if (!file) ADD_FAILURE() << "missing golden file " << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each line gets a newline, the last one too, so a golden file has to end with one.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Writes the id as trace lines do: instance 12 becomes "#12".
std::string Id(const CInstance* instance) {
  std::string id = "#";
  id += std::to_string(instance->i_id);
  return id;
}

// Reports the end of a path for each instance asked about, which makes the end of path event (7,8)
// fire without a real path.
bool EndEveryPath(CInstance*) { return true; }

using StepTest = StepGame;

// Two instances between them give the phases something to do: one has a three-frame sprite near
// its end, the other lies left of the room with an alarm set to 1 and a running timeline. The
// whole trace is compared as one text, so any added, lost or moved line fails.
TEST_F(StepTest, OneStepRunsItsPhasesAndHooksInTheFixedOrder) {
  RecordHooks();
  Step_MotionHooks().adaptPath = EndEveryPath;
  sprite_test::SpriteShape three;
  three.frames = 3;
  sprite_test::PutSprite(kThreeFrames, three);
  CInstance* animated = Add(kActor, 20, 20);
  animated->SetSpriteIndex(kThreeFrames);
  animated->i_imageindex = 2.5f;
  CInstance* outside = Add(kActor, -5, 10);
  outside->SetTimer(0, 1);
  outside->i_flags |= INSTANCE_TIMELINE_RUNNING;
  outside->PathInfo()->timeline_index = 0;
  DoAStep();
  EXPECT_EQ(Joined(TakeTrace()), Golden("one_step.txt"));
}

TEST_F(StepTest, ARoomChangeInBeginStepEndsTheStepThere) {
  RecordHooks();
  CInstance* changer = Add(kChanger);
  CInstance* actor = Add(kActor);
  DoAStep();
  // The begin-step pass walks objects in index order: the actor's event
  // comes first; nothing after the pass runs.
  EXPECT_EQ(TakeTrace(),
            (std::vector<std::string>{"hook force render states", "hook check load game", "hook start input",
                                      "hook layers", "hook sequences begin step",
                                      "begin step 3,1 " + Id(actor), "begin step 3,1 " + Id(changer)}));
  // The step stops but leaves the request in New_Room for a later check to act on.
  EXPECT_EQ(New_Room, 3);
}

TEST_F(StepTest, RoomChangeCodesReachTheirHooks) {
  // Static, so that the lambdas below can reach it without capturing anything.
  static std::vector<std::string> seen;
  seen.clear();
  RoomChangeHooks& hooks = Step_RoomChangeHooks();
  hooks.endGame = [] { seen.push_back("end"); };
  hooks.restartGame = [] { seen.push_back("restart"); };
  hooks.loadGame = [] { seen.push_back("load " + std::to_string(New_Room)); };
  hooks.switchRoom = [](int room) { seen.push_back("switch " + std::to_string(room)); };
  // Codes -100 and -400 both end the game and are the two that answer true. "load -1" shows that
  // New_Room is already back to none when the load hook runs. A number of 0 or more, such as 4, is
  // a room to switch to.
  const struct {
    int code;
    bool ends;
    const char* seen;
  } cases[] = {{-1, false, nullptr},     {-100, true, "end"},      {-400, true, "end"},
               {-200, false, "restart"}, {-300, false, "load -1"}, {4, false, "switch 4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    seen.clear();
    New_Room = c.code;
    EXPECT_EQ(DoAStep_CheckRoomChange(), c.ends);
    EXPECT_EQ(seen, c.seen != nullptr ? std::vector<std::string>{c.seen} : std::vector<std::string>{});
  }
  // Without a transitions module a switch is dropped rather than repeated.
  Step_ResetHooks();
  New_Room = 4;
  EXPECT_FALSE(DoAStep_CheckRoomChange());
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
}

TEST_F(StepTest, AStepWithoutRoomChangeEndsWithOneCollection) {
  RecordHooks();
  DoAStep();
  const std::vector<std::string> trace = TakeTrace();
  // Stops the test on an empty trace, where back() would be undefined.
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "hook collect");
}

TEST_F(StepTest, InstancesMadeDuringAPassMissThatPassOnly) {
  // An instance made in the normal step (3,0) still gets the end step, and one made in the begin
  // step (3,1) gets both later events. None gets the event it was made in.
  const struct {
    int type, subtype;
    std::vector<std::string> got;  // what the made instance receives in the same step
  } cases[] = {
      {3, 0, {"end step 3,2"}},
      {3, 1, {"step 3,0", "end step 3,2"}},
      {7, 8, {"end step 3,2"}},  // made during motion: no end of path there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subtype);
    // Only the third case needs paths to end; the others clear the hook so that no 7,8 event
    // fires.
    Step_MotionHooks().adaptPath = c.type == 7 ? EndEveryPath : nullptr;
    Spawn() = SpawnRule{c.type, c.subtype, nullptr};
    Add(kSpawner);
    // Throws away whatever adding the spawner recorded, leaving the trace to the step alone.
    TakeTrace();
    DoAStep();
    ASSERT_NE(Spawn().made, nullptr);
    // The leading space and "#" make the match exact: " #12" is not the end of a line about #112.
    // The suffix is then cut off, so only the event's name is compared.
    std::string suffix = " ";
    suffix += Id(Spawn().made);
    std::vector<std::string> got;
    for (const std::string& line : TakeTrace()) {
      if (line.size() > suffix.size() &&
          line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
        got.push_back(line.substr(0, line.size() - suffix.size()));
    }
    EXPECT_EQ(got, c.got);
    // The spawner would otherwise still be in the room for the next case.
    m_room->ClearInstances();
  }
}

// Two self-destroying instances stand in a row, so the walk has to get from a marked instance to
// the next one.
TEST_F(StepTest, AnInstanceDestroyedByItsOwnEventLeavesTheWalkWhole) {
  CInstance* first = Add(kSelfEnder);
  CInstance* second = Add(kSelfEnder);
  CInstance* actor = Add(kActor);
  // Read before the step, since the instances leave the room during it and should not be touched
  // afterwards.
  const int firstId = first->i_id, secondId = second->i_id;
  DoAStep();
  const std::vector<std::string> trace = TakeTrace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "step 3,0 #" + std::to_string(firstId)), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "step 3,0 #" + std::to_string(secondId)), trace.end());
  // Both left the room when the draw phase removed the marked instances.
  EXPECT_EQ(m_room->m_Active.count(), 1);
  EXPECT_EQ(m_room->m_Active.first(), actor);
}

// The step looks an object's event up once for a run of its instances. One
// whose object an earlier event changed (the lists follow after the phase)
// gets its new object's step; the instances after it their own again.
TEST_F(StepTest, AnInstanceWhoseObjectChangedMidStepGetsItsNewObjectsStep) {
  // Static, because the lambda given to Churn() captures nothing.
  static CInstance* s_toChange = nullptr;
  static std::vector<int> s_churned;
  CInstance* first = Add(kChurner);
  CInstance* second = Add(kChurner);
  CInstance* third = Add(kChurner);
  s_churned.clear();
  // The changed instance is the middle one of three, so it is reached after the change whichever
  // end the walk starts from.
  s_toChange = second;
  Churn() = [](CInstance* self) {
    s_churned.push_back(self->i_id);
    // The first churner to run makes the change and clears the pointer, so it happens once.
    if (s_toChange != nullptr && self != s_toChange) {
      s_toChange->ChangeObjectIndex(kActor);
      s_toChange = nullptr;
    }
  };
  const int objectBefore = Current_Object;
  DoAStep();
  // Sorted so that the check does not depend on the direction of the walk.
  std::sort(s_churned.begin(), s_churned.end());
  EXPECT_EQ(s_churned, (std::vector<int>{first->i_id, third->i_id}));
  const std::vector<std::string> trace = TakeTrace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "step 3,0 " + Id(second)), trace.end());
  EXPECT_EQ(Current_Object, objectBefore);  // put back once the walk is over
}

TEST_F(StepTest, AlarmsFireInTheStepTheyCountDownToZero) {
  // An alarm set to 1 fires in the first step and one set to 3 in the third. Alarms at 0 or -1 do
  // not fire, and after five steps each of them reads -1.
  const struct {
    int set;
    std::vector<int> firesInSteps;
  } cases[] = {{1, {1}}, {3, {3}}, {0, {}}, {-1, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    CInstance* actor = Add(kActor);
    actor->SetTimer(0, c.set);
    std::vector<int> fired;
    for (int step = 1; step <= 5; ++step) {
      TakeTrace();
      DoAStep();
      for (const std::string& line : TakeTrace())
        if (line == "alarm 2,0 " + Id(actor)) fired.push_back(step);
    }
    EXPECT_EQ(fired, c.firesInSteps);
    EXPECT_EQ(actor->GetTimer(0), -1);
    m_room->ClearInstances();
  }
}

// Runs the steps and returns, for each, the moments the actor got, joined by "+", or an empty
// text. The id is looked for anywhere in the line, so callers keep one actor in the room.
std::vector<std::string> MomentsPerStep(CInstance* actor, int steps) {
  std::vector<std::string> perStep;
  for (int step = 1; step <= steps; ++step) {
    Trace().clear();
    DoAStep();
    std::string moments;
    for (const std::string& line : Trace())
      if (line.rfind("moment", 0) == 0 && line.find(Id(actor)) != std::string::npos) {
        if (!moments.empty()) moments += '+';
        // Skips the 7 characters of "moment " and copies up to the next space: "moment 100000,5
        // #12" gives "100000,5".
        moments.append(line, 7, line.find(' ', 7) - 7);
      }
    perStep.push_back(moments);
  }
  return perStep;
}

TEST_F(StepTest, TimelinesRunEveryMomentTheyPassOnce) {
  // A step runs the moments from its starting position up to, but not including, the position it
  // moves to. At speed 2.5 the second step goes from 2.5 to 5 and runs nothing; the third starts
  // at 5 and runs moment 5. At speed 6 the first step covers 0 to 6 and runs both 0 and 5. Going
  // backwards, the starting position counts in the same way.
  const struct {
    const char* name;
    float start, speed;
    bool loop;
    std::vector<std::string> perStep;  // moment steps run in each step, "+" between two
  } cases[] = {
      {"speed 1", 0, 1, false, {"100000,0", "", "", "", "", "100000,5", "", "", "", "", "100000,10", "", ""}},
      {"looping",
       0,
       1,
       true,
       {"100000,0", "", "", "", "", "100000,5", "", "", "", "", "100000,10", "100000,0", ""}},
      {"speed 2.5",
       0,
       2.5f,
       false,
       {"100000,0", "", "100000,5", "", "100000,10", "", "", "", "", "", "", "", ""}},
      {"speed 6",
       0,
       6,
       false,
       {"100000,0+100000,5", "100000,10", "", "", "", "", "", "", "", "", "", "", ""}},
      {"backwards",
       10,
       -1,
       false,
       {"100000,10", "", "", "", "", "100000,5", "", "", "", "", "100000,0", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CInstance* actor = Add(kActor);
    actor->i_flags |= INSTANCE_TIMELINE_RUNNING;
    if (c.loop) actor->i_flags |= INSTANCE_TIMELINE_LOOP;
    SPathTimelineInfo* info = actor->PathInfo();
    info->timeline_index = 0;
    info->timeline_position = c.start;
    info->timeline_speed = c.speed;
    // Thirteen steps reach past moment 10, so the looping case shows moment 0 again in step 12
    // while the others stay quiet.
    EXPECT_EQ(MomentsPerStep(actor, 13), c.perStep);
    m_room->ClearInstances();
  }
}

TEST_F(StepTest, TimelinesAreHandledOnlyWhileAnInstanceRunsOne) {
  CInstance* actor = Add(kActor);
  // Having a timeline is not enough; the running flag is still off here.
  actor->PathInfo()->timeline_index = 0;
  DoAStep();
  int64_t before = CInstance::ms_CurrentCreateCounter;
  DoAStep();
  // The stamps an idle step takes are measured rather than written down, so the test compares only
  // the difference the timeline makes.
  const int64_t idle = CInstance::ms_CurrentCreateCounter - before;
  actor->i_flags |= INSTANCE_TIMELINE_RUNNING;
  before = CInstance::ms_CurrentCreateCounter;
  DoAStep();
  EXPECT_EQ(CInstance::ms_CurrentCreateCounter - before, idle + 1);  // the timeline pass took a stamp
}

// HandleOther is called directly, so no motion shifts the instance between passes. Event 7,0 comes
// once on leaving the room, 7,1 in each of the three passes: four lines in all.
TEST_F(StepTest, OutsideRoomFiresOnceAndTheBoundaryEveryStep) {
  CInstance* outside = Add(kActor, -5, 10);
  std::vector<std::string> seen;
  for (int step = 0; step < 3; ++step) {
    TakeTrace();
    HandleOther();
    for (const std::string& line : TakeTrace()) seen.push_back(line);
  }
  const std::string id = Id(outside);
  EXPECT_EQ(seen, (std::vector<std::string>{"other 7,0 " + id, "other 7,1 " + id, "other 7,1 " + id,
                                            "other 7,1 " + id}));
  // Back inside, the latch opens again.
  outside->i_x = 10;
  // The latch opens during a pass that finds the instance inside, so this call has to come between
  // the two moves.
  HandleOther();
  outside->i_x = -5;
  TakeTrace();
  HandleOther();
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"other 7,0 " + id, "other 7,1 " + id}));
}

// With no camera the view shrinks to the point (0, 0). The instance standing there is not outside
// it, while the one at (10, 10) gets the outside view event 7,40.
TEST_F(StepTest, AVisibleViewWithoutCameraIsThePointAtTheOrigin) {
  m_room->m_enableViews = true;
  m_room->m_Views[0].visible = true;
  CInstance* away = Add(kActor, 10, 10);
  Add(kActor, 0, 0);
  HandleOther();
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"other 7,40 " + Id(away)}));
}

// The room is empty, so the four stamps come from the passes themselves. Turning views on or off
// must not change how far the counter moves.
TEST_F(StepTest, TheViewPassesTakeTheirStampsWithViewsOff) {
  for (bool views : {false, true}) {
    SCOPED_TRACE(views);
    m_room->m_enableViews = views;
    const int64_t before = CInstance::ms_CurrentCreateCounter;
    HandleOther();
    EXPECT_EQ(CInstance::ms_CurrentCreateCounter - before, 4);
  }
}

// A diamond-shaped view (a rotated camera) over the box 0..100.
bool DiamondCorners(int camera, float corners[4][2]) {
  // Only camera 7 has corners to give; false tells the caller there are none.
  if (camera != 7) return false;
  // The corners go round the outline, so each neighbouring pair is one edge of the diamond.
  const float diamond[4][2] = {{50, 0}, {0, 50}, {50, 100}, {100, 50}};
  for (int k = 0; k < 4; ++k) {
    corners[k][0] = diamond[k][0];
    corners[k][1] = diamond[k][1];
  }
  return true;
}

TEST_F(StepTest, ARotatedViewTestsItsEdgesNotOnlyItsBox) {
  Step_SetViewCornersSource(DiamondCorners);
  m_room->m_enableViews = true;
  m_room->m_Views[0].visible = true;
  m_room->m_Views[0].cameraID = 7;
  // The nearest edge runs from (50, 0) to (0, 50), where x + y is 50. This instance has 10, so it
  // is outside although a box test would accept it.
  CInstance* corner = Add(kActor, 5, 5);  // inside the box, beyond an edge
  Add(kActor, 50, 50);
  CInstance* far = Add(kActor, 300, 50);
  HandleOther();
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"other 7,40 " + Id(corner), "other 7,40 " + Id(far)}));
}

TEST_F(StepTest, AnimationWrapsOnceAndEndsTheAnimation) {
  sprite_test::SpriteShape three;
  three.frames = 3;
  sprite_test::PutSprite(kThreeFrames, three);
  sprite_test::SpriteShape perSecond;
  perSecond.frames = 3;
  // Type 0 counts the speed in frames per second: 30 at a game rate of 30 moves one frame a step.
  perSecond.playbackSpeedType = 0;
  perSecond.playbackSpeed = 30;
  sprite_test::PutSprite(kFramesPerSecond, perSecond);
  // With three frames, 2.5 + 1 is 3.5 and wraps to 0.5; 0.5 - 1 is -0.5 and wraps to 2.5. Without
  // a sprite the index still advances but has no end to wrap at. Wrapping does not depend on the
  // object having an animation end event, and an inherited one counts as its own.
  const struct {
    const char* name;
    int object, sprite;
    float index, speed, fps;
    float after;
    bool ended;
  } cases[] = {
      {"forward over the end", kActor, kThreeFrames, 2.5f, 1, 30, 0.5f, true},
      {"backward below 0", kActor, kThreeFrames, 0.5f, -1, 30, 2.5f, true},
      {"inside", kActor, kThreeFrames, 0.5f, 1, 30, 1.5f, false},
      {"per second", kActor, kFramesPerSecond, 0.5f, 1, 30, 1.5f, false},
      {"per second, no rate set (30 until measured)", kActor, kFramesPerSecond, 0.5f, 1, 0, 1.5f, false},
      {"no sprite", kActor, -1, 0.5f, 1, 30, 1.5f, false},
      {"the parent's animation end", kHeir, kThreeFrames, 2.5f, 1, 30, 0.5f, true},
      {"no animation end event: wrapped all the same", kChanger, kThreeFrames, 2.5f, 1, 30, 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case, since the per-second sprite's advance depends on it and the zero rate
    // would otherwise carry over.
    g_GameTimer.SetFrameRate(c.fps);
    CInstance* actor = Add(c.object);
    actor->SetSpriteIndex(c.sprite);
    actor->i_imageindex = c.index;
    actor->i_imagespeed = c.speed;
    TakeTrace();
    // Called directly, so the trace holds nothing but the animation end event.
    Instance_Animate(actor);
    EXPECT_FLOAT_EQ(actor->i_imageindex, c.after);
    EXPECT_EQ(TakeTrace(),
              c.ended ? std::vector<std::string>{"other 7,7 " + Id(actor)} : std::vector<std::string>{});
    m_room->ClearInstances();
  }
}

// Speeds 2 and -1 take the instance from (10, 10) to (12, 9) in one call.
TEST_F(StepTest, MovementAddsTheSpeedsUnlessAPhysicsWorldMovesTheInstances) {
  CInstance* actor = Add(kActor, 10, 10);
  actor->SetHspeed(2);
  actor->SetVspeed(-1);
  EXPECT_FALSE(HandleInstanceMovement(false));
  EXPECT_EQ(actor->i_x, 12);
  EXPECT_EQ(actor->i_y, 9);
  // A physics world moves the instances itself, and the step runs no
  // collision phase of its own.
  int world = 0;
  // The step needs the pointer only to be non-null here. An int lies behind it, so it is cleared
  // right after the step, before anything could use it as a world.
  m_room->m_pPhysicsWorld = reinterpret_cast<CPhysicsWorld*>(&world);
  RecordHooks();
  DoAStep();
  m_room->m_pPhysicsWorld = nullptr;
  const std::vector<std::string> trace = TakeTrace();
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "hook collisions"), trace.end());
  // Still 12, not 14: the horizontal speed of 2 was not added during this step.
  EXPECT_EQ(actor->i_x, 12);
}

// One instance has both a deactivation and an object change waiting. A single UpdateActiveLists
// applies the two, empties both queues and clears the changed flag, so nothing is applied again
// after the next phase.
TEST_F(StepTest, PendingChangesAreAppliedAfterEachPhase) {
  CInstance* actor = Add(kActor);
  actor->Deactivate();
  actor->ChangeObjectIndex(kSpawner);
  UpdateActiveLists();
  EXPECT_EQ(m_room->m_Deactive.first(), actor);
  EXPECT_EQ(g_InstanceActivateDeactive.count, 0);
  EXPECT_EQ(g_InstanceChangeArray.count, 0);
  EXPECT_FALSE(actor->Is(INSTANCE_OBJECT_CHANGED));
}

}  // namespace
}  // namespace step_test
