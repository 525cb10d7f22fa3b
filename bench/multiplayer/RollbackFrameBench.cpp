// The frame time of the rollback test game's room (tests/rollback_game/:
// two managed movers reading their input records and the game's random
// numbers, a struct they share, managed bullets that die and come back,
// played headless by runner_rollback) as a two-player sync test, against the
// same room as a one-player game on the single-player backend (the
// baseline). A sync test simulates every frame twice and saves and loads a
// frame more; our aim is at most 3x. Each iteration is one run of the
// program: its report gives the time per frame after 100 warm-up frames, as
// get_timer measured it from the draw of one frame to the draw of the last,
// so start-up is not counted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/rollback_game/RollbackGameData.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 1100;

// The microseconds per frame the run reported, or -1.
double PlayOnce(const fs::path& game) {
  const std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                              std::string(RUNNER_ROLLBACK_EXE) + " -game '" + game.string() +
                              "' -headless 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  double perFrame = -1;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const char* at = std::strstr(line, "us_per_frame=");
    if (std::strstr(line, rollback_game::kReportPrefix) != nullptr && at != nullptr)
      perFrame = std::atof(at + std::strlen("us_per_frame="));
  }
  pclose(pipe);
  return perFrame;
}

void RunGame(benchmark::State& state, bool singlePlayer) {
  const fs::path dir = fs::temp_directory_path() / ("rollback_frame_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  rollback_game::RollbackSettings settings;
  settings.frames = kFrames;
  settings.singlePlayer = singlePlayer;
  const fs::path game = dir / (singlePlayer ? "single.ios" : "sync.ios");
  if (!gamedata::WriteFile(game.string(), rollback_game::WriteRollbackGame(settings))) {
    state.SkipWithError("cannot write the game");
    return;
  }
  for (auto _ : state) {
    const double perFrame = PlayOnce(game);
    if (perFrame <= 0) {
      state.SkipWithError("the run gave no report");
      break;
    }
    state.SetIterationTime(perFrame * 1e-6);
  }
  fs::remove_all(dir);
}

void BM_Baseline(benchmark::State& state) { RunGame(state, true); }
void BM_SyncTest(benchmark::State& state) { RunGame(state, false); }

}  // namespace

BENCHMARK(BM_Baseline)
    ->Name("rollback_frame/baseline")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTest)
    ->Name("rollback_frame/sync_test")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);
