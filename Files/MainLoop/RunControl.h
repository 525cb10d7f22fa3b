// Starting the run and the debugger's controls over it.
#pragma once

// Set by the command line: the game waits paused for a debugger.
extern bool g_bWaitForDebuggerConnect;

// Called once by start-up after the game data is loaded: starts the game
// when it is not running, unpauses, starts the frame and FPS clocks and
// announces the main loop.
void Run_Start();
// The timing reset and announcement of Run_Start alone.
void MainLoop_Init();
// Ends the run the platform's end state finishes: the room module's end of
// the run (rooms, extensions, sounds, render state); a script error raised
// there goes to the error report.
void Run_EndGame();
void Run_Pause();
// While running and paused: one step (a debugger's single step).
void Run_Step();
// One step presented when it asks for no room change; answers the room-change
// check (true: the game ends).
bool SingleStep();
