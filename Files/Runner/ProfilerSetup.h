// Starting the profiler with the run and its dump at the end of the game.
#pragma once

// Initialises the profiler (not in a debug build) with the "-profiledump"
// file and interval; a file name without a directory goes to the save area.
void Profiler_Start();
// The dump at the end of the game, when one was asked for.
void Profiler_ProfileDump();
