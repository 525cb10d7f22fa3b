// Vertical blanks for frame pacing. Neither SDL's offscreen driver nor Xvfb
// reports a refresh rate or waits in the buffer swap, so the blanks are
// counted on the steady clock at the frame loop's refresh rate
// (g_DisplayRefresh): the count always advances, display or not.
#pragma once

#include <cstdint>

// Blanks counted since start, and the count the last WaitForVBlank reached.
extern int64_t g_CurrVSync;
extern int64_t g_LastVSync;

// Where blanks come from.
class IBlankSource {
 public:
  virtual ~IBlankSource() = default;
  // Blanks since the source started.
  virtual int64_t Count() = 0;
  // Microseconds until that blank (0 or less when it has passed).
  virtual int64_t MicrosecondsUntil(int64_t blank) = 0;
};

// The steady-clock counter (Timing_Time) at g_DisplayRefresh; a rate change
// keeps the count reached and goes on at the new period.
IBlankSource* VBlank_ClockSource();
// Installs a source (null: the clock counter). The caller keeps ownership.
void VBlank_SetSource(IBlankSource* source);

// Waits until `count` blanks after the last wait. When the target is two or
// more blanks away, all but one of them less 2 ms go to destroying pooled
// script objects (CleanUpStructs) and sleeping what they leave; then it
// sleeps to the target blank. Never waits longer than the blanks asked for
// plus one. Answers the count reached (also in g_LastVSync).
int64_t WaitForVBlank(int count);

// Counters and source back to their start (tests).
void VBlank_Reset();
