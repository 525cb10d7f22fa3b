// The skeleton game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_skeleton_game's
// table answers them), where things stand and what the compiled code prints.
#pragma once

namespace skeleton_game {

enum CodeIndex : int {
  kProbeCreate,
  kProbeStep,
  kHeroAnimationEvent,
  kHeroDrawGui,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_skeleton_probe_Create_0",
    "kzl_Object_obj_skeleton_probe_Step_0",
    "kzl_Object_obj_skeleton_hero_Other_59",
    "kzl_Object_obj_skeleton_hero_Draw_64",
};

// The step whose step event traces the sprites.
inline constexpr int kTraceStep = 3;
// The step whose Draw GUI event reads the drawn frame.
inline constexpr int kCaptureStep = 30;
// The step that ends the game (after sixty whole steps).
inline constexpr int kEndStep = 61;

// The hero skeleton's place; its animation loops every 30 steps.
inline constexpr int kHeroX = 160, kHeroY = 120;

// Where the probe asks place_meeting about the hero: a small square
// straddling the hero's triangle edge, one in the hero's box but off the
// triangle, and one wholly inside the triangle (nested outlines do not
// collide).
struct MeetingPoint {
  const char* name;
  int x, y;
};
inline constexpr MeetingPoint kMeetings[] = {
    {"across the edge", 160, 120},
    {"in the box, off the triangle", 175, 112},
    {"inside the triangle", 145, 127},
};

// Every traced line starts with this.
inline constexpr const char* kPrefix = "skeleton: ";

}  // namespace skeleton_game
