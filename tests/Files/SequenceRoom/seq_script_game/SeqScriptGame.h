// The game whose code builds a sequence from nothing, both halves agree on:
// the names of its compiled functions, where it places the sequence, the
// steps at which it acts and what it prints.
#pragma once

#include <cstdint>

namespace seq_script_game {

enum CodeIndex : int {
  kProbeStep,
  kProbeGui,
  kCodeCount,
};

inline constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_Object_obj_seq_script_Step_0",
    "kzl_Object_obj_seq_script_Draw_64",
};

inline constexpr int kWidth = 320, kHeight = 160;
// The room's background as the data file states it (0xAABBGGRR).
inline constexpr uint32_t kBackground = 0xFF402010;
// The asset layer the element goes on, and where.
inline constexpr int kLayerId = 2;
inline constexpr int kElementX = 100, kElementY = 50;
// Steps: the sequence is built at the first, paused and overridden at the
// eleventh (after ten steps of play), read back at the thirteenth; a key is
// changed and play resumed at the fourteenth, and the frame is read back at
// the sixteenth.
inline constexpr int kBuildStep = 1;
inline constexpr int kOverrideStep = 11;
inline constexpr int kFirstReadStep = 13;
inline constexpr int kKeyStep = 14;
inline constexpr int kSecondReadStep = 16;
// The node's x written at the override, and the key's x at the key step.
inline constexpr int kOverrideX = 40;
inline constexpr int kKeyX = 80;

// Every printed line starts with this.
inline constexpr const char* kPrefix = "seqscript: ";

}  // namespace seq_script_game
