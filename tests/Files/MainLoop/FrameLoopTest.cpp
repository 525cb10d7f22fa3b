// One frame at a time: pacing and the swap interval, spare time spent on jobs
// and pooled objects, the frame counters, presentation, the end of the game
// and script errors.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Run/JobManager.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Platform/Timing.h"
#include "tests/Files/MainLoop/FrameLoopTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace frame_test {
namespace {

// A pooled object whose destruction takes time on the fake clock.
FakeClock* s_costClock = nullptr;
int s_destroyed = 0;
// Its destructor moves the fake clock on by the given cost, so the time spent on clean-up is
// exact. s_costClock has to be set before the first one is destroyed, which FramePacing::SetUp
// does.
class CostlyObject : public QJObjectBase {
 public:
  explicit CostlyObject(int64_t cost) : QJObjectBase(0, VALUE_UNSET), m_cost(cost) {}
  ~CostlyObject() override {
    s_costClock->Advance(m_cost);
    ++s_destroyed;
  }

 private:
  int64_t m_cost;
};

// Puts count objects of that cost on the free list of kind.
void Pool(int kind, int count, int64_t cost) {
  // Each object goes in at the head, and the old head is linked back to it. The list owns the
  // objects from then on: CleanUpStructs or FreeAll destroys them.
  for (int i = 0; i < count; ++i) {
    auto* object = new CostlyObject(cost);
    object->m_pNext = QJObjectBase::ms_pFreeList[kind];
    if (object->m_pNext != nullptr) object->m_pNext->m_pPrev = object;
    QJObjectBase::ms_pFreeList[kind] = object;
  }
}

int ChainLength(int kind) {
  int length = 0;
  for (QJObjectBase* o = QJObjectBase::ms_pFreeList[kind]; o != nullptr; o = o->m_pNext) ++length;
  return length;
}

// Adds the clock for CostlyObject to the base fixture and clears the pools and the job manager
// that a test may leave.
class FramePacing : public FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    s_costClock = &m_clock;
    s_destroyed = 0;
  }
  void TearDown() override {
    // Comes before the base TearDown, because destroying leftover pooled objects still moves
    // m_clock.
    QJObjectBase::FreeAll();
    if (g_pJobMan != nullptr) DestroyJobManager();
    FrameLoopTest::TearDown();
  }
};

