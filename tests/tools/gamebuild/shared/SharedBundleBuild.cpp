// gamebuild_shared_bundle <folder>: builds the game once for the test
// entries of the started game, which copy it instead of each building it.
// Writes <folder>/game (the bundle, as the started game's fixture builds it)
// and <folder>/summary.txt (the build's summary, which the fixture's cases
// check), the folder whole or not at all: it is built beside and renamed.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/gamebuild/SharedBundle.h"
#include "tools/gamebuild/GameBuilder.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: gamebuild_shared_bundle <folder>\n");
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  const fs::path partial = folder.string() + ".partial-" + std::to_string(::getpid());
  std::error_code error;
  fs::remove_all(partial, error);
  manifest::Problems problems;
  gamebuild::BuildSummary summary;
  if (!gamebuild::BuildGame(game_bundle_test::SharedBundleOptions((partial / "game").string()), problems,
                            &summary)) {
    std::fprintf(stderr, "%sgamebuild_shared_bundle: the game did not build\n", problems.Text().c_str());
    fs::remove_all(partial, error);
    return 1;
  }
  {
    std::ofstream out(partial / "summary.txt");
    out << game_bundle_test::WriteSummary(summary);
    if (!out.flush()) {
      std::fprintf(stderr, "gamebuild_shared_bundle: cannot write %s\n", (partial / "summary.txt").c_str());
      fs::remove_all(partial, error);
      return 1;
    }
  }
  fs::remove_all(folder, error);
  fs::rename(partial, folder, error);
  if (error) {
    std::fprintf(stderr, "gamebuild_shared_bundle: cannot rename to %s: %s\n", folder.c_str(),
                 error.message().c_str());
    fs::remove_all(partial, error);
    return 1;
  }
  std::printf("gamebuild_shared_bundle: %zu sprites on %zu pages -> %s\n", summary.sprites, summary.pages,
              folder.c_str());
  return 0;
}
