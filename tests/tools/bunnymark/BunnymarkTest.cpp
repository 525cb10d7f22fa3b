#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/common/RunnerProcess.h"
#include "tests/common/ScreenshotMatch.h"
#include "tools/bunnymark/BunnymarkData.h"
#include "tools/bunnymark/BunnymarkGame.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunLimitSeconds = 60;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class BunnymarkRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("bunnymark_" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "data");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(m_dir);
  }

  fs::path m_dir;
};

// Three frames of a hundred bunnies from the fixed seed: the game moves them
// by its rule, the runner draws them, the game saves the third frame,
// reports its times and ends itself. Drawn through the application surface
// (the default) or, with it switched off in the controller's Create,
// straight to the window: the same picture either way. A profiler's control
// file, when named, is told once to start as the measured frames begin and
// once to stop after them.
TEST_F(BunnymarkRun, ThreeFramesOfAHundredBunniesDrawTheReferencePicture) {
  const struct {
    const char* name;
    bool applicationSurface;
  } cases[] = {{"through the application surface", true}, {"straight to the window", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_dir / "data");
    fs::create_directories(m_dir / "data");
    bunnymark::BunnymarkSettings settings;
    settings.bunnies = 100;
    settings.skipped = 0;
    settings.measured = 3;
    settings.screenshot = true;
    settings.applicationSurface = c.applicationSurface;
    ASSERT_TRUE(gamedata::WriteFile((m_dir / "game.ios").string(), bunnymark::WriteBunnymark(settings)));

    const runner_test::RunResult run = runner_test::RunProgram(
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + Quoted(m_dir / "data") +
            " BUNNYMARK_PERF_CONTROL=" + Quoted(m_dir / "control") + " " + RUNNER_BUNNYMARK_EXE + " -game " +
            Quoted(m_dir / "game.ios") + " -runTest -headless",
        "", kRunLimitSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::ifstream control(m_dir / "control");
    const std::string commands((std::istreambuf_iterator<char>(control)), std::istreambuf_iterator<char>());
    EXPECT_EQ(commands, "enable\ndisable\n");
    fs::remove(m_dir / "control");

    std::smatch report;
    const std::regex line("bunnies=100 median_frame_ms=([0-9.]+) p90_ms=([0-9.]+)\n");
    ASSERT_TRUE(std::regex_search(run.output, report, line)) << run.output;
    const double median = std::stod(report[1]), p90 = std::stod(report[2]);
    EXPECT_GT(median, 0);
    EXPECT_GE(p90, median);

    const fs::path shot = runner_test::FindFileUnder(m_dir / "data", bunnymark::kShotName);
    ASSERT_FALSE(shot.empty()) << "no screenshot under " << m_dir / "data";
    const fs::path reference = fs::path(RUNNER_TEST_DATA_DIR) / "bunnymark" / "three_frames.png";
    EXPECT_TRUE(runner_test::ScreenshotMatches(shot.string(), reference.string()));
  }
}

TEST_F(BunnymarkRun, TheWriterTakesTheNumberOfBunniesAndOfFramesAndRefusesAnythingElse) {
  const fs::path out = m_dir / "game.ios";
  const struct {
    const char* arguments;
    int exitCode;
  } cases[] = {
      {"1000", 0},
      {"0 1", 0},
      {"", 2},
      {"abc", 2},
      {"-1", 2},
      {"12x", 2},
      {"1000 0", 2},
      {"1000 x", 2},
      {"1000 300 7", 2},
      {"1000001", 2},
      {"1000 300 window", 0},
      {"1000 300 surface", 2},
      {"1000 300 window 1", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(out);
    const runner_test::RunResult run = runner_test::RunProgram(
        std::string(MAKE_BUNNYMARK_EXE) + " " + Quoted(out) + " " + c.arguments, "", 30);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.exitCode != 0) {
      EXPECT_FALSE(fs::exists(out));
      EXPECT_NE(run.output.find("make_bunnymark"), std::string::npos) << run.output;
      continue;
    }
    std::ifstream file(out, std::ios::binary);
    char tag[4] = {};
    file.read(tag, 4);
    EXPECT_EQ(std::string(tag, 4), "FORM");
  }
}

}  // namespace
