// What applying the game options reaches in modules that do not exist yet:
// the window colour, the audio library's error mode, the draw colour, and
// the frame rates the speed factor reads. Replaced when the graphics, audio
// and main-loop modules land.
#pragma once

#include <cstdint>

void GR_Window_Set_Color(uint32_t colour);
void Audio_ThrowOnError(bool raise);
extern uint32_t Draw_Color;
extern uint32_t g_InitialDrawColor;
// Frames counted in the last wall-clock second.
extern int32_t Fps;
// The game timer's frame rate (the room speed).
double GameTimer_GetFPS();

// Seams for tests until then: what the options handed over (-1: nothing yet),
// and the room speed the stub timer answers.
int64_t OptionTargetsStub_WindowColour();
int OptionTargetsStub_AudioThrow();
void OptionTargetsStub_Reset();
void OptionTargetsStub_SetRoomSpeed(double speed);
