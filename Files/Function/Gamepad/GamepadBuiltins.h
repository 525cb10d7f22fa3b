// The gamepad built-ins ("gamepad_is_supported" ... "gamepad_get_option"):
// device-indexed reads and settings of the slot records, with the script's
// extended codes translated by the back end, and the mapping database.
#pragma once

// Registers the names in their order, then loads the mapping database; run
// from the "Gamepad.." group entry.
void InitGamepadFunctions();
