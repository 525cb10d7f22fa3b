// Event dispatch on the fixture game: the gates, the nesting limit, the
// current object during inherited events, dispatch to the whole room and
// timeline moments.
#include <cstring>

#include "Files/Base/RunningObject.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Event/EventDispatch.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "tests/Files/Event/EventTestSupport.h"

namespace event_test {
namespace {

using Dispatch = EventGame;

TEST_F(Dispatch, CreateAlarmOtherAndCollisionEventsRunWithTheirKeys) {
  CInstance* a = Make(kParent, 100001);
  CInstance* b = Make(kOther, 100002);
  struct Case {
    int type, number;
    const char* what;
  } cases[] = {
      {0, 0, "parent create"},  {2, 0, "parent alarm"},       {7, 10, "parent user 0"},
      {4, kOther, "collision"}, {14, 0, "parent pre-create"}, {8, 0, "parent draw"},
  };
  for (const Case& c : cases) {
    Calls().clear();
    EXPECT_TRUE(Perform_Event(a, b, c.type, c.number));
    EXPECT_EQ(Calls(), (std::vector<Call>{{c.what, kParent, c.type, c.number, 100001, 100002}})) << c.what;
  }
  // An event the object lacks is still dispatched; an alarm without code runs nothing.
  Calls().clear();
  EXPECT_TRUE(Perform_Event(a, b, 7, 12));
  EXPECT_TRUE(Perform_Event(a, b, 2, 1));
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Event_NestingDepth(), 0);
}

TEST_F(Dispatch, InheritedEventsRunAsTheDeclaringAncestor) {
  CInstance* grandchild = Make(kGrandchild, 100001);
  CInstance* child = Make(kChild, 100002);
  Current_Object = 42;
  Current_Event_Type = 43;
  Current_Event_Number = 44;
  // The grandchild has no step of its own: the child's runs, and its
  // inherited call climbs to the parent's.
  EXPECT_TRUE(Perform_Event(grandchild, grandchild, 3, 0));
  EXPECT_EQ(Calls(), (std::vector<Call>{
                         {"child step", kChild, 3, 0, 100001, 100001},
                         {"parent step", kParent, 3, 0, 100001, 100001},
                         {"child step after inherited", kChild, 3, 0, 100001, 100001},
                     }));
  // The create event is the parent's, run on the child.
  Calls().clear();
  EXPECT_TRUE(Perform_Event(child, nullptr, 0, 0));
  EXPECT_EQ(Calls(), (std::vector<Call>{{"parent create", kParent, 0, 0, 100002, -1}}));
  // The memory manager names the declaring object while its code runs.
  EXPECT_EQ(RunningNames().back(), "obj_parent");
  EXPECT_EQ(Memory_RunningObjectName(), nullptr);
  // The current values are back to what they were.
  EXPECT_EQ(Current_Object, 42);
  EXPECT_EQ(Current_Event_Type, 43);
  EXPECT_EQ(Current_Event_Number, 44);
  // event_inherited from an object without a parent runs nothing.
  Calls().clear();
  EXPECT_TRUE(Perform_Event_Object(child, child, -1, 3, 0, false));
  EXPECT_TRUE(Calls().empty());
  int owner = -1;
  EXPECT_NE(Find_Event(kGrandchild, 0, 0, owner), nullptr);
  EXPECT_EQ(owner, kParent);
  EXPECT_EQ(Find_Event(kGrandchild, 9, 65, owner), nullptr);
  EXPECT_EQ(owner, kGrandchild);
  EXPECT_EQ(Find_Event(99, 0, 0, owner), nullptr);
  EXPECT_EQ(owner, 99);
}

// An event found once and run on several instances does what Perform_Event
// does for each of them, and leaves the current values as it found them.
TEST_F(Dispatch, AFoundEventRunsAsPerformEventOnEachInstance) {
  CInstance* first = Make(kGrandchild, 100001);
  CInstance* second = Make(kGrandchild, 100002);
  Current_Object = 42;
  Current_Event_Type = 43;
  Current_Event_Number = 44;
  EXPECT_TRUE(Perform_Event(first, first, 3, 0));
  EXPECT_TRUE(Perform_Event(second, second, 3, 0));
  const std::vector<Call> expected = Calls();
  const std::vector<std::string> names = RunningNames();
  Calls().clear();
  RunningNames().clear();
  FoundEvent found;
  ASSERT_TRUE(Event_Find(kGrandchild, 3, 0, found));
  EXPECT_EQ(found.owner, kChild);
  {
    EventRun run(found);
    EXPECT_TRUE(run.Perform(first));
    EXPECT_TRUE(run.Perform(second));
    EXPECT_FALSE(run.Perform(nullptr));
  }
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(RunningNames(), names);
  EXPECT_EQ(Current_Object, 42);
  EXPECT_EQ(Current_Event_Type, 43);
  EXPECT_EQ(Current_Event_Number, 44);
  EXPECT_EQ(Memory_RunningObjectName(), nullptr);
  EXPECT_EQ(Event_NestingDepth(), 0);

  // A pending room change holds the step back, as it does for Perform_Event.
  Calls().clear();
  New_Room = 3;
  {
    EventRun run(found);
    EXPECT_FALSE(run.Perform(first));
  }
  EXPECT_TRUE(Calls().empty());
  New_Room = ROOM_CHANGE_NONE;

  // An object without the event is dispatched to and runs nothing.
  FoundEvent missing;
  EXPECT_FALSE(Event_Find(kGrandchild, 9, 65, missing));
  {
    EventRun run(missing);
    EXPECT_TRUE(run.Perform(first));
  }
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Current_Object, 42);
}

