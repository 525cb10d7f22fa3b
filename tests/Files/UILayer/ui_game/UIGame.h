// The UI-layer game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_uilayer_game's
// table answers them), the layout the test expects and what the compiled
// code prints.
#pragma once

#include <cstdint>

namespace ui_game {

enum CodeIndex : int {
  kRoomCreate,
  kMarkerCreate,
  kProbeGuiEnd,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_RoomCC_rm_ui_Create",
    "kzl_Object_obj_marker_Create_0",
    "kzl_Object_obj_probe_Draw_75",
};

inline constexpr int kWidth = 640, kHeight = 360;
// The room's background as the data file states it (0xAABBGGRR).
inline constexpr uint32_t kBackground = 0xFF603010;

// Where the GUI's pixels are read: the two sprites' centres and the gap.
struct NamedPoint {
  const char* name;
  int x, y;
};
inline constexpr NamedPoint kPoints[] = {{"left", 50, 25}, {"right", 590, 25}, {"between", 320, 25}};

// Every printed line starts with this.
inline constexpr const char* kPrefix = "ui: ";

}  // namespace ui_game
