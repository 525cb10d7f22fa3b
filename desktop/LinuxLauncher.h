#pragma once

// The process set-up the shell does first: memory manager, locale, clock,
// consoles.
void RunnerPlatformInit();
// Undoes what RunnerPlatformInit opened that outlives the game: the system
// clipboard's hold on SDL's video subsystem.
void RunnerPlatformQuit();