TEST_F(Dispatch, PendingRoomChangeLetsOnlyPersistentLifecycleEventsThrough) {
  CInstance* plain = Make(kParent, 100001);
  CInstance* persistent = Make(kParent, 100002);
  persistent->i_flags |= INSTANCE_PERSISTENT;
  struct Case {
    int type;
    CInstance* self;
    bool roomPersistent;
    bool runs;
  } cases[] = {
      {1, plain, false, false},     {1, persistent, false, true},  {1, plain, true, true},
      {8, persistent, true, false}, {3, persistent, false, false}, {0, persistent, false, true},
      {2, persistent, false, true}, {7, persistent, false, true},  {14, persistent, false, true},
      {12, plain, false, true},  // clean-up is not held back by the room change
  };
  const int numbers[15] = {0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0};
  for (const Case& c : cases) {
    Calls().clear();
    New_Room = 3;
    m_room.m_persistent = c.roomPersistent;
    EXPECT_EQ(Perform_Event(c.self, c.self, c.type, numbers[c.type]), c.runs) << c.type;
    EXPECT_EQ(Calls().size(), c.runs ? 1u : 0u) << c.type;
    // Asked to ignore the room change, the same dispatch runs.
    Calls().clear();
    EXPECT_TRUE(Perform_Event_Object(c.self, c.self, kParent, c.type, numbers[c.type], true)) << c.type;
    EXPECT_EQ(Calls().size(), 1u) << c.type;
  }
}

