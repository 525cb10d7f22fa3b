// The runner as the start-up state machine drives it: the command line and
// the first start-up phase, the second phase, one frame, and the end with
// the restart of a following game. Script errors raised while starting go to
// the error report (QJCatchKZLException), as they do in a frame; once the
// report is shown the game ends through the end state, so the runner shuts
// down before the process exits with the report's code.
#pragma once

#include <string>
#include <vector>

#include "desktop/ShellStates.h"

class RunnerShellEngine final : public IShellEngine {
 public:
  // The process arguments after the program name.
  std::vector<std::string> arguments;
  // The game file the shell found itself (its path goes on the command line).
  bool packaged = false;
  std::string game;

  // Set when a start-up phase refused the game: the process fails.
  bool Failed() const { return m_failed; }
  // Installs the error report's exit for this engine: instead of ending the
  // process on the spot, it keeps the code and stops the game.
  void InstallErrorExit();
  // The process's exit code: an unhandled script error's code, else the
  // start-up failure code when the game was refused, else 0.
  int ExitCode() const;

  bool Startup() override;
  bool StartsFullScreen() override;
  void FinishLoading() override;
  bool Running() override;
  void SetRunning(bool running) override;
  bool Paused() override;
  void SetPaused(bool paused) override;
  bool Frame() override;
  bool End() override;

 private:
  bool m_failed = false;
};
