// Replaced when the SDL2 output and capture devices land: until then the
// factory always falls back to the null device and there is no capture.
#include "QJAL/src/QJOpenAL/PlatformDevice.h"

ALCdevice_struct* CreatePlatformOutputDevice() { return nullptr; }
ALCdevice_struct* GetCaptureDevice() { return nullptr; }
