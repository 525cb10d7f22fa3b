// The started game's bundle built once for several test processes: CTest's
// setup entry (gamebuild_shared_bundle) writes it, and each process of the
// started game copies it into a folder of its own (what the game and the
// cases write there stays theirs) instead of building the same bytes again.
// GAMEBUILD_SHARED_BUNDLE names the folder; unset, a process builds its own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/gamebuild/GameBuilder.h"

namespace game_bundle_test {

inline const std::string kGameData = std::string(RUNNER_TEST_DATA_DIR) + "/../../game/data";

// The build the started game's fixture makes: the game's manifest and the
// names of the game code's compiled functions.
inline gamebuild::BuildOptions SharedBundleOptions(const std::string& outDir) {
  gamebuild::BuildOptions options;
  options.manifestRoot = kGameData;
  options.outDir = outDir;
  options.codeNames = GAME_CODE_NAMES;
  return options;
}

// The summary as lines "<field> <value>", one "pending <name>" a function.
inline std::string WriteSummary(const gamebuild::BuildSummary& summary) {
  std::ostringstream text;
  text << "objects " << summary.objects << "\nsprites " << summary.sprites << "\npages " << summary.pages
       << "\ncontentFiles " << summary.contentFiles << "\ntexts " << summary.texts << "\n";
  for (const std::string& name : summary.pending) text << "pending " << name << "\n";
  text << "end\n";
  return text.str();
}

// False unless the text is a whole summary (its last line "end").
inline bool ReadSummary(const std::string& text, gamebuild::BuildSummary& summary) {
  summary = {};
  std::istringstream lines(text);
  std::string field;
  while (lines >> field) {
    if (field == "end") return true;
    if (field == "pending") {
      std::string name;
      if (!(lines >> name)) return false;
      summary.pending.push_back(name);
      continue;
    }
    size_t value = 0;
    if (!(lines >> value)) return false;
    if (field == "objects")
      summary.objects = value;
    else if (field == "sprites")
      summary.sprites = value;
    else if (field == "pages")
      summary.pages = value;
    else if (field == "contentFiles")
      summary.contentFiles = value;
    else if (field == "texts")
      summary.texts = value;
    else
      return false;
  }
  return false;
}

// With GAMEBUILD_SHARED_BUNDLE set: copies the shared bundle into `folder`
// and reads its summary; `why` says what failed. Unset: false with `why`
// empty, and the caller builds.
inline bool CopySharedBundle(const std::filesystem::path& folder, gamebuild::BuildSummary& summary,
                             std::string& why) {
  namespace fs = std::filesystem;
  why.clear();
  const char* shared = std::getenv("GAMEBUILD_SHARED_BUNDLE");
  if (shared == nullptr || *shared == '\0') return false;
  const fs::path from(shared);
  std::ifstream file(from / "summary.txt");
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!ReadSummary(text, summary)) {
    why = "no whole build in " + from.string() +
          " (GAMEBUILD_SHARED_BUNDLE; gamebuild_shared_bundle writes it)";
    return false;
  }
  std::error_code error;
  fs::copy(from / "game", folder, fs::copy_options::recursive, error);
  if (error) {
    why = "cannot copy " + (from / "game").string() + " to " + folder.string() + ": " + error.message();
    return false;
  }
  return true;
}

// The shared bundle copied into `folder`, or (GAMEBUILD_SHARED_BUNDLE unset)
// the game built there with the same options; false with `why` saying what
// failed.
inline bool CopyOrBuildBundle(const std::filesystem::path& folder, gamebuild::BuildSummary& summary,
                              std::string& why) {
  if (CopySharedBundle(folder, summary, why)) return true;
  if (!why.empty()) return false;
  manifest::Problems problems;
  if (gamebuild::BuildGame(SharedBundleOptions(folder.string()), problems, &summary)) return true;
  why = problems.Text();
  return false;
}

}  // namespace game_bundle_test
