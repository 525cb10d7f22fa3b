// Work other modules run once per turn of the shell's event loop, after the
// frame and outside every lock the frame takes ("HttpMutex", "DsMutex", the
// buffer mutex): the place for what blocks, such as SDL's modal message
// boxes. Main thread only.
#pragma once

using ShellTickHook = void (*)();

// Adds a hook; hooks run in the order added, each once per tick.
void Shell_AddTickHook(ShellTickHook hook);
void Shell_RunTickHooks();
// No hooks (tests).
void Shell_ClearTickHooks();
