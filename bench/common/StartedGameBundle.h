// The game's bundle, built from game/data by make_game's builder into a
// temporary folder and started headless in this process on Mesa's software
// renderer. Built once per program: the first call does the work, later calls
// answer as it did.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "tests/common/opengl/GLHarness.h"
#include "tools/gamebuild/GameBuilder.h"

namespace bench_game {

// Builds the game's data from game/data into a temporary folder named
// `folderPrefix` and the process id, where the game file is `folder`/game.ios.
// Null when built, else what failed.
inline const char* BuildGameBundle(const char* folderPrefix, std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  folder = fs::temp_directory_path() / (folderPrefix + std::to_string(::getpid()));
  fs::remove_all(folder);
  gamebuild::BuildOptions options;
  options.manifestRoot = std::string(RUNNER_SOURCE_DIR) + "/game/data";
  options.outDir = folder.string();
  options.codeNames = GAME_CODE_NAMES;
  manifest::Problems problems;
  gamebuild::BuildSummary summary;
  return gamebuild::BuildGame(options, problems, &summary) ? nullptr : "the game did not build";
}

// Null when the game runs, else what failed. `folderPrefix` names the
// temporary folder (the process id follows it).
inline const char* StartGameBundle(const char* folderPrefix) {
  static const char* failure = [folderPrefix]() -> const char* {
    std::filesystem::path folder;
    if (const char* built = BuildGameBundle(folderPrefix, folder)) return built;
    if (!GLHarness_InstallBackEnd(nullptr)) return "no OpenGL context";
    ProcessCommandLine(("-game \"" + (folder / "game.ios").string() + "\" -headless").c_str());
    if (!(Init() && BeginToEnd() && BeginToEnd())) return "the game did not start";
    return nullptr;
  }();
  return failure;
}

}  // namespace bench_game