TEST_F(Dispatch, CleanUpNeedsACompletedCreationAndNoEarlierError) {
  CInstance* created = Make(kParent, 100001);
  CInstance* creating = Make(kParent, 100002, false);
  EXPECT_FALSE(Perform_Event(creating, creating, 12, 0));
  EXPECT_TRUE(Calls().empty());
  Code_Error_Occured = true;
  EXPECT_FALSE(Perform_Event(created, created, 12, 0));
  EXPECT_TRUE(Calls().empty());
  Code_Error_Occured = false;
  EXPECT_TRUE(Perform_Event(created, created, 12, 0));
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(Dispatch, NoRoomOrNoSelfRefuses) {
  CInstance* a = Make(kParent, 100001);
  EXPECT_FALSE(Perform_Event(nullptr, a, 0, 0));
  EXPECT_FALSE(Perform_Event_Object(nullptr, a, kParent, 0, 0, true));
  Run_Room = nullptr;
  EXPECT_FALSE(Perform_Event(a, a, 0, 0));
  EXPECT_FALSE(Perform_Event_Object(a, a, kParent, 0, 0, true));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(Dispatch, NonInstanceSelfIsAScriptError) {
  QJObjectBase* plain = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  auto* notAnInstance = reinterpret_cast<CInstance*>(plain);
  EXPECT_FALSE(Perform_Event(notAnInstance, notAnInstance, 0, 0));
  EXPECT_NE(m_form.find("Attempt to dispatch event on non-instance object"), std::string::npos) << m_form;
  EXPECT_EQ(m_exitCode, 1);
  // With errors suppressed the error only leaves its mark.
  m_form.clear();
  g_fSuppressErrors = true;
  EXPECT_FALSE(Perform_Event_Object(notAnInstance, notAnInstance, kParent, 0, 0, true));
  EXPECT_TRUE(Code_Error_Occured);
  EXPECT_TRUE(m_form.empty());
  EXPECT_TRUE(Calls().empty());
  plain->Free(false);
}

TEST_F(Dispatch, EventsNestAtMost32Deep) {
  CInstance* a = Make(kRecursive, 100001);
  EXPECT_TRUE(Perform_Event(a, a, 7, 10));
  EXPECT_EQ(DeepestRecursion(), kMaxEventNesting);
  EXPECT_NE(m_form.find("PerformEvent recursion depth failure - check for infinite loops, check objects for "
                        "parenting"),
            std::string::npos)
      << m_form;
  EXPECT_EQ(Event_NestingDepth(), 0);
  // The error display ended the game; 32 levels are fine.
  EXPECT_EQ(New_Room, -400);
  New_Room = -1;
  ErrorReport_Reset();
  m_form.clear();
  DeepestRecursion() = 0;
  RecursionLimit() = kMaxEventNesting;
  EXPECT_TRUE(Perform_Event(a, a, 7, 10));
  EXPECT_EQ(DeepestRecursion(), kMaxEventNesting);
  EXPECT_TRUE(m_form.empty()) << m_form;
}

TEST_F(Dispatch, StepForTheRoomStopsAfterARoomChangeRequest) {
  CInstance* first = Make(kParent, 100001);
  CInstance* changer = Make(kRoomChanger, 100002);
  CInstance* later = Make(kParent, 100003);
  CInstance* laterPersistent = Make(kParent, 100004);
  laterPersistent->i_flags |= INSTANCE_PERSISTENT;
  CInstance* deactivated = Make(kParent, 100005);
  deactivated->i_flags |= INSTANCE_DEACTIVATED;
  Activate({first, deactivated, changer, later, laterPersistent});
  Perform_Event_All(3, 0);
  EXPECT_EQ(Calls(), (std::vector<Call>{
                         {"parent step", kParent, 3, 0, 100001, 100001},
                         {"room changer step", kRoomChanger, 3, 0, 100002, 100002},
                     }));
  // With the change pending nothing more is sent to the room.
  Calls().clear();
  Perform_Event_All(0, 0);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(Dispatch, OtherEventsForTheRoomContinueForPersistentInstancesAfterARoomChange) {
  CInstance* changer = Make(kRoomChanger, 100001);
  CInstance* plain = Make(kParent, 100002);
  CInstance* persistent = Make(kParent, 100003);
  persistent->i_flags |= INSTANCE_PERSISTENT;
  CInstance* destroyed = Make(kParent, 100004);
  destroyed->i_flags |= INSTANCE_PERSISTENT | INSTANCE_DESTROYED;
  Activate({changer, plain, destroyed, persistent});
  Perform_Event_All(7, 11);
  EXPECT_EQ(Calls(), (std::vector<Call>{
                         {"room changer step", kRoomChanger, 7, 11, 100001, 100001},
                         {"parent user 1", kParent, 7, 11, 100003, 100003},
                     }));
}

TEST_F(Dispatch, TimelineMomentsRunAsTheTimelineAndItsStep) {
  CInstance* a = Make(kParent, 100001);
  CInstance* b = Make(kOther, 100002);
  Current_Object = 7;
  Perform_Event_TimeLine(a, b, 0, 1);
  EXPECT_EQ(Calls(), (std::vector<Call>{{"moment", 0, EVENT_TYPE_TIMELINE_MOMENT, 5, 100001, 100002}}));
  EXPECT_EQ(RunningNames().back(), "(none)") << "a timeline is no object";
  EXPECT_EQ(Current_Object, 7);
  // A script moment runs the script (its number is the table index).
  Calls().clear();
  TimeLine_Data(0)->AddMomentScript(3, m_scriptIndex);
  Perform_Event_TimeLine(a, b, 0, 1);
  EXPECT_EQ(Calls(),
            (std::vector<Call>{{"script moment", 0, EVENT_TYPE_TIMELINE_MOMENT, 3, 100001, 100002}}));
  // Missing timelines and moments, and a pending room change, run nothing.
  Calls().clear();
  Perform_Event_TimeLine(a, b, 0, 9);
  Perform_Event_TimeLine(a, b, 4, 0);
  New_Room = 1;
  Perform_Event_TimeLine(a, b, 0, 0);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace event_test
