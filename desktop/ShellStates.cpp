/*
 * Drives the shell from package fetch through splash and game frames to shutdown, doing one
 * state's work per tick. Tick opens a render pass for the late states, lets Work act on the
 * current state, then settles an ending within the same tick. Work handles the engine and splash
 * states itself and leaves the package states to PackageWork; both move on through Enter, which
 * stamps the time the waits are measured from. RequestEnd may change the state between ticks, and
 * the next tick with the window not minimised then shuts down.
 */
#include "desktop/ShellStates.h"

#include "Files/Base/Console.h"
#include "Platform/Timing.h"

void ShellStateMachine::Enter(int state) {
  m_state = state;
  m_entered = Timing_Time();
  // State 5 sets the flag and 0 to 4 clear it; later states leave it alone, so Tick still knows at
  // the end whether there is an engine to stop.
  if (state <= kShellEngineStart) m_engineStarted = state == kShellEngineStart;
  if (onEnter != nullptr) onEnter(state);
}

bool ShellStateMachine::BeenInStateFor(int64_t microseconds) const {
  return m_skipWaits || Timing_Time() - m_entered >= microseconds;
}

void ShellStateMachine::RequestEnd() {
  // Set without Enter, as the platform's close and quit notices do: the time
  // of the last entry stays.
  if (m_state == kShellEnding || m_state == kShellEnded) return;
  m_state = kShellEnding;
  if (onEnter != nullptr) onEnter(m_state);
}

void ShellStateMachine::PackageWork() {
  // A null package counts as no retries, so states 0 and 3 end the machine without touching it.
  const bool retries = m_package != nullptr && m_package->DownloadEnabled();
  switch (m_state) {
    case kShellDownloadSetup:
      if (!retries) {
        Enter(kShellEnded);
      } else {
        Enter(m_package->StartDownload() ? kShellDownloading : kShellDownloadFailed);
      }
      break;
    case kShellDownloading:
      switch (m_package->PollDownload()) {
        case ShellDownloadStatus::kRunning:
          break;
        case ShellDownloadStatus::kDone:
          Enter(kShellDownloaded);
          break;
        case ShellDownloadStatus::kFailed:
          Enter(kShellDownloadFailed);
          break;
      }
      break;
    case kShellDownloaded:
      dbg_csol->Output("Downloaded: Expanding...\n");
      Enter(kShellExpanding);
      break;
    case kShellExpanding:
      if (m_package != nullptr && m_package->Expand() == ShellExpandResult::kExpanded) {
        Enter(kShellEngineStart);
      } else {
        // A retry starts over at the setup state: the package is transferred anew rather than the
        // same file unzipped twice.
        Enter(retries ? kShellDownloadSetup : kShellEnded);
      }
      break;
    case kShellDownloadFailed:
      // Compares the time directly, as BeenInStateFor would answer true at once under m_skipWaits.
      if (Timing_Time() - m_entered >= kDownloadRetryPause) Enter(kShellDownloadSetup);
      break;
    default:
      break;
  }
}

void ShellStateMachine::Work(int& width, int& height, bool& flip) {
  switch (m_state) {
    case kShellDownloadSetup:
    case kShellDownloading:
    case kShellDownloaded:
    case kShellExpanding:
    case kShellDownloadFailed:
      PackageWork();
      break;
    case kShellEngineStart:
      if (!m_engine.Startup()) {
        // A refused game still goes through End: m_engineStarted is already set, and Tick handles
        // the ending state in this same tick.
        Enter(kShellEnding);
        break;
      }
      if (m_engine.StartsFullScreen()) m_view.EnterFullScreen();
      Enter(kShellSplashWait);
      break;
    case kShellSplashWait:
      if (BeenInStateFor(kSplashWait)) {
        m_view.ContentSize(width, height);
        // Drawn before Show, so the view has an image when it becomes visible.
        m_view.BeginRender(true);
        m_view.EndRender(width, height, false, true);
        m_view.Show();
        Enter(kShellSplashShow);
      }
      break;
    case kShellSplashShow:
      m_view.ContentSize(width, height);
      m_view.BeginRender(true);
      m_view.EndRender(width, height, false, true);
      if (BeenInStateFor(kSplashShow)) Enter(kShellSplashHold);
      break;
    case kShellSplashHold:
      m_view.ContentSize(width, height);
      if (!BeenInStateFor(kSplashHold)) {
        m_view.BeginRender(true);
        m_view.EndRender(width, height, false, true);
      } else {
        m_view.BeginRender(false);
        m_view.EndRender(width, height, false, true);
        Enter(kShellFinishLoading);
      }
      break;
    case kShellFinishLoading:
      // Entered before FinishLoading, so that an end requested during loading is not overwritten
      // by the running state.
      Enter(kShellRunning);
      m_view.ContentSize(width, height);
      m_view.BeginRender(false);
      m_view.ClearToBlack();
      m_view.EndRender(width, height, false, true);
      m_engine.FinishLoading();
      if (!m_engine.Running()) Enter(kShellEnding);
      break;
    case kShellRunning: {
      m_view.ContentSize(width, height);
      const bool stepping = m_singleStep;
      // The pause found here, set or not, is what gets put back after a single step.
      const bool paused = m_engine.Paused();
      if (stepping) m_engine.SetPaused(false);
      flip = m_engine.Frame();
      if (!m_engine.Running()) Enter(kShellEnding);
      if (stepping) {
        m_singleStep = false;
        m_engine.SetPaused(paused);
      }
      break;
    }
    default:
      break;
  }
}

void ShellStateMachine::Tick(bool minimised) {
  if (minimised || m_state == kShellEnded) return;
  int width = 0, height = 0;
  bool flip = false;
  // From the end of loading on, every tick is one render pass; a frame that
  // asked for no swap leaves the last image on screen.
  const bool rendering = m_state >= kShellRunning;
  if (rendering) m_view.BeginRender(false);
  Work(width, height, flip);
  if (m_state == kShellEnding) {
    // Ended while the package was being fetched: no engine ran.
    bool following = false;
    if (m_engineStarted) {
      m_engine.SetRunning(false);
      following = m_engine.End();
    }
    Enter(following ? kShellEngineStart : kShellEnded);
  }
  if (rendering && m_view.ContextCreated()) m_view.EndRender(width, height, flip, flip);
}
