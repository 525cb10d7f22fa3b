// The bunnymark both halves agree on: the names of its compiled event
// functions (the data file's code records name them; runner_bunnymark's table
// answers them), its objects, the field and the rule every bunny follows.
#pragma once

namespace bunnymark {

enum CodeIndex : int {
  kBenchCreate,
  kBenchBeginStep,
  kBenchGuiEnd,
  kBunnyCreate,
  kBunnyStep,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_bench_Create_0", "kzl_Object_obj_bench_Step_1", "kzl_Object_obj_bench_Draw_75",
    "kzl_Object_obj_bunny_Create_0", "kzl_Object_obj_bunny_Step_0",
};

// Objects, in the data file's order.
enum ObjectIndex : int { kBench = 0, kBunny = 1 };

inline constexpr int kRoomWidth = 1280;
inline constexpr int kRoomHeight = 720;
inline constexpr int kBunnySize = 32;
// A bunny's top-left corner stays within these.
inline constexpr double kMaxX = kRoomWidth - kBunnySize;
inline constexpr double kMaxY = kRoomHeight - kBunnySize;
inline constexpr double kMaxSpeed = 5;
inline constexpr double kGravity = 0.75;
inline constexpr double kBounce = 0.85;
// Every run starts from this seed, so every run moves the same bunnies.
inline constexpr int kSeed = 20240601;

// The screenshot's file name in the save area, when the game takes one.
inline constexpr const char* kShotName = "bunnymark.png";

}  // namespace bunnymark
