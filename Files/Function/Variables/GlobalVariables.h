// The global built-in variables: the interpreted call's arguments,
// constants, the room and game state (score, lives, health, captions), the
// current room's properties, directories, the clock, the event being run,
// the last error and the graphics handles. Their routines ignore the
// instance they are given. The view variables are the camera module's.
#pragma once

// Gives the built-in variable table these routines and the view routines
// (after INITIALIZE_Variable_BuiltIn); false when a name was not registered.
bool GlobalVariables_Install();
