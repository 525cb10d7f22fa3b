// Replaced when the graphics and audio modules land.
#include "Files/Option/OptionTargetsStub.h"

namespace {
int64_t g_windowColour = -1;
int g_audioThrow = -1;
}  // namespace

void GR_Window_Set_Color(uint32_t colour) { g_windowColour = colour; }
void Audio_ThrowOnError(bool raise) { g_audioThrow = raise ? 1 : 0; }

int64_t OptionTargetsStub_WindowColour() { return g_windowColour; }
int OptionTargetsStub_AudioThrow() { return g_audioThrow; }
void OptionTargetsStub_Reset() {
  g_windowColour = -1;
  g_audioThrow = -1;
}
