// Replaced when the audio module lands.
#include "Files/Option/OptionTargetsStub.h"

namespace {
int g_audioThrow = -1;
}  // namespace

void Audio_ThrowOnError(bool raise) { g_audioThrow = raise ? 1 : 0; }

int OptionTargetsStub_AudioThrow() { return g_audioThrow; }
void OptionTargetsStub_Reset() { g_audioThrow = -1; }
