// The platform's output and capture devices (SDL2).
#pragma once

class ALCdevice_struct;

// Opens, places and starts the platform output: SDL's own driver first, then
// SDL's dummy driver. Null when neither opens (the caller falls back to the
// null device).
ALCdevice_struct* OpenPlatformOutputDevice();
// What the device factory calls for the platform output; tests install an
// opener of their own (null restores OpenPlatformOutputDevice).
using PlatformOutputOpener = ALCdevice_struct* (*)();
void SetPlatformOutputOpener(PlatformOutputOpener opener);
ALCdevice_struct* OpenOutputDevice();
// The process-wide capture device, made on first use.
ALCdevice_struct* GetCaptureDevice();
