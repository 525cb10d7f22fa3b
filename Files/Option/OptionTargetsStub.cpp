// Replaced when the graphics, audio and main-loop modules land.
#include "Files/Option/OptionTargetsStub.h"

uint32_t Draw_Color = 0;
uint32_t g_InitialDrawColor = 0;
int32_t Fps = 0;

namespace {
int64_t g_windowColour = -1;
int g_audioThrow = -1;
double g_roomSpeed = 0.0;
}  // namespace

void GR_Window_Set_Color(uint32_t colour) { g_windowColour = colour; }
void Audio_ThrowOnError(bool raise) { g_audioThrow = raise ? 1 : 0; }
double GameTimer_GetFPS() { return g_roomSpeed; }

int64_t OptionTargetsStub_WindowColour() { return g_windowColour; }
int OptionTargetsStub_AudioThrow() { return g_audioThrow; }
void OptionTargetsStub_Reset() {
  g_windowColour = -1;
  g_audioThrow = -1;
  g_roomSpeed = 0.0;
  Fps = 0;
  Draw_Color = g_InitialDrawColor = 0;
}
void OptionTargetsStub_SetRoomSpeed(double speed) { g_roomSpeed = speed; }
