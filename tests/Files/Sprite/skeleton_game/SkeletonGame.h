// The skeleton game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_skeleton_game's
// table answers them) and what the compiled code prints.
#pragma once

namespace skeleton_game {

enum CodeIndex : int {
  kProbeCreate,
  kProbeStep,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_skeleton_probe_Create_0",
    "kzl_Object_obj_skeleton_probe_Step_0",
};

// The step whose step event traces the sprites and ends the game.
inline constexpr int kTraceStep = 3;

// Every traced line starts with this.
inline constexpr const char* kPrefix = "skeleton: ";

}  // namespace skeleton_game
