// The two-room particle game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_particles's table
// answers them) and what the compiled code prints.
#pragma once

namespace particle_game {

enum CodeIndex : int {
  kProbeStep,
  kFirstRoomCode,
  kSecondRoomCode,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_probe_Step_0",
    "kzl_RoomCC_rm_first_Create",
    "kzl_RoomCC_rm_second_Create",
};

// The step whose step event reports the systems and asks for the second room.
inline constexpr int kReportStep = 61;
// Where the kept system's stream emits.
inline constexpr float kEmitterX = 100, kEmitterY = 50;
// Every printed line starts with this.
inline constexpr const char* kPrefix = "particles: ";

}  // namespace particle_game
