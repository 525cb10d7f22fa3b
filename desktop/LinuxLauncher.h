#pragma once

// Linux entry of the runner: stands in for the desktop application layer and
// drives start-up until that layer exists.
// Runs the game named by the arguments (or the default game.ios); the exit code.
int RunnerMain(int argc, char** argv);
// The process set-up RunnerMain does first: memory manager, locale, clock, consoles.
void RunnerPlatformInit();