// The interval is the refresh rate over the game's rate when that is close to a whole number and
// small enough: 60 / 30 gives 2 and 59.94 / 30 = 1.998 also counts as 2, but 144 / 60 = 2.4 and 60
// / 12 = 5 do not qualify. Then the interval is 1 and the loop sleeps the period itself, 1000000 /
// 60 = 16666 us or 1000000 / 12 = 83333 us.
TEST_F(FramePacing, SpeedRefreshAndMethodGiveTheIntervalAndTheSleep) {
  struct Case {
    const char* name;
    double rate;
    float refresh;
    int method;
    uint8_t sync;
    bool paced;
    int interval;                 // g_SyncInterval after the frame (it starts at 3)
    std::vector<int64_t> sleeps;  // what the frame slept
    int roomSpeed;
  };
  // The order of the rows matters: the one with refresh 0 relies on the 59.94 read in the row
  // before it.
  const Case cases[] = {
      {"60 on 60: the swap waits one blank", 60, 60, 1, 1, true, 1, {}, 60},
      {"vertical sync asks for more", 60, 60, 1, 2, true, 2, {}, 60},
      {"30 on 60: two blanks", 30, 60, 1, 1, true, 2, {}, 30},
      {"within 0.1 of a multiple", 30, 59.94f, 1, 1, true, 2, {}, 30},
      // The offscreen driver and Xvfb report 0: the last rate stays.
      {"a display without a rate keeps the last one", 30, 0, 1, 1, true, 2, {}, 30},
      {"60 on 144: no multiple, the loop sleeps", 60, 144, 1, 1, true, 1, {16666}, 60},
      {"12 on 60: five blanks are too many", 12, 60, 1, 1, true, 1, {83333}, 12},
      {"no rate: speed 60, nothing to sleep", 0, 60, 1, 1, true, 1, {}, 60},
      {"sleep timing keeps the interval", 60, 60, 0, 1, true, 3, {16666}, 60},
      {"no waiting", 60, 60, 2, 1, true, 3, {}, 60},
      {"pacing off", 60, 60, 0, 1, false, 3, {}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_GameTimer.SetFrameRate(c.rate);
    m_display.refresh = c.refresh;
    m_display.intervals.clear();
    g_FrameTimingMethod = c.method;
    g_Sync = c.sync;
    g_bRoomSpeedSync = c.paced;
    // No row under vertical-blank timing ends with 3, so a 3 afterwards means the frame did not
    // touch the interval.
    g_SyncInterval = 3;
    // The clock keeps its sleeps over all the rows, so only those added after this point belong to
    // the current one.
    const size_t sleepsBefore = m_clock.Sleeps().size();
    MainLoop_Process();
    EXPECT_EQ(g_SyncInterval, c.interval);
    // The display is told only under vertical-blank timing.
    EXPECT_EQ(m_display.intervals,
              c.method == 1 && c.paced ? std::vector<int>{c.interval} : std::vector<int>{});
    EXPECT_EQ(std::vector<int64_t>(m_clock.Sleeps().begin() + long(sleepsBefore), m_clock.Sleeps().end()),
              c.sleeps);
    EXPECT_EQ(g_RoomSpeed, c.roomSpeed);
    // The next frame starts where this one's wait ended.
    g_lasttime = g_curtime = Timing_Time();
  }
}

// With no rate set, the answer comes from the time since the last frame: 20000 us gives 1000000 /
// 20000 = 50. Once a rate is set, that rate is the answer.
TEST_F(FramePacing, WithoutARateTheLoopAnswersTheMeasuredRate) {
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  MainLoop_Process();
  m_clock.Advance(20000);
  EXPECT_EQ(MainLoop_Process(), 50);
  g_GameTimer.SetFrameRate(60);
  EXPECT_EQ(MainLoop_Process(), 60);
}

TEST_F(FramePacing, ALongFrameRunsOneJobButDestroysAndSleepsNothing) {
  g_GameTimer.SetFrameRate(60);
  g_FrameTimingMethod = FRAME_TIMING_SLEEP;
  CreateJobManager();
  g_pJobMan->Init(1);
  static int s_jobs;
  // A static keeps its value when the test is repeated in the same process, so it has to be
  // cleared here.
  s_jobs = 0;
  for (int i = 0; i < 2; ++i)
    g_pJobMan->AddNewJob([](int64_t) { ++s_jobs; }, nullptr, 0, -1, nullptr, 0, true);
  Pool(OBJECT_KIND_STRUCT, 3, 1);
  m_clock.Advance(50000);  // three periods of work before this frame
  const int64_t frameBefore = g_GlobalGameFrame;
  MainLoop_Process();
  // 50000 us of work is more than the period of 16666 us, and the budget stops at 0 instead of
  // going negative.
  EXPECT_EQ(g_FrameSleepBudget, 0);
  // One job runs even with no time left, so a game that is always late still gets through its
  // jobs; the second waits for spare time.
  EXPECT_EQ(s_jobs, 1);
  EXPECT_EQ(ChainLength(OBJECT_KIND_STRUCT), 3);
  EXPECT_TRUE(m_clock.Sleeps().empty());
  EXPECT_EQ(g_GlobalGameFrame, frameBefore + 1);  // one frame, none skipped to catch up
  EXPECT_EQ(s_steps, 1);
  // The next frame on time spends its spare time on the rest.
  g_lasttime = g_curtime = Timing_Time();
  MainLoop_Process();
  EXPECT_EQ(s_jobs, 2);
  EXPECT_EQ(ChainLength(OBJECT_KIND_STRUCT), 0);
  ASSERT_EQ(m_clock.Sleeps().size(), 1u);
  // The three destructors take 1 us each from the spare time, so the sleep is shorter than a full
  // period.
  EXPECT_LT(m_clock.Sleeps()[0], 16666);
}

TEST_F(FramePacing, CleanUpReadsTheClockEveryEighthObjectAndStopsPastItsBudget) {
  Pool(0, 20, 10);
  Pool(3, 5, 10);
  const int readsBefore = m_clock.Reads();
  // 80 us after eight objects is within 100; 160 after sixteen is not.
  EXPECT_EQ(CleanUpStructs(100), 0);
  EXPECT_EQ(m_clock.Reads() - readsBefore, 3);  // the start and two checks
  EXPECT_EQ(s_destroyed, 16);
  EXPECT_EQ(ChainLength(0), 4);
  // The clean-up stopped in the middle of the chain, so the object now at its head must no longer
  // point back to a destroyed one.
  EXPECT_EQ(QJObjectBase::ms_pFreeList[0]->m_pPrev, nullptr);
  EXPECT_EQ(ChainLength(3), 5);
  // The count restarts in every chain: four and five objects need no check.
  const int readsThen = m_clock.Reads();
  // The nine objects left take 10 us each, so 910 of the 1000 us come back. The two clock reads
  // are the one at the start and the one that works out this rest.
  EXPECT_EQ(CleanUpStructs(1000), 1000 - 90);
  EXPECT_EQ(m_clock.Reads() - readsThen, 2);
  EXPECT_EQ(ChainLength(0) + ChainLength(3), 0);
  // With a budget of 0 the answer is 0 as well, never a negative rest.
  EXPECT_EQ(CleanUpStructs(0), 0);
}

TEST_F(FramePacing, RecycledStructsAreDestroyedWhole) {
  // Freed with and without their member maps, as the collector leaves them.
  QJObjectBase* objects[2];
  for (QJObjectBase*& object : objects) {
    object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // A string member holds memory of its own, which has to be released with the struct, whichever
    // way the struct was freed.
    object->Add("text", "held", MEMBER_DEFAULT);
    object->Add("number", 1.0, MEMBER_DEFAULT);
  }
  QJObjectBase::Free(objects[0], true);
  QJObjectBase::Free(objects[1], false);
  // Both ways of freeing put the struct on the same free list.
  ASSERT_EQ(ChainLength(OBJECT_KIND_STRUCT), 2);
  EXPECT_GT(CleanUpStructs(1000000), 0);
  EXPECT_EQ(ChainLength(OBJECT_KIND_STRUCT), 0);
}

// What counts is the whole second the clock is in, not a second having passed: 1.2 s to 2.1 s is
// only 0.9 s, yet it closes the second and Fps becomes 2, for the frames at 1.2 and 1.5. The frame
// that opens a second is already counted in it, so g_newfps restarts at 1. When the clock goes
// back to 0.5 s the count goes on, and the frames at 2.1, 0.5, 0.7 and 0.9 give the last Fps of 4.
TEST_F(FrameLoopTest, FramesPerSecondChangeOnlyWithANewSecondAndCountPausedFrames) {
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  struct Frame {
    int64_t at;  // microseconds since the clock base
    bool paused;
    int fps;      // Fps after the frame
    int counted;  // g_newfps after the frame
  };
  const Frame frames[] = {
      {100000, false, 0, 1},  {500000, false, 0, 2}, {900000, false, 0, 3},
      {1200000, false, 3, 1},                         // a new second: the last one's three frames
      {1500000, true, 3, 2},                          // paused frames count
      {2100000, true, 2, 1},  {500000, false, 2, 2},  // the clock went back: the window moves with it
      {700000, false, 2, 3},  {900000, false, 2, 4}, {1100000, false, 4, 1},
  };
  const int64_t base = Timing_Start();
  int steps = 0;
  GraphicsPerf::ms_frameCount = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.at);
    m_clock.Set(base + f.at);
    Run_Paused = f.paused;
    MainLoop_Process();
    if (!f.paused) ++steps;
    EXPECT_EQ(Fps, f.fps);
    EXPECT_EQ(g_newfps, f.counted);
  }
  EXPECT_EQ(s_steps, steps);
  // All ten frames count here, while s_steps leaves out the two paused ones and ends at 8.
  EXPECT_EQ(g_GlobalGameFrame, int64_t(std::size(frames)));
  // The overlay's frame counter (the caches' stamp) moves on with every
  // drawn frame; a paused frame draws nothing.
  EXPECT_EQ(GraphicsPerf::ms_frameCount, uint32_t(steps));
}

