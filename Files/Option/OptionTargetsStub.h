// What applying the game options reaches in modules that do not exist yet:
// the window colour and the audio library's error mode.
// Replaced when the graphics and audio modules land.
#pragma once

#include <cstdint>

void GR_Window_Set_Color(uint32_t colour);
void Audio_ThrowOnError(bool raise);

// Seams for tests until then: what the options handed over (-1: nothing yet).
int64_t OptionTargetsStub_WindowColour();
int OptionTargetsStub_AudioThrow();
void OptionTargetsStub_Reset();
