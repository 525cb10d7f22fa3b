// The time-source built-ins ("time_source_create" ... "call_cancel"): thin
// wrappers over the time-source module. Handles are references of the
// time-source kind holding the source's id.
#pragma once

// Registers the names in their order, after making the built-in sources;
// run from the "Time.." group entry.
void InitTimeFunctions();