TEST_F(FrameLoopTest, AWaitingFrameRecordsItsPhasesInOrderWithTheirColours) {
  g_GameTimer.SetFrameRate(30);
  g_FrameTimingMethod = FRAME_TIMING_SLEEP;  // the loop sleeps out the frame
  // The test's step action calls the phases itself, and each of these five calls adds one bar
  // after "Total" and "TimingWait".
  s_stepAction = [] {
    DoAStep_Begin();
    DoAStep_IO();
    DoAStep_Update();
    DoAStep_Draw();
    DoAstep_End();
  };
  MainLoop_Process();
  struct Bar {
    const char* name;
    uint32_t colour;
  };
  const Bar expected[] = {{"Total", 0xFF000080},
                          {"TimingWait", 0xFF804040},
                          {"Garbage Collector", 0xFFFF0000},
                          {"IO&Quja", 0xFF00FF00},
                          {"Update", 0xFF0000FF},
                          {"Draw", 0xFF00FFFF},
                          {"Garbage Collector", 0xFFFF0000}};
  // Records stand in the order in which they were begun, so the enclosing "Total" comes first
  // although it ends last.
  ASSERT_EQ(GraphicsPerf::RecordCount(), int(std::size(expected)));
  for (int i = 0; i < GraphicsPerf::RecordCount(); ++i) {
    const GraphicsPerf::TimingRecord& record = GraphicsPerf::Record(i);
    EXPECT_EQ(std::string(record.name), expected[i].name) << i;
    EXPECT_EQ(record.colour, expected[i].colour) << i;
    EXPECT_GE(record.end, record.start) << i;
  }
  // The wait slept on the fake clock: its bar holds the sleep.
  EXPECT_GT(GraphicsPerf::Record(1).end - GraphicsPerf::Record(1).start, 0);
  // Depth 0 shows that each bar begun was also ended, and the frame itself is closed too.
  EXPECT_EQ(GraphicsPerf::Depth(), 0);
  EXPECT_FALSE(GraphicsPerf::FrameBegun());
}

