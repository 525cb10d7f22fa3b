// The miscellaneous group's registration: events, native library calls,
// debug output, GIF recording, alarms, variable access by name, the
// collector, the clipboard, dates, game speed and extension queries.
#pragma once

// The flex-panel built-ins first, then the group's names in their fixed
// order (which fixes their registry ids). In workshop mode the three
// native library calls are left out.
void InitMiscFunctions();
