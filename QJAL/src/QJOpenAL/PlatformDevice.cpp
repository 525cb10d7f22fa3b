/*
 * Opens playback and capture devices through function pointers held in atomics, so a replacement
 * can be installed while other threads open devices. The built-in output path runs a device
 * through open, panning, reset and start, first with the default driver choice and then, under
 * conditions, with SDL's dummy driver. Capture names come from SDL, which needs its audio
 * subsystem held during the listing.
 */
#include "QJAL/src/QJOpenAL/PlatformDevice.h"

#include <SDL.h>

#include <atomic>

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/SdlAudio.h"
#include "QJAL/src/QJOpenAL/SdlCaptureDevice.h"
#include "QJAL/src/QJOpenAL/SdlDevice.h"

namespace {

// The open sequence with a core-error check after every step; any failure,
// whether it left an error or only an unopened device, counts.
ALCdevice_struct* TryOpen(const char* driver) {
  auto* device = new ALCdevice_sdl(driver);
  // Clears any error left from earlier calls, so the next check reports only openPlayback.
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
  // The destructor closes playback and gives back the SDL audio reference. Without that, SDL audio
  // would still run and SdlAudio_Acquire would refuse the different driver of a second attempt.
  delete device;
  return nullptr;
}

}  // namespace

ALCdevice_struct* OpenPlatformOutputDevice() {
  if (ALCdevice_struct* device = TryOpen(nullptr)) return device;
  // A host that holds SDL audio chose its driver: never switched under it.
  if (SDL_WasInit(SDL_INIT_AUDIO)) return nullptr;
  // The library's own preference wins over the SDL hint. If the choice was already the dummy
  // driver, the first attempt has tried it, so a retry is pointless.
  const char* preferred = SdlAudio_PreferredDriver();
  if (!preferred) preferred = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if (preferred && SDL_strcmp(preferred, "dummy") == 0) return nullptr;
  qjal::log::print(QJAL_LOG_WARNING, "Warning: Could not open an audio output, trying SDL's dummy driver.\n");
  return TryOpen("dummy");
}

namespace {
std::atomic<PlatformOutputOpener> g_opener{&OpenPlatformOutputDevice};
}

void SetPlatformOutputOpener(PlatformOutputOpener opener) {
  g_opener.store(opener ? opener : &OpenPlatformOutputDevice);
}

ALCdevice_struct* OpenOutputDevice() { return g_opener.load()(); }

ALCdevice_struct* GetCaptureDevice() { return ALCdevice_capture_sdl::GetCaptureDevice(); }

namespace {

std::vector<std::string> ListSdlCaptureDevices() {
  std::vector<std::string> names;
  if (!SdlAudio_Acquire(nullptr)) return names;
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i) {
    // SDL returns null for a name it cannot supply, and a std::string must not be built from null.
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  }
  SdlAudio_Release();
  return names;
}

ALCdevice_struct* OpenSdlCaptureDevice(const char* name) {
  return new ALCdevice_capture_sdl(name ? name : "");
}

std::atomic<CaptureDeviceLister> g_lister{&ListSdlCaptureDevices};
std::atomic<CaptureDeviceOpener> g_captureOpener{&OpenSdlCaptureDevice};

}  // namespace

void SetCaptureDeviceLister(CaptureDeviceLister lister) {
  g_lister.store(lister ? lister : &ListSdlCaptureDevices);
}

std::vector<std::string> ListCaptureDevices() { return g_lister.load()(); }

void SetCaptureDeviceOpener(CaptureDeviceOpener opener) {
  g_captureOpener.store(opener ? opener : &OpenSdlCaptureDevice);
}

ALCdevice_struct* OpenCaptureDevice(const char* name) { return g_captureOpener.load()(name); }
