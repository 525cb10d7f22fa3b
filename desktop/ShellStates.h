// The shell's start-up state machine. One Tick per turn of the event loop
// moves the runner through its life: engine start (5), the splash (6 to 8:
// 0.2 s, 0.2 s and 3.0 s), the end of loading (9), one frame per tick while
// the game runs (11), the end of the game (12) and the end of the process
// (13). Before the engine start a game package may be fetched (0 to 4: the
// download is set up, runs, has arrived, is expanded (3, also the state a
// ".zip" game starts in), or failed and is tried again after a pause).
#pragma once

#include <cstdint>

enum ShellState : int {
  kShellDownloadSetup = 0,
  kShellDownloading = 1,
  kShellDownloaded = 2,
  kShellExpanding = 3,
  kShellDownloadFailed = 4,
  kShellEngineStart = 5,
  kShellSplashWait = 6,
  kShellSplashShow = 7,
  kShellSplashHold = 8,
  kShellFinishLoading = 9,
  kShellRunning = 11,
  kShellEnding = 12,
  kShellEnded = 13,
};

// What the machine asks of the runner.
class IShellEngine {
 public:
  virtual ~IShellEngine() = default;
  // State 5: the command line and the first start-up phase; false when the
  // game file was refused.
  virtual bool Startup() = 0;
  // After state 5: whether the game asks to start in full screen.
  virtual bool StartsFullScreen() = 0;
  // State 9: the second start-up phase.
  virtual void FinishLoading() = 0;
  // Whether the game runs (cleared to end it).
  virtual bool Running() = 0;
  virtual void SetRunning(bool running) = 0;
  // Whether the game is paused (frames then run no step).
  virtual bool Paused() = 0;
  virtual void SetPaused(bool paused) = 0;
  // State 11: the queued input, then one frame; answers whether the frame
  // asked for its image to be shown.
  virtual bool Frame() = 0;
  // State 12: ends the game and shuts the runner down; answers true when a
  // following game is pending (the machine then starts again at state 5).
  virtual bool End() = 0;
};

enum class ShellDownloadStatus { kRunning, kDone, kFailed };
enum class ShellExpandResult { kExpanded, kExpandError, kNotAPackage };

// What the machine asks of the game package (states 0 to 4).
class IShellPackage {
 public:
  virtual ~IShellPackage() = default;
  // Whether a failed package is fetched again (else the machine ends).
  virtual bool DownloadEnabled() = 0;
  // State 0: starts fetching the package; false when it cannot start.
  virtual bool StartDownload() = 0;
  // State 1: how the transfer goes.
  virtual ShellDownloadStatus PollDownload() = 0;
  // State 3: expands the package; on success its game is the one to start.
  virtual ShellExpandResult Expand() = 0;
};

// What the machine asks of the OpenGL view.
class IShellView {
 public:
  virtual ~IShellView() = default;
  virtual bool ContextCreated() = 0;
  virtual void BeginRender(bool drawSplash) = 0;
  virtual void EndRender(int width, int height, bool flip, bool flush) = 0;
  // Clears colour to opaque black and depth to 1.
  virtual void ClearToBlack() = 0;
  // Makes the view visible.
  virtual void Show() = 0;
  virtual void EnterFullScreen() = 0;
  // The window's content size (0 by 0 without one).
  virtual void ContentSize(int& width, int& height) = 0;
};

class ShellStateMachine {
 public:
  // Splash times, in microseconds of the Timing_Time clock.
  static constexpr int64_t kSplashWait = 200000;
  static constexpr int64_t kSplashShow = 200000;
  static constexpr int64_t kSplashHold = 3000000;
  // Between a failed download and the next try; not skipped with the splash
  // waits, so a host that refuses is not asked hundreds of times a second.
  static constexpr int64_t kDownloadRetryPause = 1000000;

  // Without a package the machine has nothing to do in states 0 to 4 and
  // ends there.
  ShellStateMachine(IShellEngine& engine, IShellView& view, IShellPackage* package = nullptr)
      : m_engine(engine), m_view(view), m_package(package) {}

  // Enters a state and notes when (the splash times count from here).
  void Enter(int state);
  int State() const { return m_state; }
  bool Ended() const { return m_state == kShellEnded; }
  // With it set every splash wait is over at once ("-runTest", "-headless").
  void SetSkipWaits(bool skip) { m_skipWaits = skip; }

  // One turn: nothing while the window is minimised; otherwise the state's
  // work and the end of the render pass.
  void Tick(bool minimised);
  // Closing the window, a quit request or SIGTERM: the end state, unless the
  // machine is ending already. The next tick ends the game.
  void RequestEnd();
  // The next frame runs one step although the game is paused; the pause
  // holds again after it (a debugger's single step).
  void SingleStep() { m_singleStep = true; }

  // Called on every entry into a state (the trace of "-debugoutput").
  void (*onEnter)(int state) = nullptr;

 private:
  bool BeenInStateFor(int64_t microseconds) const;
  void Work(int& width, int& height, bool& flip);
  void PackageWork();

  IShellEngine& m_engine;
  IShellView& m_view;
  IShellPackage* m_package;
  int m_state = kShellEngineStart;
  int64_t m_entered = 0;
  bool m_skipWaits = false;
  bool m_singleStep = false;
  // Cleared while the package is fetched (0 to 4): no game to end then.
  bool m_engineStarted = true;
};
