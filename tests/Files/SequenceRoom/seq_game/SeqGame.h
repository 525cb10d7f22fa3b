// The sequence-drawing game both halves agree on: the names of its compiled
// functions (the data file's code records name them; runner_sequence_game's
// table answers them), where its elements stand and what the code prints.
#pragma once

#include <cstdint>

namespace seq_game {

enum CodeIndex : int {
  kProbeGui,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_seq_probe_Draw_64",
};

inline constexpr int kWidth = 480, kHeight = 240;
// The room's background as the data file states it (0xAABBGGRR).
inline constexpr uint32_t kBackground = 0xFF402010;
// The moving sprite's element, the clip mask's and the text's.
inline constexpr int kMoverX = 100, kMoverY = 50;
inline constexpr int kClipX = 300, kClipY = 50;
inline constexpr int kTextX = 100, kTextY = 150, kFrameWidth = 40, kFrameHeight = 10;
// The step whose frame is read back.
inline constexpr int kReadStep = 30;

// Every printed line starts with this.
inline constexpr const char* kPrefix = "seq: ";

}  // namespace seq_game
