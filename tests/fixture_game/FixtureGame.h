// The fixture game both halves agree on: the names of its compiled functions
// (the data file's code records name them; runner_fixture's table answers
// them), its objects and its rooms.
#pragma once

namespace fixture_game {

enum CodeIndex : int {
  kControllerCreate,
  kControllerBeginStep,
  kControllerStep,
  kControllerPostDraw,
  kControllerGameStart,
  kControllerGameEnd,
  kControllerRoomStart,
  kControllerRoomEnd,
  kMoverCreate,
  kMoverStep,
  kMoverRoomStart,
  kMoverRoomEnd,
  kMarkerCreate,
  kMarkerDraw,
  kFirstRoomCode,
  kSecondRoomCode,
  kControllerGuiEnd,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_controller_Create_0", "kzl_Object_obj_controller_Step_1",
    "kzl_Object_obj_controller_Step_0",   "kzl_Object_obj_controller_Draw_77",
    "kzl_Object_obj_controller_Other_2",  "kzl_Object_obj_controller_Other_3",
    "kzl_Object_obj_controller_Other_4",  "kzl_Object_obj_controller_Other_5",
    "kzl_Object_obj_mover_Create_0",      "kzl_Object_obj_mover_Step_0",
    "kzl_Object_obj_mover_Other_4",       "kzl_Object_obj_mover_Other_5",
    "kzl_Object_obj_marker_Create_0",     "kzl_Object_obj_marker_Draw_0",
    "kzl_RoomCC_rm_first_Create",         "kzl_RoomCC_rm_second_Create",
    "kzl_Object_obj_controller_Draw_75",
};

// Objects, in the data file's order.
enum ObjectIndex : int { kController = 0, kMover = 1, kMarker = 2 };

// Every traced line starts with this, then the frame ("e2e 3: step #100002").
inline constexpr const char* kTracePrefix = "e2e ";
// The screenshot's file name in the save area, and that of the one taken
// after a round trip's load.
inline constexpr const char* kShotName = "shot.png";
inline constexpr const char* kLoadedShotName = "shot_loaded.png";
// The save a round trip writes and loads.
inline constexpr const char* kSaveName = "round_trip.sav";

}  // namespace fixture_game
