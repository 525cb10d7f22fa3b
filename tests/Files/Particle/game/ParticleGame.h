// The particle games both halves agree on: the names of their compiled
// functions (the data file's code records name them; runner_particles's table
// answers them) and what the compiled code prints. The two-room game uses the
// first three; the drawing game the last.
#pragma once

namespace particle_game {

enum CodeIndex : int {
  kProbeStep,
  kFirstRoomCode,
  kSecondRoomCode,
  kDrawProbeGui,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_probe_Step_0",
    "kzl_RoomCC_rm_first_Create",
    "kzl_RoomCC_rm_second_Create",
    "kzl_Object_obj_draw_probe_Draw_64",
};

// The drawing game: a 640 x 480 room whose asset particle element at
// (kElementX, kElementY) bursts one red square; the built-in effect is made
// at (kEffectX, kEffectY).
inline constexpr int kDrawWidth = 640, kDrawHeight = 480;
inline constexpr int kElementX = 320, kElementY = 240;
inline constexpr int kEffectX = 100, kEffectY = 100;

// The step whose step event reports the systems and asks for the second room.
inline constexpr int kReportStep = 61;
// Where the kept system's stream emits.
inline constexpr float kEmitterX = 100, kEmitterY = 50;
// Every printed line starts with this.
inline constexpr const char* kPrefix = "particles: ";

}  // namespace particle_game
