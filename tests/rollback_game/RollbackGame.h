// The rollback test game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_rollback's table
// answers them), its objects and rooms.
#pragma once

namespace rollback_game {

enum CodeIndex : int {
  kControlCreate,
  kControlDraw,
  kControlStarted,
  kMoverCreate,
  kMoverStep,
  kBulletCreate,
  kBulletStep,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_control_Create_0", "kzl_Object_obj_control_Draw_0", "kzl_Object_obj_control_Other_77",
    "kzl_Object_obj_mover_Create_0",   "kzl_Object_obj_mover_Step_0",   "kzl_Object_obj_bullet_Create_0",
    "kzl_Object_obj_bullet_Step_0",
};

// Objects, in the data file's order: an unmanaged controller that starts the
// game through the rollback built-ins and ends the run, the managed mover
// (the player object: the game makes one per player, again in every room)
// and the managed bullets the movers fire.
enum ObjectIndex : int { kControl = 0, kMover = 1, kBullet = 2 };
enum RoomIndex : int { kFirstRoom = 0, kSecondRoom = 1 };

inline constexpr int kRoomWidth = 320;
inline constexpr int kRoomHeight = 240;
// The movers ask for the second room at this frame; the run ends at kFrames.
inline constexpr int kRoomChangeFrame = 500;
inline constexpr int kBulletLife = 15;

// Printed by the controller when the run ends.
inline constexpr const char* kReportPrefix = "rollback run:";

struct RollbackSettings {
  int frames = 1000;
  // The movers also read a random number the controller drew in the draw
  // phase (the runner's generator): the re-simulated frames part ways.
  bool leak = false;
  // One player on the single-player backend instead of two in a sync test.
  bool singlePlayer = false;
  // Frames before the timing starts; the report gives the time per frame of
  // the frames after them.
  int warmup = 100;
  // The controller leaves the game at this frame (0: never) and ends the run
  // a few frames later.
  int leaveAt = 0;
};

}  // namespace rollback_game
