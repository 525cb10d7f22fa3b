#pragma once

// The process set-up the shell does first: memory manager, locale, clock,
// consoles.
void RunnerPlatformInit();
