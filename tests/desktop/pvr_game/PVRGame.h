// The PowerVR page game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_pvr_game's table
// answers them), where the sprite stands and what the compiled code prints.
#pragma once

namespace pvr_game {

enum CodeIndex : int {
  kPictureDraw,
  kProbeGui,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_picture_Draw_0",
    "kzl_Object_obj_pvr_probe_Draw_64",
};

// A 128 x 128 room; the 64 x 64 page's one sprite frame stands at
// (kPictureX, kPictureY), drawn 1:1 with interpolation off.
inline constexpr int kRoomSide = 128;
inline constexpr int kPictureX = 32, kPictureY = 32;
inline constexpr int kPictureSide = 64;

// Texels read back from the frame, named for where they lie in the picture.
struct NamedTexel {
  const char* name;
  int x, y;
};
inline constexpr NamedTexel kTexels[] = {
    {"top-left", 0, 0},   {"bottom-right", 63, 63}, {"centre", 31, 32},
    {"left-edge", 0, 45}, {"top-right", 61, 2},
};

// Every printed line starts with this.
inline constexpr const char* kPrefix = "pvr: ";

}  // namespace pvr_game
