// Time sources on their clocks: when they fire, repetitions and states,
// destruction inside callbacks, call_later sources, pausing a tree, input
// validation, and the callback's life under the collector.
#include <cmath>
#include <vector>

#include "Files/Code/SlotTable.h"
#include "tests/Files/TimeSource/TimeSourceTestSupport.h"

namespace time_source_test {
namespace {

// Microseconds in a millisecond; frames are given in microseconds.
constexpr int64_t kMs = 1000;

// Each row drives one source frame by frame and checks the count after every frame. The timer is
// in microseconds for second-based sources and in frames for frame-based ones, which ignore how
// long a frame took. In the first row 500000 + 499999 falls one microsecond short of the period,
// and the last frame of 1 completes it.
TEST_F(TimeSourceTest, SourcesFireWhenTheirPeriodHasPassed) {
  struct Case {
    const char* name;
    int parent;
    double period;
    int units;
    int64_t repetitions;
    int expiry;
    std::vector<int64_t> frames;  // microseconds of each frame
    std::vector<int> firedAfter;  // the count after each frame
    int64_t timerAtEnd;
  };
  const Case cases[] = {
      {"one second of real time",
       TIME_SOURCE_GLOBAL,
       1.0,
       TIME_SOURCE_UNITS_SECONDS,
       1,
       TIME_SOURCE_EXPIRY_AFTER,
       {500000, 499999, 1},
       {0, 0, 1},
       1000000},
      {"two frames of game time",
       TIME_SOURCE_GAME,
       2,
       TIME_SOURCE_UNITS_FRAMES,
       -1,
       TIME_SOURCE_EXPIRY_AFTER,
       {10, 10, 10, 10, 10, 10},
       {0, 1, 1, 2, 2, 3},
       0},
      {"a frame of three periods fires once",
       TIME_SOURCE_GLOBAL,
       1.0,
       TIME_SOURCE_UNITS_SECONDS,
       -1,
       TIME_SOURCE_EXPIRY_AFTER,
       {3500000},
       {1},
       500000},
      {"nearest fires 1 ms early",
       TIME_SOURCE_GLOBAL,
       0.033,
       TIME_SOURCE_UNITS_SECONDS,
       -1,
       TIME_SOURCE_EXPIRY_NEAREST,
       {16 * kMs, 16 * kMs},
       {0, 1},
       -1 * kMs},
      {"after fires one step later",
       TIME_SOURCE_GLOBAL,
       0.033,
       TIME_SOURCE_UNITS_SECONDS,
       -1,
       TIME_SOURCE_EXPIRY_AFTER,
       {16 * kMs, 16 * kMs, 16 * kMs},
       {0, 0, 1},
       15 * kMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a fresh tree and a zero count, so no earlier source can fire into its
    // result.
    TimeSources_Reset();
    Fired() = 0;
    const int id = Make(c.parent, c.period, c.units, c.repetitions, c.expiry);
    // Ids below 3 are never given to sources made by a script.
    ASSERT_GE(id, 3);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      Frame(c.frames[i]);
      EXPECT_EQ(Fired(), c.firedAfter[i]) << "after frame " << i;
    }
    // A repeating source keeps the remainder: 3500000 over a period of 1000000 leaves 500000, with
    // one call for the three periods. Nearest fires at 32 ms of 33 and carries -1 ms into the next
    // period; after waits for 48 ms and carries 15. A source on its last repetition keeps its full
    // time.
    EXPECT_EQ(Source(id)->GetTimer(), c.timerAtEnd);
  }
}

TEST_F(TimeSourceTest, TheLastRepetitionStopsTheSourceBeforeItsCallbackRuns) {
  // Make also starts the source, while a bare TimeSource_Create leaves it in its initial state, as
  // the pause test shows.
  const int id = Make(TIME_SOURCE_GAME, 1, TIME_SOURCE_UNITS_FRAMES, 3);
  int stateInThird = -1;
  int64_t remainingInThird = -1;
  // The state is sampled inside the third callback because afterwards it would look the same
  // whether the source stopped before or after the call. The count has already gone up when the
  // hook runs, so 3 means the third call.
  OnFire() = [&] {
    if (Fired() != 3) return;
    stateInThird = TimeSource_GetState(id);
    remainingInThird = TimeSource_GetRepsRemaining(id);
  };
  // Six frames for three repetitions, so three of them pass with the source already stopped.
  for (int step = 0; step < 6; ++step) Frame(1);
  EXPECT_EQ(Fired(), 3);
  EXPECT_EQ(stateInThird, TIME_SOURCE_STATE_STOPPED);
  EXPECT_EQ(remainingInThird, 0);
  EXPECT_EQ(TimeSource_GetState(id), TIME_SOURCE_STATE_STOPPED);
  EXPECT_EQ(TimeSource_GetTimeRemaining(id), 0.0);

  TimeSource_Start(id);  // all three again
  for (int step = 0; step < 6; ++step) Frame(1);
  EXPECT_EQ(Fired(), 6);
  // Starting again restores the remaining repetitions, but the completed ones keep counting: 3 +
  // 3.
  EXPECT_EQ(TimeSource_GetRepsCompleted(id), 6);
}

TEST_F(TimeSourceTest, DestroyingASourceInsideItsCallbackWaitsForTheCallbackToReturn) {
  const int id = Make(TIME_SOURCE_GLOBAL, 1, TIME_SOURCE_UNITS_FRAMES, -1);
  // Fetched beforehand, because the id stops finding the source as soon as it is destroyed. The
  // pointer is just compared inside the callback and not followed.
  CConfigurableTimeSource* source = Source(id);
  bool existsAfterDestroy = true;
  bool stillAChild = false;
  OnFire() = [&] {
    TimeSource_Destroy(id);
    existsAfterDestroy = TimeSource_Exists(id);
    // The parent's child list shows whether the object is still there, independently of the id.
    // The count is tested first so that element 0 exists when it is read.
    stillAChild = g_GlobalTimeSource->GetNumChildren() == 1 && g_GlobalTimeSource->GetChildren()[0] == source;
  };
  Frame(1);
  // The two effects come apart in time: the id is dead at once, while the object leaves the parent
  // after its callback has returned.
  EXPECT_FALSE(existsAfterDestroy);
  EXPECT_TRUE(stillAChild);  // not deleted under its own callback
  EXPECT_EQ(g_GlobalTimeSource->GetNumChildren(), 0);
  // One more frame proves that nothing is left to fire.
  Frame(1);
  EXPECT_EQ(Fired(), 1);
}

TEST_F(TimeSourceTest, ASiblingDestroyedByACallbackIsSkippedInTheSameWalk) {
  const int first = Make(TIME_SOURCE_GLOBAL, 1, TIME_SOURCE_UNITS_FRAMES, -1);
  const int second = Make(TIME_SOURCE_GLOBAL, 1, TIME_SOURCE_UNITS_FRAMES, -1);
  const int third = Make(TIME_SOURCE_GLOBAL, 1, TIME_SOURCE_UNITS_FRAMES, -1);
  // The second source is deleted while the parent is still walking its children. The walk must
  // neither touch the deleted one nor lose its place and pass over the third. The test on the
  // count makes the first callback alone do this.
  OnFire() = [&] {
    if (Fired() == 1) TimeSource_Destroy(second);  // not locked: deleted at once
  };
  Frame(1);
  EXPECT_EQ(Fired(), 2);  // the first and the third
  EXPECT_FALSE(TimeSource_Exists(second));
  EXPECT_TRUE(TimeSource_Exists(first));
  EXPECT_TRUE(TimeSource_Exists(third));
}

TEST_F(TimeSourceTest, TreesAreDestroyedWholeAndBuiltInSourcesStay) {
  const int parent = Make(TIME_SOURCE_GAME, 10, TIME_SOURCE_UNITS_FRAMES);
  const int child = Make(parent, 10, TIME_SOURCE_UNITS_FRAMES);
  const int grandchild = Make(child, 10, TIME_SOURCE_UNITS_FRAMES);

  // A plain destroy refuses a source with children, so the parent, its child and its grandchild
  // all stay.
  TimeSource_Destroy(parent);
  EXPECT_EQ(m_console.text,
            "Error: Cannot destroy the time source (index 3) until its children have been destroyed\n");
  EXPECT_TRUE(TimeSource_Exists(parent));

  // The tree form takes the grandchild along with the child, and the parent's list of children
  // must be empty afterwards.
  TimeSource_DestroyTree(child);
  EXPECT_FALSE(TimeSource_Exists(child));
  EXPECT_FALSE(TimeSource_Exists(grandchild));
  EXPECT_EQ(Source(parent)->GetNumChildren(), 0);

  Make(TIME_SOURCE_GAME, 10, TIME_SOURCE_UNITS_FRAMES);
  // On a built-in source the tree form removes everything below it but keeps the source itself.
  TimeSource_DestroyTree(TIME_SOURCE_GAME);
  EXPECT_TRUE(TimeSource_Exists(TIME_SOURCE_GAME));
  EXPECT_EQ(g_GameTimeSource->GetNumChildren(), 0);
  // Built-in sources are left out of this count, so 0 means every made source is gone, the first
  // parent included.
  EXPECT_EQ(CountTimeSources(), 0);

  // The console text is compared as a whole, so the earlier message has to go first.
  m_console.text.clear();
  TimeSource_Destroy(TIME_SOURCE_GLOBAL);
  TimeSource_Destroy(99);
  EXPECT_EQ(m_console.text,
            "Error: Cannot destroy a built-in time source\n"
            "Error: Index 99 does not correspond to an existing time source\n");
}

TEST_F(TimeSourceTest, CallLaterSourcesAreFoundOnlyByCancel) {
  EXPECT_EQ(CountTimeSources(), 0);
  const int later = CallLater(2, TIME_SOURCE_UNITS_FRAMES, m_callback, false);
  ASSERT_GE(later, 3);
  // The source is counted but hidden from the ordinary functions: Exists denies it and Destroy
  // reports its index as unknown, leaving it to fire.
  EXPECT_FALSE(TimeSource_Exists(later));
  EXPECT_EQ(CountTimeSources(), 1);
  TimeSource_Destroy(later);
  EXPECT_EQ(m_console.text, "Error: Index 3 does not correspond to an existing time source\n");

  Frame(1);
  Frame(1);  // fires and goes
  EXPECT_EQ(Fired(), 1);
  // Without repetition the source removes itself after its one call, so there is nothing to
  // cancel.
  EXPECT_EQ(CountTimeSources(), 0);

  const int cancelled = CallLater(1, TIME_SOURCE_UNITS_FRAMES, m_callback, true);
  EXPECT_NE(cancelled, later);  // ids are never reused
  // Cancelled before any frame has passed, so the count must still be 1 after the next one.
  CallCancel(cancelled);
  EXPECT_EQ(CountTimeSources(), 0);
  Frame(1);
  EXPECT_EQ(Fired(), 1);
}

TEST_F(TimeSourceTest, PausingTheGameSourcePausesItsTree) {
  const int running = Make(TIME_SOURCE_GAME, 1, TIME_SOURCE_UNITS_FRAMES, -1);
  TimeSource_Pause(TIME_SOURCE_GAME);
  EXPECT_EQ(TimeSource_GetState(running), TIME_SOURCE_STATE_PAUSED);
  Frame(1);
  EXPECT_EQ(Fired(), 0);

  const QJRValue none = EmptyArguments();
  // Created but not started, so pausing the parent earlier has not made it paused; it is in its
  // initial state.
  const int late = TimeSource_Create(TIME_SOURCE_GAME, 1, TIME_SOURCE_UNITS_FRAMES, m_callback, &none, -1, 1);
  EXPECT_EQ(TimeSource_GetState(late), TIME_SOURCE_STATE_INITIAL);
  // Pausing reaches the children that exist at that moment and does not hold back later ones. The
  // walk still goes through a paused parent, so this source fires while `running` stays paused.
  TimeSource_Start(late);
  Frame(1);
  EXPECT_EQ(Fired(), 1);  // the late one runs while its parent stays paused
  EXPECT_EQ(TimeSource_GetState(TIME_SOURCE_GAME), TIME_SOURCE_STATE_PAUSED);

  TimeSource_Resume(TIME_SOURCE_GAME);
  Frame(1);
  // Resuming the parent resumes `running` too, so both fire in this frame: 1 + 2 = 3.
  EXPECT_EQ(Fired(), 3);
}

// Each row has one bad input, except those that show which check comes first. With bad units and a
// bad callback the units are reported. In the last row the period warning is already printed when
// the expiry type raises its error.
TEST_F(TimeSourceTest, InputsAreValidatedInOrder) {
  const QJRValue none = EmptyArguments();
  QJRValue undefined;
  RValue_SetUndefined(&undefined);
  const QJRValue notCallable("text");
  struct Case {
    const char* name;
    double period;
    int units;
    const RValue* callback;
    const RValue* arguments;
    int64_t repetitions;
    int expiry;
    const char* error;
    const char* console;
  };
  const Case cases[] = {
      {"units", 1, 2, &m_callback, &none, 1, 1, "Illegal time source unit type: 2", ""},
      {"units before the callback", 1, 5, &notCallable, &none, 1, 1, "Illegal time source unit type: 5", ""},
      {"callback", 1, 0, &notCallable, &none, 1, 1, "Time source callback must be a method or function", ""},
      {"arguments", 1, 0, &m_callback, &undefined, 1, 1, "Time source callback arguments must be an array",
       ""},
      {"repetitions", 1, 0, &m_callback, &none, 0, 1, "Illegal time source repetition value: 0", ""},
      {"repetitions below -1", 1, 0, &m_callback, &none, -2, 1, "Illegal time source repetition value: -2",
       ""},
      {"expiry", 1, 0, &m_callback, &none, 1, 2, "Illegal time source expiry type: 2", ""},
      {"low frame period", 0.5, 1, &m_callback, &none, 1, 1, "",
       "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n"},
      {"fractional frames", 2.5, 1, &m_callback, &none, 1, 1, "",
       "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n"},
      {"low seconds", 0, 0, &m_callback, &none, 1, 1, "",
       "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n"},
      {"warning then error", 0, 0, &m_callback, &none, 1, 3, "Illegal time source expiry type: 3",
       "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_console.text.clear();
    // A refused call must leave no child behind, and a call that just warns must still add one.
    const int children = g_GlobalTimeSource->GetNumChildren();
    int id = -2;
    const std::string error = ScriptErrorOf([&] {
      id = TimeSource_Create(TIME_SOURCE_GLOBAL, c.period, c.units, *c.callback, c.arguments, c.repetitions,
                             c.expiry);
    });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(m_console.text, c.console);
    EXPECT_EQ(g_GlobalTimeSource->GetNumChildren(), children + (error.empty() ? 1 : 0));
  }
  // Periods as corrected.
  const int frames = TimeSource_Create(TIME_SOURCE_GLOBAL, 2.5, 1, m_callback, &none, 1, 1);
  // The fraction is dropped, so 2.5 frames become 2.
  EXPECT_EQ(TimeSource_GetPeriod(frames), 2.0);
  const int seconds = TimeSource_Create(TIME_SOURCE_GLOBAL, 0, 0, m_callback, &none, 1, 1);
  // A period of 0 is raised to the smallest one, a single microsecond.
  EXPECT_EQ(TimeSource_GetPeriod(seconds), 0.000001);
}

TEST_F(TimeSourceTest, ArgumentsAreCopiedWhenTheSourceIsMade) {
  // The callback adds its two arguments as the digits of a number.
  QJRValue capture;
  // The function counts the call and then adds the digits, so arguments 4 and 2 give 1 + 42. A
  // source that shared the array would give 1 + 92, and one that passed no arguments would give 1.
  QJSetScriptRef(
      &capture,
      [](CInstance*, CInstance*, RValue& result, int count, RValue** arguments) -> RValue& {
        ++Fired();
        if (count == 2) Fired() += static_cast<int>(arguments[0]->val * 10 + arguments[1]->val);
        return result;
      },
      nullptr);
  QJRValue arguments;
  RValue_SetArray(&arguments, ARRAY_RefAlloc(2));
  RValue_SetReal(&arguments.pRefArray->m_Array[0], 4);
  RValue_SetReal(&arguments.pRefArray->m_Array[1], 2);
  // Created without being started, so the array can be changed between the copy and the first
  // call.
  const int id =
      TimeSource_Create(TIME_SOURCE_GLOBAL, 1, TIME_SOURCE_UNITS_FRAMES, capture, &arguments, 1, 1);
  RValue_SetReal(&arguments.pRefArray->m_Array[0], 9);  // too late to matter
  TimeSource_Start(id);
  Frame(1);
  EXPECT_EQ(Fired(), 1 + 42);
}

// The source is the only holder of its callback method: collections keep it
// until the source is destroyed.
TEST_F(TimeSourceTest, TheCallbackLivesAsLongAsItsSource) {
  // Kept as a bare address and just compared, because the object may already be freed when it is
  // looked up.
  QJObjectBase* method = nullptr;
  int id = -1;
  {
    // The inner scope drops the local reference, which leaves the source as the holder to be
    // tested.
    QJRValue callback;
    QJSetScriptRef(&callback, CountingCallback, nullptr);
    method = callback.pObj;
    const QJRValue none = EmptyArguments();
    id = TimeSource_Create(TIME_SOURCE_GLOBAL, 1, TIME_SOURCE_UNITS_FRAMES, callback, &none, -1, 1);
  }
  // Looks for the address in the table of live objects and never follows the pointer.
  auto alive = [method] {
    for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
      if (g_slotObjects.at(slot) == method) return true;
    }
    return false;
  };
  SweepUnreachableForTest();
  ASSERT_TRUE(alive());
  TimeSource_Start(id);
  // Firing after a collection shows that the method is still callable and not merely listed.
  Frame(1);
  EXPECT_EQ(Fired(), 1);

  TimeSource_Destroy(id);
  // The same sweep now frees the method, so it was the source that had kept it.
  SweepUnreachableForTest();
  EXPECT_FALSE(alive());
}

// Both directions divide 60 by the input: 60 / 0.5 is 120 and 60 / 120 is 0.5, exact in doubles,
// so they are compared without a tolerance.
TEST(TimeSourceTempo, BeatsPerMinuteAndSeconds) {
  EXPECT_EQ(Time_SecondsToBPM(0.5), 120.0);
  EXPECT_EQ(Time_BPMToSeconds(120), 0.5);
  // Zero and negative input give infinity in both directions. A plain division would turn -1 into
  // -60, so negative values need their own check.
  for (double bad : {0.0, -1.0}) {
    EXPECT_TRUE(std::isinf(Time_SecondsToBPM(bad)));
    EXPECT_TRUE(std::isinf(Time_BPMToSeconds(bad)));
  }
}

}  // namespace
}  // namespace time_source_test
