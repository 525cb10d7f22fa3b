// Start-up of the event module: installs into the runtime below it what the
// runtime needs of events and with statements.
#pragma once

// Safe to call again (each load and each test installs the same functions).
void Event_Init();
