// The "flexpanel_" built-ins: scripts build flexbox trees, style them, join
// them to UI layers, lay them out and read the results.
#pragma once

// Registers the 66 names (the miscellaneous group calls it first).
void InitYogaFunctions();
