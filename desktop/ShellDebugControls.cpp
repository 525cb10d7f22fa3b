/*
 * Maps debugger commands onto the engine's pause flag and the state machine's requests.
 */
#include "desktop/ShellDebugControls.h"

#include "desktop/InWindowMessage.h"

void ShellDebug_Run(IShellEngine& engine) { engine.SetPaused(false); }

bool ShellDebug_Pause(IShellEngine& engine) {
  // The box lifts the pause as it closes, which would undo one set here.
  if (Message_BoxUp()) return false;
  engine.SetPaused(true);
  return true;
}

bool ShellDebug_SingleStep(ShellStateMachine& machine, IShellEngine& engine) {
  if (Message_BoxUp()) return false;
  engine.SetPaused(true);
  machine.SingleStep();
  return true;
}

void ShellDebug_Stop(ShellStateMachine& machine) { machine.RequestEnd(); }
