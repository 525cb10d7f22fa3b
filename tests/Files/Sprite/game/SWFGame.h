// The SWF game both halves agree on: the names of its compiled functions
// (the data file's code records name them; runner_swf's table answers them),
// where it draws, and what the compiled code prints.
#pragma once

namespace swf_game {

enum CodeIndex : int {
  kProbeCreate,
  kProbeDraw,
  kProbeDrawGui,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_swf_probe_Create_0",
    "kzl_Object_obj_swf_probe_Draw_0",
    "kzl_Object_obj_swf_probe_Draw_64",
};

inline constexpr int kWidth = 320, kHeight = 240;
// Sprite 0 (SWF, frame 1) is drawn at (kSWFX, kSWFY), sprite 1 (vector) at
// (kVectorX, kVectorY) and the sprite added from the save area at (kAddedX, kAddedY).
inline constexpr int kSWFX = 10, kSWFY = 10;
inline constexpr int kVectorX = 200, kVectorY = 10;
inline constexpr int kAddedX = 200, kAddedY = 100;
// The bundle file the game copies into the save area before adding it.
inline constexpr const char* kSeedName = "seed.qjs";
inline constexpr const char* kAddedName = "added.qjs";
// The Draw GUI event that reads the frame back.
inline constexpr int kReadStep = 3;

// The points read back, by name, in the room's pixels.
struct NamedPoint {
  const char* name;
  int x, y;
};
inline constexpr NamedPoint kPoints[] = {
    {"solid", kSWFX + 20, kSWFY + 10},         {"outside_clip", kSWFX + 110, kSWFY + 10},
    {"gradient_start", kSWFX + 2, kSWFY + 30}, {"gradient_end", kSWFX + 97, kSWFY + 30},
    {"bitmap_left", kSWFX + 20, kSWFY + 50},   {"bitmap_right", kSWFX + 80, kSWFY + 50},
    {"fringe", kSWFX + 100, kSWFY + 85},       {"past_fringe", kSWFX + 103, kSWFY + 85},
    {"inside_white", kSWFX + 98, kSWFY + 85},  {"vector", kVectorX + 10, kVectorY + 10},
    {"added", kAddedX + 10, kAddedY + 10},
};

// Every printed line starts with this.
inline constexpr const char* kPrefix = "swf: ";

}  // namespace swf_game
