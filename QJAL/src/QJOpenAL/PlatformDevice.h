// The platform's output and capture devices, made by the device factory.
#pragma once

class ALCdevice_struct;

// The platform output device, not yet opened; null when the platform has none.
ALCdevice_struct* CreatePlatformOutputDevice();
// The process-wide capture device; null when the platform has none.
ALCdevice_struct* GetCaptureDevice();
