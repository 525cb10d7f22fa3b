// Finding a controller's mapping by GUID in a 2,000-line database, against
// SDL's own lookup over the same lines.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Files/Input/GamepadMapping.h"

namespace {

// Generates a mapping database in memory and times finding entries by GUID, through SDL and
// through SGamepadMapping. Both benchmarks load the same lines before their timed loops and then
// ask for the GUIDs in order, wrapping round at the end, so entries near the front and the back of
// the database weigh equally.
constexpr int kLines = 2000;

struct Lines {
  std::vector<std::string> text;
  std::vector<SDL_JoystickGUID> guids;
  Lines() {
    for (int i = 0; i < kLines; ++i) {
      // Room for 32 hex digits and the terminator. The middle eight carry the line's number, from
      // 00001000 to 000017cf, so no two lines share a GUID.
      char guid[33];
      std::snprintf(guid, sizeof guid, "03000000%08x0000000000000000", 0x1000 + i);
      text.push_back(std::string(guid) + ",Pad " + std::to_string(i) +
                     ",a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,dpup:h0.1,platform:Linux,");
      guids.push_back(SDL_JoystickGetGUIDFromString(guid));
    }
  }
};

const Lines& TheLines() {
  static const Lines lines;
  return lines;
}

void SdlLookup(benchmark::State& state) {
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  const Lines& lines = TheLines();
  for (const std::string& line : lines.text) SDL_GameControllerAddMapping(line.c_str());
  size_t i = 0;
  for (auto _ : state) {
    char* mapping = SDL_GameControllerMappingForGUID(lines.guids[i++ % kLines]);
    benchmark::DoNotOptimize(mapping);
    // SDL returns the mapping as a string the caller must free, so the release belongs to the cost
    // of its lookup.
    SDL_free(mapping);
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void RunnerLookup(benchmark::State& state) {
  const Lines& lines = TheLines();
  std::string file;
  for (const std::string& line : lines.text) file += line + "\n";
  SGamepadMapping::CreateFromFileAsString(file.data(), static_cast<int>(file.size()));
  size_t i = 0;
  for (auto _ : state) {
    const SDL_JoystickGUID& guid = lines.guids[i++ % kLines];
    benchmark::DoNotOptimize(SGamepadMapping::FindFromGUID(guid.data));
  }
  // The library may call this function several times while it settles on an iteration count, and
  // each call loads the text again, so the database is cleared at the end.
  SGamepadMapping::ClearDatabase();
}

}  // namespace

BENCHMARK(SdlLookup)->Name("mapping_find/baseline");
BENCHMARK(RunnerLookup)->Name("mapping_find/runner");
