// What applying the game options reaches in a module that does not exist
// yet: the audio library's error mode. Replaced when the audio module lands.
#pragma once

#include <cstdint>

void Audio_ThrowOnError(bool raise);

// Seam for tests until then: what the options handed over (-1: nothing yet).
int OptionTargetsStub_AudioThrow();
void OptionTargetsStub_Reset();