// The first frame leaves g_lasttime at 5000000. Taken as it is, the step back to 1000000 would
// count as -4000000 us of work and give a budget of 4016666; instead the frame gets one plain
// period of 16666.
TEST_F(FrameLoopTest, AClockGoingBackNeverGivesABudgetFromTheFuture) {
  g_GameTimer.SetFrameRate(60);
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  m_clock.Advance(5000000);
  MainLoop_Process();
  m_clock.Set(Timing_Start() + 1000000);
  MainLoop_Process();
  EXPECT_EQ(g_lasttime, 1000000);
  EXPECT_EQ(g_FrameSleepBudget, 16666);
}

TEST_F(FrameLoopTest, AFrameLeavingForAnotherRoomIsNotPresented) {
  static int s_switchedTo;
  // Starts at -1 because 0 is a real room here, and the last check has to tell a switch to room 0
  // from no switch at all.
  s_switchedTo = -1;
  // Only notes the room and leaves New_Room as it is, which is why a room number is still there
  // after the frame.
  Step_RoomChangeHooks().switchRoom = [](int room) { s_switchedTo = room; };
  const struct {
    const char* name;
    int newRoom;
    bool drawAutomatic;
    size_t flips;
  } cases[] = {
      {"no change", ROOM_CHANGE_NONE, true, 1},
      {"to room 2", 2, true, 0},
      {"to room 0", 0, true, 0},
      {"drawing off", ROOM_CHANGE_NONE, false, 0},
      {"loading a game", ROOM_CHANGE_LOAD_GAME, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    static int s_newRoom;
    // The step action captures nothing, so the case's room reaches it through a static.
    s_newRoom = c.newRoom;
    s_stepAction = [] { New_Room = s_newRoom; };
    Draw_Automatic = c.drawAutomatic;
    MainLoop_Process();
    EXPECT_EQ(TakeFlips(), c.flips);
    // A room number stays, since the hook does not clear it, while the request to load a game is
    // back to ROOM_CHANGE_NONE after the frame.
    EXPECT_EQ(New_Room, c.newRoom >= 0 ? c.newRoom : ROOM_CHANGE_NONE);
    // A request left here would make the next case start with a room change pending.
    New_Room = ROOM_CHANGE_NONE;
  }
  EXPECT_EQ(s_switchedTo, 0);
  Step_RoomChangeHooks().switchRoom = nullptr;
}

TEST_F(FrameLoopTest, AFrameThatEndsTheGameAnswers60WithTheBufferMutexFree) {
  // Set to 30 so that the 60 below cannot be mistaken for the game's own rate.
  g_GameTimer.SetFrameRate(30);
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  static int s_ends;
  s_ends = 0;
  Step_RoomChangeHooks().endGame = [] { ++s_ends; };
  s_stepAction = [] { New_Room = ROOM_CHANGE_END_GAME; };
  EXPECT_EQ(MainLoop_Process(), 60);
  EXPECT_FALSE(Run_Running);
  EXPECT_EQ(s_ends, 1);
  // The frame ends early on this path and still has to release the buffer mutex, or another thread
  // would wait for it forever.
  EXPECT_TRUE(FreeForOtherThreads(g_pBufferMutex));
  Step_RoomChangeHooks().endGame = nullptr;
}

TEST_F(FrameLoopTest, AScriptErrorInTheStepIsReportedWithTheMutexFreeAndTheNextFrameRuns) {
  g_GameTimer.SetFrameRate(30);
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  static std::vector<bool> s_reports;
  s_reports.clear();
  const ExitProcessFunc previousExit = g_pExitProcess;
  // Takes the place of the real exit, which would end the test program, and notes whether the
  // mutex was free at the moment it was called.
  g_pExitProcess = [](int) { s_reports.push_back(FreeForOtherThreads(g_pBufferMutex)); };
  const ErrorFormFunc previousForm = g_pShowErrorForm;
  g_pShowErrorForm = [](const char*, bool) { return 1; };
  s_stepAction = [] {
    RValue value{};
    RValue_SetReal(&value, 1);
    throw QJKZLException(value);
  };
  // The error does not change the answer: the frame still returns the game's rate.
  EXPECT_EQ(MainLoop_Process(), 30);
  EXPECT_EQ(s_reports, std::vector<bool>{true});
  s_stepAction = nullptr;
  MainLoop_Process();
  // The step that threw is counted too, so 2 means that the second frame did run its step.
  EXPECT_EQ(s_steps, 2);
  EXPECT_EQ(s_reports.size(), 1u);
  // Both handlers are globals, so the old ones go back for the tests that follow.
  g_pExitProcess = previousExit;
  g_pShowErrorForm = previousForm;
}

// The request counts down by one per frame: 3 and 2 only update the window size, and the step from
// 1 to 0 does the full reset. A paused frame leaves the request as it was, so it is carried out
// once the game goes on.
TEST_F(FrameLoopTest, GraphicsResetsAreCarriedOutOnePerFrameUnlessPaused) {
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  const struct {
    int request;
    bool paused;
    size_t partial, full;
    int left;
  } cases[] = {
      {3, false, 1, 0, 2}, {2, false, 1, 0, 1}, {1, false, 0, 1, 0}, {1, true, 0, 0, 1}, {0, false, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    g_DoReset = c.request;
    Run_Paused = c.paused;
    m_graphics->ClearLog();
    MainLoop_Process();
    EXPECT_EQ(m_graphics->Count(GraphicsOp::UpdateWindowSize), c.partial);
    EXPECT_EQ(m_graphics->Count(GraphicsOp::GraphicsReset), c.full);
    EXPECT_EQ(g_DoReset, c.left);
  }
}

TEST_F(FrameLoopTest, AudioTicksEveryFrameAndPausedFramesRunNoStep) {
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  static std::vector<std::string> s_order;
  s_order.clear();
  FrameLoop_Hooks().audioTick = [] { s_order.push_back("audio"); };
  FrameLoop_Hooks().ioRender = [] { s_order.push_back("virtual keys"); };
  FrameLoop_Hooks().tickDebugger = [] { s_order.push_back("debugger"); };
  s_stepAction = [] { s_order.push_back("step"); };
  MainLoop_Process();
  Run_Paused = true;
  MainLoop_Process();
  // The second, paused frame adds only "audio" and "debugger": no step, no virtual keys and, as
  // the single flip below shows, no presentation.
  EXPECT_EQ(s_order,
            (std::vector<std::string>{"audio", "step", "virtual keys", "debugger", "audio", "debugger"}));
  EXPECT_EQ(TakeFlips(), 1u);
}

}  // namespace
}  // namespace frame_test

