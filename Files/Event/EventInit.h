// Start-up of the event module: installs into the runtime below it what the
// runtime needs of events and with statements (the instance-target lookup
// and the event names of the error report).
#pragma once

// Safe to call again (each load and each test installs the same functions).
void Event_Init();
