// The particle benchmark both halves agree on: the names of its compiled
// event functions, the room and the particles the controller makes. LÖVE's
// side (bench/particlemark/love) makes the same particles.
#pragma once

namespace particlemark {

enum CodeIndex : int {
  kBenchCreate,
  kBenchBeginStep,
  kBenchGuiEnd,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_particles_Create_0",
    "kzl_Object_obj_particles_Step_1",
    "kzl_Object_obj_particles_Draw_75",
};

inline constexpr int kRoomWidth = 1280;
inline constexpr int kRoomHeight = 720;
// The disc shape (pt_shape_disk), a 64 x 64 texture, drawn at a quarter of
// its size: 100k particles at full size would fill the window many times
// over and measure only the rasteriser.
inline constexpr int kShape = 1;
inline constexpr int kShapeSize = 64;
inline constexpr double kScale = 0.25;
// Pixels a particle moves each step, in a random direction: slow enough that
// nearly all stay in the window for the whole run.
inline constexpr double kMinSpeed = 0.1;
inline constexpr double kMaxSpeed = 0.2;
// Steps a particle lives: longer than any run.
inline constexpr double kLife = 1e6;
inline constexpr int kSeed = 20240601;

inline constexpr const char* kShotName = "particlemark.png";

}  // namespace particlemark
