// The job manager's error report as start-up installs it: a job's error
// becomes a script error report on the main thread, as if game code had
// raised it there, without ending the worker that found it.
#pragma once

#include "Files/Run/JobErrors.h"

class ScriptJobErrorReport final : public IJobErrorReport {
 public:
  // On the main thread the report is shown at once (without throwing); from
  // a worker it travels as a main-thread job and is shown when the main
  // thread next runs its jobs. Without a job manager it goes to the console.
  void Report(const char* message) override;
  // A script error's message; anything else as the console report has it.
  void DescribeCurrentException(char* out, size_t size) override;
};

// The one start-up installs.
ScriptJobErrorReport* ScriptJobErrors();
