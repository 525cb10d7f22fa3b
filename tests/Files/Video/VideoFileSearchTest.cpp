/*
 * Checks where VideoFileSearch looks for a name and in which order. The file is created in the
 * last-ranked place first and then in the better ones, so each new copy has to take over the
 * result. An absolute path and a missing file follow, the latter giving back the name unchanged
 * with a console line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Files/IO/WorkingDirectory.h"
#include "Files/Video/VideoFileSearch.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/TempFileAreas.h"

namespace {

void Touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // search runs.
  std::ofstream(path) << "x";
}

// Each place is used only when the places before it hold no such file.
TEST(VideoFileSearch, TakesTheFirstPlaceThatHoldsTheFile) {
  TempFileAreas areas("video_search");
  const std::filesystem::path work = areas.Root() / "work";
  const std::string saved = g_pWorkingDirectory;
  g_pWorkingDirectory = work.string() + "/";
  const std::filesystem::path bundleFile = areas.Bundle() / "intro.mp4";
  const std::filesystem::path gamesFile = areas.Bundle() / "games" / "intro.mp4";
  const std::filesystem::path workFile = work / "intro.mp4";
  Touch(workFile);
  EXPECT_EQ(VideoFileSearch("intro.mp4"), workFile.string());
  Touch(gamesFile);
  EXPECT_EQ(VideoFileSearch("intro.mp4"), gamesFile.string());
  Touch(bundleFile);
  EXPECT_EQ(VideoFileSearch("intro.mp4"), bundleFile.string());

  const std::string absolute = (areas.Root() / "elsewhere.mp4").string();
  Touch(absolute);
  EXPECT_EQ(VideoFileSearch(absolute), absolute);

  runner_test::ConsoleCapture console;
  EXPECT_EQ(VideoFileSearch("missing.mp4"), "missing.mp4");
  EXPECT_TRUE(console.Has("Error reaching video resource missing.mp4"));
  g_pWorkingDirectory = saved;
}

}  // namespace
