#include "QJAL/src/QJOpenAL/PlatformDevice.h"

#include <SDL.h>

#include <atomic>

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/SdlCaptureDevice.h"
#include "QJAL/src/QJOpenAL/SdlDevice.h"

namespace {

// The open sequence with a core-error check after every step; any failure,
// whether it left an error or only an unopened device, counts.
ALCdevice_struct* TryOpen() {
  auto* device = new ALCdevice_sdl;
  qjalGetError();
  device->openPlayback("null");
  bool ok = qjalGetError() == AL_NO_ERROR;
  if (ok) {
    device->initPanning();
    ok = qjalGetError() == AL_NO_ERROR;
  }
  if (ok) {
    device->resetPlayback();
    ok = qjalGetError() == AL_NO_ERROR && device->IsOpen();
  }
  if (ok) {
    device->startPlayback();
    ok = qjalGetError() == AL_NO_ERROR;
  }
  if (ok) return device;
  delete device;
  return nullptr;
}

}  // namespace

ALCdevice_struct* OpenPlatformOutputDevice() {
  if (ALCdevice_struct* device = TryOpen()) return device;
  const char* current = SDL_GetCurrentAudioDriver();
  if (current && SDL_strcmp(current, "dummy") == 0) return nullptr;
  qjal::log::print(QJAL_LOG_WARNING, "Warning: Could not open an audio output, trying SDL's dummy driver.\n");
  if (!ALCdevice_sdl::UseDriver("dummy")) return nullptr;
  return TryOpen();
}

namespace {
std::atomic<PlatformOutputOpener> g_opener{&OpenPlatformOutputDevice};
}

void SetPlatformOutputOpener(PlatformOutputOpener opener) {
  g_opener.store(opener ? opener : &OpenPlatformOutputDevice);
}

ALCdevice_struct* OpenOutputDevice() { return g_opener.load()(); }

ALCdevice_struct* GetCaptureDevice() { return ALCdevice_capture_sdl::GetCaptureDevice(); }