namespace frame_test {
namespace {

TEST_F(FrameLoopTest, RunStartStartsTheGameOnceAndMayWaitForADebugger) {
  static int s_starts;
  s_starts = 0;
  // Adds 100 for a restart and 1 for a first start, so a total of 1 means exactly one call, with
  // restarting false.
  FrameLoop_Hooks().startGame = [](bool restarting) { s_starts += restarting ? 100 : 1; };
  Run_Running = false;
  Run_Paused = true;
  // This and the paused flag start at values Run_Start has to change, so the checks below cannot
  // pass by chance.
  Fps = 7;
  m_clock.Advance(3000000);
  {
    CapturedConsole console;
    Run_Start();
    EXPECT_EQ(console.lines,
              (std::vector<std::string>{"**********************************.\n", "Entering main loop.\n",
                                        "**********************************.\n"}));
  }
  EXPECT_TRUE(Run_Running);
  EXPECT_FALSE(Run_Paused);
  EXPECT_EQ(Fps, 0);
  // Times are kept relative to the clock's base, so the 3 seconds that passed before the start
  // show as 3000000.
  EXPECT_EQ(g_lasttime, 3000000);
  EXPECT_EQ(g_KZL_LastTime, 3000000);
  g_bWaitForDebuggerConnect = true;
  // Even without a second start this call pauses the game, because it is asked to wait for a
  // debugger.
  Run_Start();  // already running: no second start
  g_bWaitForDebuggerConnect = false;
  EXPECT_EQ(s_starts, 1);
  EXPECT_TRUE(Run_Paused);
  // A debugger's single step runs while paused.
  Run_Step();
  EXPECT_EQ(s_steps, 1);
  EXPECT_EQ(TakeFlips(), 1u);
}

}  // namespace
}  // namespace frame_test
