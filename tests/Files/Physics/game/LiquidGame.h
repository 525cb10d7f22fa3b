// The liquid game both halves agree on: a 640 × 480 physics room (0.1 m/px,
// gravity (0, 10)) with a static ground whose top is at y 400 and a 4 × 4
// red sprite; its compiled code makes a circle group of liquid particles and
// reports what they do. The names of its compiled functions and what they
// print.
#pragma once

namespace liquid_game {

enum CodeIndex : int {
  kRoomCreate,
  kProbeStep,
  kProbeDraw,
  kProbeDrawGui,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_RoomCC_rm_liquid_Create",
    "kzl_Object_obj_probe_Step_0",
    "kzl_Object_obj_probe_Draw_0",
    "kzl_Object_obj_probe_Draw_64",
};

inline constexpr int kWidth = 640, kHeight = 480;
inline constexpr int kGroundTop = 400;
// The group: radius 30 px at (320, 200), particles of radius 3 px.
inline constexpr float kGroupX = 320, kGroupY = 200, kGroupRadius = 30, kParticleRadius = 3;
// The step after which the probe reports.
inline constexpr int kReportStep = 300;
// Every printed line starts with this.
inline constexpr const char* kPrefix = "liquid: ";

}  // namespace liquid_game
