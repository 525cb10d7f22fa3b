/*
 * Runs the shell's state machine and its event handler against fakes for the engine, the view and
 * the package. The fakes write their calls to one log per test and answer from fields a test sets,
 * while RecordEntry collects the numbers of the states entered; tests compare both as whole
 * sequences. Time comes from a fake clock that stands still until a test advances it. The usual
 * course is to enter a state, call Tick a counted number of times, and check which state, calls
 * and frames came of it.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/IO/SDLInputSource.h"
#include "desktop/Shell.h"
#include "desktop/ShellStates.h"
#include "tests/Platform/FakeClock.h"

namespace {

// Records what the machine asks; answers come from its fields.
class FakeEngine final : public IShellEngine {
 public:
  std::vector<std::string>* log;
  bool startupAccepts = true;
  bool startsRunning = true;
  bool frameFlips = true;
  bool stopAfterFrame = false;
  // End hands this out once and clears it, so one restart is asked for and not an endless row.
  bool restart = false;
  bool fullScreen = false;
  bool running = false;
  bool paused = false;
  int frames = 0;

  explicit FakeEngine(std::vector<std::string>& l) : log(&l) {}
  bool Startup() override {
    log->push_back("Startup");
    return startupAccepts;
  }
  bool StartsFullScreen() override { return fullScreen; }
  void FinishLoading() override {
    log->push_back("FinishLoading");
    running = startsRunning;
  }
  bool Running() override { return running; }
  void SetRunning(bool r) override { running = r; }
  bool Paused() override { return paused; }
  void SetPaused(bool p) override { paused = p; }
  bool Frame() override {
    log->push_back(paused ? "Frame paused" : "Frame");
    ++frames;
    if (stopAfterFrame) running = false;
    return frameFlips;
  }
  bool End() override {
    // Tells whether the machine cleared running before ending the engine; a wrong order shows in
    // the log as a different entry.
    log->push_back(running ? "End while running" : "End");
    const bool again = restart;
    restart = false;
    return again;
  }
};

class FakeView final : public IShellView {
 public:
  std::vector<std::string>* log;
  explicit FakeView(std::vector<std::string>& l) : log(&l) {}
  bool ContextCreated() override { return true; }
  void BeginRender(bool splash) override { log->push_back(splash ? "Begin splash" : "Begin"); }
  void EndRender(int w, int h, bool flip, bool flush) override {
    log->push_back("End " + std::to_string(w) + "x" + std::to_string(h) + (flip ? " flip" : "") +
                   (flush ? " flush" : ""));
  }
  void ClearToBlack() override { log->push_back("Clear"); }
  void Show() override { log->push_back("Show"); }
  void EnterFullScreen() override { log->push_back("FullScreen"); }
  void ContentSize(int& w, int& h) override {
    w = 640;
    h = 480;
  }
};

// State numbers in order of entry. As the tests use them: 0 download setup, 3 expanding, 4
// download failed, 5 engine start, 6 splash wait, 9 finish loading, 11 running, 12 ending, 13
// ended. Being global, it has to be cleared by each SetUp.
std::vector<int> g_entered;
void RecordEntry(int state) { g_entered.push_back(state); }

// Member order matters: log comes before the fakes that point to it, and the machine comes last
// because it works on the fakes, so it is also destroyed first. The clock is not passed on; it
// takes effect by existing, and is therefore in place before the machine.
class ShellStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_entered.clear();
    machine.onEnter = RecordEntry;
    machine.Enter(kShellEngineStart);
  }
  // Ticks until the state changes (at most `limit` ticks); the ticks taken.
  int TicksToLeave(int limit, int64_t stepMicroseconds) {
    const int from = machine.State();
    for (int i = 1; i <= limit; ++i) {
      machine.Tick(false);
      // Looked at before the clock moves: the first tick after an entry sees no time passed, and
      // the tick that leaves a state does not advance the clock, so the next state starts from the
      // same instant.
      if (machine.State() != from) return i;
      clock.Advance(stepMicroseconds);
    }
    return -1;
  }

  FakeClock clock{1000000};
  std::vector<std::string> log;
  FakeEngine engine{log};
  FakeView view{log};
  ShellStateMachine machine{engine, view};
};

TEST_F(ShellStatesTest, SplashStatesHoldTheirTimesMeasuredFromEachEntry) {
  EXPECT_EQ(TicksToLeave(1, 0), 1);
  EXPECT_EQ(machine.State(), kShellSplashWait);
  // 10 ms a tick: 0.2 s, 0.2 s and 3.0 s are 20, 20 and 300 steps after entry.
  EXPECT_EQ(TicksToLeave(1000, 10000), 21);
  // 21 and not 20, since tick 1 sees 0 ms and tick 21 is the first to see 20 x 10 ms = 200 ms. In
  // the same way 3.0 s are reached at tick 301.
  EXPECT_EQ(TicksToLeave(1000, 10000), 21);
  EXPECT_EQ(TicksToLeave(1000, 10000), 301);
  EXPECT_EQ(machine.State(), kShellFinishLoading);
  machine.Tick(false);
  EXPECT_EQ(g_entered, (std::vector<int>{5, 6, 7, 8, 9, 11}));
}

TEST_F(ShellStatesTest, SkippedWaitsGiveOneTickPerStateThenOneFramePerTick) {
  machine.SetSkipWaits(true);
  // Five ticks go through states 5, 6, 7, 8 and 9, one each; the other three are spent in state 11
  // and give the three frames.
  for (int i = 0; i < 8; ++i) machine.Tick(false);
  EXPECT_EQ(g_entered, (std::vector<int>{5, 6, 7, 8, 9, 11}));
  EXPECT_EQ(engine.frames, 3);
  // The splash is drawn and shown, loading starts from a black pass, then
  // each frame is one render pass whose swap follows the frame.
  const std::vector<std::string> expected = {"Startup",
                                             "Begin splash",
                                             "End 640x480 flush",
                                             "Show",
                                             "Begin splash",
                                             "End 640x480 flush",
                                             "Begin",
                                             "End 640x480 flush",
                                             "Begin",
                                             "Clear",
                                             "End 640x480 flush",
                                             "FinishLoading",
                                             "Begin",
                                             "Frame",
                                             "End 640x480 flip flush",
                                             "Begin",
                                             "Frame",
                                             "End 640x480 flip flush",
                                             "Begin",
                                             "Frame",
                                             "End 640x480 flip flush"};
  EXPECT_EQ(log, expected);
}

TEST_F(ShellStatesTest, AGameThatAsksForFullScreenGetsItRightAfterTheEngineStart) {
  engine.fullScreen = true;
  machine.Tick(false);
  EXPECT_EQ(log, (std::vector<std::string>{"Startup", "FullScreen"}));
  engine.startupAccepts = false;  // a refused file never changes the window
  log.clear();
  machine.Enter(kShellEngineStart);
  machine.Tick(false);
  EXPECT_EQ(log, (std::vector<std::string>{"Startup", "End"}));
}

TEST_F(ShellStatesTest, ASingleStepRunsOneUnpausedFrameAndThePauseHoldsAgain) {
  machine.SetSkipWaits(true);
  for (int i = 0; i < 5; ++i) machine.Tick(false);
  ASSERT_EQ(machine.State(), kShellRunning);
  engine.paused = true;
  log.clear();
  machine.Tick(false);
  machine.SingleStep();
  machine.Tick(false);
  machine.Tick(false);
  // A running tick logs three calls: Begin, the frame, End. The frames of three ticks are
  // therefore at 1, 4 and 7.
  const std::vector<std::string> frames = {log[1], log[4], log[7]};
  EXPECT_EQ(frames, (std::vector<std::string>{"Frame paused", "Frame", "Frame paused"}));
  EXPECT_TRUE(engine.paused);

  // A step that ends the game still leaves the pause as it was.
  engine.stopAfterFrame = true;
  // The game stops in this very frame and the machine ends in the same tick; the pause lifted for
  // the step must be put back on that way out too.
  machine.SingleStep();
  machine.Tick(false);
  EXPECT_TRUE(machine.Ended());
  EXPECT_TRUE(engine.paused);
}

TEST_F(ShellStatesTest, AFrameThatDrewNothingIsNotSwapped) {
  machine.SetSkipWaits(true);
  engine.frameFlips = false;
  for (int i = 0; i < 6; ++i) machine.Tick(false);
  ASSERT_EQ(engine.frames, 1);
  EXPECT_EQ(log.back(), "End 640x480");
}

TEST_F(ShellStatesTest, EndingPaths) {
  struct Case {
    const char* what;
    bool accepts, starts, stops;
    std::vector<int> states;
    int ticks;
  };
  const std::vector<Case> cases = {
      {"refused file", false, true, false, {5, 12, 13}, 1},
      {"game not running after loading: 12 in the same tick",
       true,
       false,
       false,
       {5, 6, 7, 8, 9, 11, 12, 13},
       5},
      {"game ended by a frame", true, true, true, {5, 6, 7, 8, 9, 11, 12, 13}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called again by hand to clear the recorded states and re-enter the engine start; the machine
    // is the same object that ended in the case before. The engine is not rebuilt, which is why
    // its three fields are set in every case.
    SetUp();
    engine.startupAccepts = c.accepts;
    engine.startsRunning = c.starts;
    engine.stopAfterFrame = c.stops;
    machine.SetSkipWaits(true);
    int ticks = 0;
    while (!machine.Ended() && ticks < 20) {
      machine.Tick(false);
      ++ticks;
    }
    EXPECT_EQ(g_entered, c.states);
    // Several states can pass in one tick: a refused file goes through 5, 12 and 13 in the first,
    // and a game not running after loading goes on to 11, 12 and 13 in the fifth. A game that
    // stops itself needs a sixth tick for its one frame.
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(engine.running, false);
  }
}

TEST_F(ShellStatesTest, CloseRequestEndsInTheNextTickAndEndedMachinesDoNothing) {
  machine.SetSkipWaits(true);
  for (int i = 0; i < 6; ++i) machine.Tick(false);
  ASSERT_EQ(machine.State(), kShellRunning);
  machine.RequestEnd();
  machine.RequestEnd();  // twice is once
  EXPECT_EQ(machine.State(), kShellEnding);
  log.clear();
  machine.Tick(false);
  EXPECT_TRUE(machine.Ended());
  // The first End is the engine's, the second the view's: the game is ended inside a render pass,
  // which is then closed at size 0x0 with neither flip nor flush.
  EXPECT_EQ(log, (std::vector<std::string>{"Begin", "End", "End 0x0"}));  // running cleared first
  machine.Tick(false);
  machine.RequestEnd();
  EXPECT_TRUE(machine.Ended());
  EXPECT_EQ(g_entered.back(), kShellEnded);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(ShellStatesTest, ClosingTheWindowOrAQuitEventEndsTheGameInTheNextTick) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_Event quit{};
  quit.type = SDL_QUIT;  // what SIGTERM and SIGINT become
  SDL_Event moved{};
  moved.type = SDL_WINDOWEVENT;
  moved.window.event = SDL_WINDOWEVENT_MOVED;
  for (const SDL_Event& event : {close, quit}) {
    SCOPED_TRACE(event.type);
    SetUp();
    machine.SetSkipWaits(true);
    for (int i = 0; i < 6; ++i) machine.Tick(false);
    ASSERT_EQ(machine.State(), kShellRunning);
    Shell_HandleEvent(moved, machine, nullptr);
    EXPECT_EQ(machine.State(), kShellRunning);
    Shell_HandleEvent(event, machine, nullptr);
    EXPECT_EQ(machine.State(), kShellEnding);
    machine.Tick(false);
    EXPECT_TRUE(machine.Ended());
    EXPECT_EQ(g_entered, (std::vector<int>{5, 6, 7, 8, 9, 11, 12, 13}));
  }
}

TEST(ShellEvents, LosingTheFocusIsThePauseEventOfTheNextStep) {
  std::vector<std::string> log;
  FakeEngine engine{log};
  FakeView view{log};
  ShellStateMachine machine{engine, view};
  PlatformServices_Reset();
  // One call stands for one step: it promotes a raised event and then reads what the game would
  // see. The second call after the focus loss gives 0 because the event was used up by the first.
  auto paused = [] {
    UpdateQujaFunctions();  // the step's promotion of a raised event
    RValue result{};
    F_OsIsPaused(result, nullptr, nullptr, 0, nullptr);
    return result.val;
  };
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Shell_HandleEvent(focus, machine, nullptr);
  EXPECT_EQ(paused(), 0);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Shell_HandleEvent(focus, machine, nullptr);
  EXPECT_EQ(paused(), 1);
  EXPECT_EQ(paused(), 0);  // one step per event
  // No state was entered by hand: a new machine starts out in the engine start, and the focus
  // events have not moved it.
  EXPECT_EQ(machine.State(), kShellEngineStart);
  PlatformServices_Reset();
}

TEST(ShellEvents, InputEventsWaitInTheWindowSourceForTheNextStep) {
  std::vector<std::string> log;
  FakeEngine engine{log};
  FakeView view{log};
  ShellStateMachine machine{engine, view};
  InputState_Reset();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_F1;
  Shell_HandleEvent(key, machine, nullptr);
  EXPECT_FALSE(PlatformInput().keysDown[112]);  // queued, not yet seen
  SDLInputSource_Main().Deliver();
  // Slot 112 belongs to F1 in this table; it is not the SDL scancode, which is 58.
  EXPECT_TRUE(PlatformInput().keysDown[112]);
  InputState_Reset();
}

TEST_F(ShellStatesTest, MinimisedWindowRunsNoFrameAndNoState) {
  machine.SetSkipWaits(true);
  for (int i = 0; i < 6; ++i) machine.Tick(false);
  const size_t before = log.size();
  for (int i = 0; i < 5; ++i) machine.Tick(true);
  EXPECT_EQ(log.size(), before);
  machine.RequestEnd();
  machine.Tick(true);
  EXPECT_EQ(machine.State(), kShellEnding);  // the end waits for the window too
  machine.Tick(false);
  EXPECT_TRUE(machine.Ended());
}

TEST_F(ShellStatesTest, APendingGameStartsAgainAtTheEngineStart) {
  machine.SetSkipWaits(true);
  engine.restart = true;
  for (int i = 0; i < 6; ++i) machine.Tick(false);
  machine.RequestEnd();
  // End answers true here, so state 12 leads to 5 and 13 is not entered. The answer is spent, and
  // the second round runs on normally.
  machine.Tick(false);
  EXPECT_EQ(machine.State(), kShellEngineStart);
  for (int i = 0; i < 6; ++i) machine.Tick(false);
  EXPECT_EQ(g_entered, (std::vector<int>{5, 6, 7, 8, 9, 11, 12, 5, 6, 7, 8, 9, 11}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Startup"), 2);
}

// Answers from queues (the last answer repeats); records each call.
class FakePackage final : public IShellPackage {
 public:
  std::vector<std::string>* log;
  bool enabled = true;
  std::vector<ShellDownloadStatus> polls{ShellDownloadStatus::kDone};
  std::vector<ShellExpandResult> expands{ShellExpandResult::kExpanded};

  explicit FakePackage(std::vector<std::string>& l) : log(&l) {}
  bool DownloadEnabled() override { return enabled; }
  bool StartDownload() override {
    log->push_back("StartDownload");
    return true;
  }
  ShellDownloadStatus PollDownload() override {
    log->push_back("Poll");
    return Next(polls);
  }
  ShellExpandResult Expand() override {
    log->push_back("Expand");
    return Next(expands);
  }

 private:
  template <class T>
  static T Next(std::vector<T>& queue) {
    // Takes the front answer and drops it unless it is the last: {kFailed, kDone} gives kFailed,
    // kDone, kDone and so on. The queue must not be empty, as calling front would then be
    // undefined.
    const T answer = queue.front();
    if (queue.size() > 1) queue.erase(queue.begin());
    return answer;
  }
};

class ShellPackageStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_entered.clear();
    machine.onEnter = RecordEntry;
    machine.SetSkipWaits(true);
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) machine.Tick(false);
  }

  FakeClock clock{1000000};
  std::vector<std::string> log;
  FakeEngine engine{log};
  FakeView view{log};
  FakePackage package{log};
  ShellStateMachine machine{engine, view, &package};
};

TEST_F(ShellPackageStatesTest, ADownloadedPackageIsExpandedAndItsGameStarted) {
  package.polls = {ShellDownloadStatus::kRunning, ShellDownloadStatus::kRunning, ShellDownloadStatus::kDone};
  machine.Enter(kShellDownloadSetup);
  // Five changes of state plus two polls that answer kRunning make seven ticks.
  Ticks(7);
  EXPECT_EQ(g_entered, (std::vector<int>{0, 1, 2, 3, 5, 6})) << ::testing::PrintToString(log);
  EXPECT_EQ(log, (std::vector<std::string>{"StartDownload", "Poll", "Poll", "Poll", "Expand", "Startup"}));
}

TEST_F(ShellPackageStatesTest, FailuresFetchThePackageAgainAfterAPauseTheSplashSkipDoesNotShorten) {
  package.polls = {ShellDownloadStatus::kFailed, ShellDownloadStatus::kDone};
  package.expands = {ShellExpandResult::kNotAPackage, ShellExpandResult::kExpandError,
                     ShellExpandResult::kExpanded};
  machine.Enter(kShellDownloadSetup);
  Ticks(2);
  ASSERT_EQ(machine.State(), kShellDownloadFailed);
  clock.Advance(ShellStateMachine::kDownloadRetryPause - 1);
  // One microsecond before the pause is over the state still holds, though splash waits are
  // skipped: that setting must not turn retries into a busy loop.
  Ticks(5);
  EXPECT_EQ(machine.State(), kShellDownloadFailed);
  clock.Advance(1);
  // 14 ticks are one in state 4, three rounds of 0, 1, 2, 3, and one in state 5. The clock stands
  // still meanwhile, so a failed expansion goes back to the download without a pause.
  Ticks(14);
  EXPECT_EQ(g_entered, (std::vector<int>{0, 1, 4, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 5, 6}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "StartDownload"), 4);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Startup"), 1);
}

TEST_F(ShellPackageStatesTest, WithoutTheDownloadOrOnARequestToEndNoEngineIsEnded) {
  // A zip game that holds no game: nothing retries, nothing started, so
  // nothing is ended.
  package.enabled = false;
  package.expands = {ShellExpandResult::kNotAPackage};
  machine.Enter(kShellExpanding);
  // The first tick goes straight from 3 to 13, leaving out the ending state 12; the second shows
  // that nothing more happens.
  Ticks(2);
  EXPECT_EQ(g_entered, (std::vector<int>{3, 13}));
  EXPECT_EQ(log, (std::vector<std::string>{"Expand"}));

  // Closed while downloading: the end state passes without ending a game.
  g_entered.clear();
  log.clear();
  package.enabled = true;
  package.polls = {ShellDownloadStatus::kRunning};
  machine.Enter(kShellDownloadSetup);
  Ticks(2);
  // Enters 12 at once, but with no Startup before it the engine must not be asked to End.
  machine.RequestEnd();
  Ticks(2);
  EXPECT_EQ(g_entered, (std::vector<int>{0, 1, 12, 13}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "End"), 0) << ::testing::PrintToString(log);

  // Without a package the download states end the machine.
  g_entered.clear();
  // The package argument is left out, so there is nothing to download with; the first tick goes
  // from 0 to 13.
  ShellStateMachine bare(engine, view);
  bare.onEnter = RecordEntry;
  bare.Enter(kShellDownloadSetup);
  bare.Tick(false);
  EXPECT_EQ(g_entered, (std::vector<int>{0, 13}));
}

}  // namespace
