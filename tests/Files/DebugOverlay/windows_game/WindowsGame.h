// The overlay-windows game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_windows_game's
// table answers them), its window and what the compiled code prints.
#pragma once

#include <cstdint>

namespace windows_game {

enum CodeIndex : int {
  kWatcherCreate,
  kWatcherStep,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_watcher_Create_0",
    "kzl_Object_obj_watcher_Step_0",
};

inline constexpr int kWidth = 640, kHeight = 360;
inline constexpr uint32_t kBackground = 0xFF204060;
// Overlay open with the Log, FPS, Memory, Texture and FlexPanel windows.
inline constexpr uint32_t kDisplayFlags = 0x40001606;

// Every printed line starts with this.
inline constexpr const char* kPrefix = "windows: ";

}  // namespace windows_game
