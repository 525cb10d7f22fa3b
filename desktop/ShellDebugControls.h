// The debugger's controls over the running game: run, pause, one step and
// stop. Pause and single step are refused while an in-window message box is
// up (InWindowMessage.h): the box holds the game paused itself, and lifts
// its pause when it closes.
#pragma once

#include "desktop/ShellStates.h"

void ShellDebug_Run(IShellEngine& engine);
// False, and nothing changes, while a box is up.
bool ShellDebug_Pause(IShellEngine& engine);
// Pauses and lets the next frame run exactly one step, after which the game
// stays paused. False, and nothing changes, while a box is up.
bool ShellDebug_SingleStep(ShellStateMachine& machine, IShellEngine& engine);
// The end state, unless the machine is ending already.
void ShellDebug_Stop(ShellStateMachine& machine);
