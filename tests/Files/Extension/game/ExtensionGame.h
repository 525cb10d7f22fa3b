// The extension game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_extensions's
// table answers them), the package's function names and what is printed.
#pragma once

namespace extension_game {

enum CodeIndex : int {
  kProbeStep,
  kRoomCode,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_probe_Step_0",
    "kzl_RoomCC_rm_extension_Create",
};

// The step whose step event ends the game.
inline constexpr int kLastStep = 10;
// Every line the game code prints starts with this (the suite's library
// prints its init and final functions' calls with it too).
inline constexpr const char* kPrefix = "extensions: ";

}  // namespace extension_game
