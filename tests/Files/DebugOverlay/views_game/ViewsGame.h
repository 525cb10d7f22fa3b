// The debug-view game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_views_game's
// table answers them), its window and what the compiled code prints.
#pragma once

#include <cstdint>

namespace views_game {

enum CodeIndex : int {
  kTunerCreate,
  kTunerStep,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_tuner_Create_0",
    "kzl_Object_obj_tuner_Step_0",
};

inline constexpr int kWidth = 640, kHeight = 360;
// The room's background, as the data file states it (0xAABBGGRR).
inline constexpr uint32_t kBackground = 0xFF604020;
// The view the Create event makes: "Tuning" at (100, 100), 300 x 200.
inline constexpr int kViewX = 100, kViewY = 100, kViewWidth = 300, kViewHeight = 200;

// Every printed line starts with this.
inline constexpr const char* kPrefix = "views: ";

}  // namespace views_game
