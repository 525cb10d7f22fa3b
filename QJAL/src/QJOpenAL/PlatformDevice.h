// The platform's output and capture devices (SDL2).
#pragma once

#include <string>
#include <vector>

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
// The process-wide capture device on the default input, made on first use.
ALCdevice_struct* GetCaptureDevice();

// The names of the platform's capture devices (SDL's list); tests install a
// lister of their own (null restores SDL's).
using CaptureDeviceLister = std::vector<std::string> (*)();
void SetCaptureDeviceLister(CaptureDeviceLister lister);
std::vector<std::string> ListCaptureDevices();
// A new capture device on the named input (null or empty: the default one),
// owned by the caller; tests install an opener of their own (null restores
// the SDL one).
using CaptureDeviceOpener = ALCdevice_struct* (*)(const char* name);
void SetCaptureDeviceOpener(CaptureDeviceOpener opener);
ALCdevice_struct* OpenCaptureDevice(const char* name);
