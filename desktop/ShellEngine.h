// The runner as the start-up state machine drives it: the command line and
// the first start-up phase, the second phase, one frame, and the end with
// the restart of a following game. Script errors raised while starting go to
// the error report (QJCatchKZLException), as they do in a frame.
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

  bool Startup() override;
  bool StartsFullScreen() override;
  void FinishLoading() override;
  bool Running() override;
  void SetRunning(bool running) override;
  bool Frame() override;
  bool End() override;

 private:
  bool m_failed = false;
};
