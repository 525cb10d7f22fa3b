// What applying the game options reaches in modules that do not exist yet:
// the window colour, the audio library's error mode and the draw colour.
// Replaced when the graphics and audio modules land.
#pragma once

#include <cstdint>

void GR_Window_Set_Color(uint32_t colour);
void Audio_ThrowOnError(bool raise);
extern uint32_t Draw_Color;
extern uint32_t g_InitialDrawColor;

// Seams for tests until then: what the options handed over (-1: nothing yet).
int64_t OptionTargetsStub_WindowColour();
int OptionTargetsStub_AudioThrow();
void OptionTargetsStub_Reset();
