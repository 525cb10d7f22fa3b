// The event built-ins over a three-level object chain: which handler runs
// with which current object, what the caller gets back, where a handler's
// script error goes, and the queued asynchronous event.
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Function/Misc/EventBuiltins.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "tests/Files/Function/Common/MiscGameSupport.h"

namespace misc_game {
namespace {

using Lines = std::vector<std::string>;

// The handlers of the test game's objects each record a line with the object they ran as and the
// event's type and number, such as "grand user 3 as obj_grand (7,13)". The tests start an event
// through a built-in or the dispatcher and then compare the trace, the returned value and the
// error text. Run_Room, New_Room and Current_Object are globals that steer the dispatch, so a test
// sets them before the call they should affect.
class EventBuiltins : public MiscGame {};

TEST_F(EventBuiltins, InheritedRunsTheNearestAncestorsHandlerOnceAndStopsAtTheTop) {
  CInstance* child = Make(kChild);
  ASSERT_TRUE(Perform_Event(child, child, 0, 0));
  // The parent has no Create: the grandparent's runs, as the grandparent,
  // and its own event_inherited finds nothing above.
  EXPECT_EQ(Trace(), (Lines{"child create as obj_child (0,0)", "grand create as obj_grand (0,0)",
                            "child create after inherited as obj_child (0,0)"}));
  EXPECT_EQ(Current_Object, 0);  // restored after the event
}

TEST_F(EventBuiltins, InheritedOutsideAnyEventIsRefused) {
  CInstance* child = Make(kChild);
  // The first two values are objects that exist, so a plausible Current_Object alone is not enough
  // to count as being inside an event. The values -1 and 99 give the same message.
  for (int current : {int(kChild), int(kGrand), -1, 99}) {
    SCOPED_TRACE(current);
    Current_Object = current;
    EXPECT_EQ(ScriptErrorOf([&] { CallAs("event_inherited", child, child); }),
              "Attempt to dispatch event on non-instance object");
  }
  // An empty trace shows that the refusal came before any handler ran.
  EXPECT_TRUE(Trace().empty());
}

TEST_F(EventBuiltins, PerformAnswersWhetherTheInstanceWasDispatchedTo) {
  CInstance* loner = Make(kLoner);
  CInstance* persistent = Make(kLoner);
  persistent->i_flags |= INSTANCE_PERSISTENT;
  struct Case {
    const char* what;
    CInstance* instance;
    bool roomRunning;
    int newRoom;
    int type;
    // The answer tells whether dispatch was let through, not whether a handler exists: the first
    // row has no handler and still gives true. With a room change pending, only the persistent
    // instance's user event gets through; its step does not.
    bool expected;
  } cases[] = {
      {"step without a handler, room running", loner, true, ROOM_CHANGE_NONE, 3, true},
      {"no room running", loner, false, ROOM_CHANGE_NONE, 3, false},
      {"room change pending, non-persistent", loner, true, 2, 3, false},
      {"room change pending, step of a persistent instance", persistent, true, 2, 3, false},
      {"room change pending, user event of a persistent instance", persistent, true, 2, 7, true},
      {"room change pending, user event of a non-persistent instance", loner, true, 2, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both globals are set afresh for each row, so a pending change or missing room from one row
    // cannot decide the next.
    Run_Room = c.roomRunning ? &m_room : nullptr;
    New_Room = c.newRoom;
    RValue result = CallAs("event_perform", c.instance, c.instance, {Real(c.type), Real(0)});
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.val, c.expected ? 1.0 : 0.0);
    // The same row goes through event_perform_object, with the instance's own object as the named
    // one, and must give the same answer.
    EXPECT_EQ(
        CallAs("event_perform_object", c.instance, c.instance, {Real(kLoner), Real(c.type), Real(0)}).val,
        c.expected ? 1.0 : 0.0);
  }
}

TEST_F(EventBuiltins, UserEventIsOtherEventTenAboveTheNumber) {
  CInstance* child = Make(kChild);
  const RValue result = CallAs("event_user", child, child, {Real(3.7)});  // truncated to 3
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  // 3.7 is cut to 3 and 10 is added, hence the 13 in the trace. The trace is read before the
  // direct call below, which runs the handler a second time.
  EXPECT_EQ(Trace(), Lines{"grand user 3 as obj_grand (7,13)"});
  EXPECT_TRUE(QJKZL_event_user(child, child, 3));
}

TEST_F(EventBuiltins, UserNumbersNearTheTopOfTheIntRangeNameNoEvent) {
  CInstance* child = Make(kChild);
  // Adding 10 to 2147483637 gives 2147483647, the largest int, so that number still fits. From
  // 2147483638 upwards the sum would overflow, and these must end without running a handler too.
  for (const double number : {2147483647.0, 2147483640.0, 2147483638.0, 2147483637.0}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(CallAs("event_user", child, child, {Real(number)}).Kind(), VALUE_UNDEFINED);
    QJKZL_event_user(child, child, int(number));
  }
  EXPECT_EQ(Trace(), Lines{});
}

TEST_F(EventBuiltins, PerformObjectRunsTheNamedObjectsHandlerOnAnotherObjectsInstance) {
  CInstance* loner = Make(kLoner);
  // The instance is a kLoner, but the handler search starts at kChild and ends at its grandparent,
  // which is why the trace names obj_grand.
  EXPECT_EQ(CallAs("event_perform_object", loner, loner, {Real(kChild), Real(7), Real(13)}).val, 1.0);
  EXPECT_EQ(Trace(), Lines{"grand user 3 as obj_grand (7,13)"});
}

TEST_F(EventBuiltins, HandlerErrorIsReportedUnderPerformButReachesTheCallerOfPerformObject) {
  CInstance* child = Make(kChild);
  // Number 10 is user event 0, whose handler raises an error. event_perform catches it, puts the
  // text in the error form and answers false as a boolean.
  const RValue performed = CallAs("event_perform", child, child, {Real(7), Real(10)});
  EXPECT_EQ(performed.Kind(), VALUE_BOOL);
  EXPECT_EQ(performed.val, 0.0);
  EXPECT_NE(m_errorForm.find("user 0 failed"), std::string::npos) << m_errorForm;

  m_errorForm.clear();
  // A room change left pending would stop the dispatch to a non-persistent instance, and the next
  // call would then have no error to raise.
  New_Room = ROOM_CHANGE_NONE;  // the report asked for the game to end
  EXPECT_EQ(ScriptErrorOf([&] {
              CallAs("event_perform_object", child, child, {Real(kChild), Real(7), Real(10)});
            }),
            "user 0 failed");
  EXPECT_TRUE(m_errorForm.empty());
}

// Adds what the asynchronous phase needs: object lists built after the base fixture is ready, and
// an empty request queue. TearDown empties the queue first, then drops the lists and data
// structures, and leaves the base fixture until last.
class AsyncEventBuiltin : public EventBuiltins {
 protected:
  void SetUp() override {
    EventBuiltins::SetUp();
    Create_Object_Lists();
    HttpRequests_Clear(true);
  }
  void TearDown() override {
    HttpRequests_Clear(true);
    FINALIZE_Object_Lists();
    DataStructures_Reset();
    EventBuiltins::TearDown();
  }
};

TEST_F(AsyncEventBuiltin, QueuedEventCarriesItsMapToTheNextAsynchronousPhaseWhichDestroysIt) {
  CInstance* child = Make(kChild);
  const int map = CreateDsMap(1, "tag", 5.0, nullptr);
  // Starts at a value other than the map's handle, so the comparison below holds only if the
  // handler recorded what it saw during the phase.
  g_seenAsyncLoad = -2;
  CallAs("event_perform_async", child, child, {Real(62), Real(map)});
  EXPECT_TRUE(Trace().empty());  // nothing runs before the phase
  HandleAsyncEvents();
  EXPECT_EQ(Trace(), Lines{"grand async as obj_grand (7,62)"});
  EXPECT_EQ(g_seenAsyncLoad, map);
  int maxIndex = 0, slots = 0;
  // A count of zero shows that the phase destroyed the map after delivering it, so the script that
  // queued the event has nothing left to free.
  EXPECT_EQ(CountDsMapEntries(maxIndex, slots), 0);
}

TEST_F(AsyncEventBuiltin, AHandleNamingNoMapIsStillDeliveredAndNothingElseIsDestroyed) {
  CInstance* child = Make(kChild);
  const int kept = CreateDsMap(1, "tag", 5.0, nullptr);
  // Neither kept + 7 nor -3 names a map. Both events must still reach the handler, giving two
  // trace lines, while the one real map survives the phase.
  CallAs("event_perform_async", child, child, {Real(62), Real(kept + 7)});
  CallAs("event_perform_async", child, child, {Real(62), Real(-3)});
  HandleAsyncEvents();
  EXPECT_EQ(Trace().size(), 2u);
  int maxIndex = 0, slots = 0;
  EXPECT_EQ(CountDsMapEntries(maxIndex, slots), 1);
  EXPECT_EQ(maxIndex, kept);
}

}  // namespace
}  // namespace misc_game
