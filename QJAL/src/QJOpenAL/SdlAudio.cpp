#include "QJAL/src/QJOpenAL/SdlAudio.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_preferredDriver;
bool g_hasPreferredDriver = false;

// SDL_InitSubSystem reads the driver from the hint, and the environment
// wins over a hint of normal priority: override it for this one start, then
// put back whatever the host had set.
int StartWithDriver(const char* driver) {
  const char* before = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  const char* environment = std::getenv(SDL_HINT_AUDIODRIVER);
  const bool hostHint = before && !(environment && std::strcmp(before, environment) == 0);
  const std::string saved = before ? before : "";
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const int result = SDL_InitSubSystem(SDL_INIT_AUDIO);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (hostHint) SDL_SetHint(SDL_HINT_AUDIODRIVER, saved.c_str());
  return result;
}

}  // namespace

void SdlAudio_SetPreferredDriver(const char* driver) {
  g_hasPreferredDriver = driver != nullptr;
  g_preferredDriver = driver ? driver : "";
}

const char* SdlAudio_PreferredDriver() { return g_hasPreferredDriver ? g_preferredDriver.c_str() : nullptr; }

bool SdlAudio_Acquire(const char* driver) {
  if (!driver) driver = SdlAudio_PreferredDriver();
  if (SDL_WasInit(SDL_INIT_AUDIO)) {
    const char* current = SDL_GetCurrentAudioDriver();
    if (driver && current && std::strcmp(current, driver) != 0) return false;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!driver) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return StartWithDriver(driver) == 0;
}

void SdlAudio_Release() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
