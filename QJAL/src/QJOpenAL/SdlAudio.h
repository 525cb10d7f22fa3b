// The library's hold on SDL's audio subsystem. Every open device takes a
// reference through SDL_InitSubSystem and gives it back with
// SDL_QuitSubSystem, so SDL counts the library beside the host: a host that
// starts or stops SDL audio later never closes the library's devices, and the
// library never switches the driver under a host that holds audio itself.
#pragma once

// The driver asked for when this library is the one that starts SDL audio
// (null: SDL's own choice, from the SDL_AUDIODRIVER hint or environment).
// Kept until set again; the device that is open keeps its driver.
void SdlAudio_SetPreferredDriver(const char* driver);
const char* SdlAudio_PreferredDriver();

// Takes one reference. Starts SDL audio with `driver` (null: the preferred
// one) when nobody holds it; when SDL audio already runs, joins it unless a
// named driver differs from the running one. False: no reference taken.
bool SdlAudio_Acquire(const char* driver);
// Gives one reference back; SDL stops audio with the last one.
void SdlAudio_Release();
