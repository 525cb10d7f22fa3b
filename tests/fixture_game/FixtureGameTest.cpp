#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/PngReader.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/ScreenshotMatch.h"
#include "tests/fixture_game/FixtureGame.h"
#include "tests/fixture_game/FixtureGameData.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {

namespace fs = std::filesystem;
using runner_test::RunResult;

constexpr int kRunLimitSeconds = 60;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The traced lines of the debug output, in order, without the prefix.
std::string TracedEvents(const std::string& text) {
  std::istringstream lines(text);
  std::string line, traced;
  const std::string prefix = fixture_game::kTracePrefix;
  while (std::getline(lines, line))
    if (line.rfind(prefix, 0) == 0) traced += line.substr(prefix.size()) + "\n";
  return traced;
}

class FixtureGameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("fixture_game_" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "data");
    ASSERT_TRUE(gamedata::WriteFile((m_dir / "game.ios").string(),
                                    fixture_game::WriteFixtureGame(fixture_game::FixtureFrames())));
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(m_dir);
  }

  // Runs the game to its end; `wrapper` goes in front of the program, the
  // debug output goes to `trace` in the test's folder.
  RunResult Play(const std::string& wrapper, bool headless, const std::string& trace = "trace.txt") {
    const std::string command = wrapper + " env XDG_DATA_HOME=" + Quoted(m_dir / "data") +
                                " SDL_AUDIODRIVER=dummy " + RUNNER_FIXTURE_EXE + " -game " +
                                Quoted(m_dir / "game.ios") + " -runTest" + (headless ? " -headless" : "") +
                                " -debugoutput " + Quoted(m_dir / trace);
    return runner_test::RunProgram(command, "", kRunLimitSeconds);
  }

  // The run ended the game itself, its events match the reference trace and
  // its screenshot the reference image.
  void CheckRun(const RunResult& run) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("###game_end###0"), std::string::npos) << run.output;

    const fs::path golden = fs::path(RUNNER_TEST_DATA_DIR) / "e2e" / "trace.txt";
    const std::string events = TracedEvents(ReadText(m_dir / "trace.txt"));
    std::ofstream(m_dir / "events.txt") << events;
    ASSERT_TRUE(fs::exists(golden)) << "missing reference " << golden << "; this run's is "
                                    << m_dir / "events.txt";
    EXPECT_EQ(events, ReadText(golden)) << "this run's events: " << m_dir / "events.txt";

    const fs::path reference = fs::path(RUNNER_TEST_DATA_DIR) / "e2e" / "shot.png";
    const fs::path shot = runner_test::FindFileUnder(m_dir / "data", fixture_game::kShotName);
    ASSERT_FALSE(shot.empty()) << "no screenshot under " << m_dir / "data";
    EXPECT_TRUE(runner_test::ScreenshotMatches(shot.string(), reference.string()));
  }

  fs::path m_dir;
};

TEST_F(FixtureGameRun, HeadlessOnTheOffscreenDriverPlaysToTheEnd) {
  CheckRun(Play("env SDL_VIDEODRIVER=offscreen", true));
}

TEST_F(FixtureGameRun, UnderXvfbInAWindowPlaysToTheEnd) {
  if (system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // The tests' own environment asks SDL for the offscreen driver. The X
  // client libraries keep a buffer of the session bus to the end: not the
  // runner's to free (the sanitizer build would count it).
  const fs::path suppressions = m_dir / "lsan.supp";
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  const RunResult run =
      Play("xvfb-run -a env -u SDL_VIDEODRIVER LSAN_OPTIONS=suppressions=" + Quoted(suppressions), false);
  EXPECT_NE(run.output.find("window on the x11 video driver"), std::string::npos) << run.output;
  CheckRun(run);
}

// A game restarted by game_change in full screen comes back in full screen:
// start-up reads the window state from the environment game_change leaves,
// sets the window module's flags that the window built-ins answer, and
// removes the variables before any game code runs.
TEST_F(FixtureGameRun, AGameRestartedInFullScreenComesBackInFullScreen) {
  const std::string kWarning = "WARNING: Attempting to restore non-borderless fullscreen after game_change()";
  struct Case {
    const char* environment;
    const char* report;
    bool warned;
  };
  const Case cases[] = {
      {"KAZMER_INITIAL_WINDOW_FS_BORDERLESS=1 KAZMER_INITIAL_WINDOW_FS=1",
       "window: fullscreen 1 borderless 1 variables '' ''", false},
      {"KAZMER_INITIAL_WINDOW_FS=1", "window: fullscreen 1 borderless 0 variables '' ''", true},
      {"KAZMER_INITIAL_WINDOW_FS_BORDERLESS=1 KAZMER_INITIAL_WINDOW_FS=0",
       "window: fullscreen 0 borderless 1 variables '' ''", false}};
  // Side by side: each run is mostly the program's start.
  std::vector<std::future<RunResult>> runs;
  for (size_t i = 0; i < std::size(cases); ++i)
    runs.push_back(std::async(std::launch::async, [&, i] {
      return Play(std::string("env SDL_VIDEODRIVER=offscreen ") + cases[i].environment, true,
                  "window" + std::to_string(i) + ".txt");
    }));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.environment);
    const RunResult run = runs[i].get();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string output = run.output + ReadText(m_dir / ("window" + std::to_string(i) + ".txt"));
    EXPECT_NE(output.find(c.report), std::string::npos) << output;
    EXPECT_EQ(output.find(kWarning) != std::string::npos, c.warned) << output;
  }
}

// Frames of the traced events in the order they ran, each with its lines.
std::vector<std::pair<int, std::string>> FrameBlocks(const std::string& events) {
  std::vector<std::pair<int, std::string>> blocks;
  std::istringstream lines(events);
  std::string line;
  while (std::getline(lines, line)) {
    const int frame = std::stoi(line);
    if (blocks.empty() || blocks.back().first != frame) blocks.push_back({frame, ""});
    blocks.back().second += line + "\n";
  }
  return blocks;
}

// Saved at the end of frame 2 and loaded at the end of frame 6: frames 3 and
// 4 run again from the save, with the same events and the same picture, and
// no instance is created again.
TEST_F(FixtureGameRun, ARoundTripThroughASaveReplaysTheFramesAfterItWithTheSamePicture) {
  fixture_game::FixtureFrames frames;
  frames.shot = 4;
  frames.gotoSecond = 0;
  frames.end = 5;
  frames.save = 2;
  frames.load = 6;
  ASSERT_TRUE(gamedata::WriteFile((m_dir / "game.ios").string(), fixture_game::WriteFixtureGame(frames)));
  const RunResult run = Play("env SDL_VIDEODRIVER=offscreen", true);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("###game_end###0"), std::string::npos) << run.output;

  const std::string events = TracedEvents(ReadText(m_dir / "trace.txt"));
  const auto blocks = FrameBlocks(events);
  std::vector<int> order;
  for (const auto& block : blocks) order.push_back(block.first);
  ASSERT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 3, 4, 5})) << events;
  EXPECT_EQ(blocks[7].second, blocks[3].second);
  EXPECT_EQ(blocks[8].second, blocks[4].second);
  size_t creations = 0;
  for (size_t at = events.find(" create "); at != std::string::npos; at = events.find(" create ", at + 1))
    ++creations;
  EXPECT_EQ(creations, 3u) << events;

  const fs::path saved = runner_test::FindFileUnder(m_dir / "data", fixture_game::kShotName);
  const fs::path loaded = runner_test::FindFileUnder(m_dir / "data", fixture_game::kLoadedShotName);
  ASSERT_FALSE(saved.empty()) << "no screenshot under " << m_dir / "data";
  ASSERT_FALSE(loaded.empty()) << "no screenshot after the load under " << m_dir / "data";
  // The same state drawn by the same renderer: every pixel equal.
  runner_test::PngPixels before, after;
  ASSERT_TRUE(runner_test::ReadPngFile(saved.string(), before));
  ASSERT_TRUE(runner_test::ReadPngFile(loaded.string(), after));
  EXPECT_EQ(runner_test::CountDifferentPixels(after, before, 0), 0);
}

// The game `scripts/run default` plays: make_game's default data file, started by the
// runner program without game code, enters its one room and reaches the main
// loop (the run is then ended from outside, as closing the window would).
TEST(DefaultGame, TheRunnerStartsMakeGamesDefaultGameInItsRoom) {
  const fs::path dir = fs::temp_directory_path() / ("default_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path game = dir / "game.ios", trace = dir / "trace.txt";
  ASSERT_EQ(system((std::string(MAKE_GAME_EXE) + " " + Quoted(game) + " >/dev/null").c_str()), 0);
  const RunResult run = runner_test::RunProgram(
      "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + Quoted(dir / "data") + " " +
      RUNNER_EXE + " -game " + Quoted(game) + " -runTest -headless -debugoutput " + Quoted(trace));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string text = ReadText(trace);
  EXPECT_NE(text.find("About to startroom"), std::string::npos) << text;
  EXPECT_NE(text.find("Entering main loop."), std::string::npos) << text;
  EXPECT_EQ(text.find("Game ended before loading first room"), std::string::npos) << text;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace

// RUNNER_SCREENSHOT (what scripts/screenshot uses): without -runTest the run
// ends by itself after the first frame, saved into the save area, showing the
// room's green background with the card's red centre in its middle.
TEST(DefaultGame, TheRunnerSavesTheFirstFrameRunnerScreenshotNamesAndEnds) {
  const fs::path dir = fs::temp_directory_path() / ("default_game_shot_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path game = dir / "game.ios";
  ASSERT_EQ(system((std::string(MAKE_GAME_EXE) + " " + Quoted(game) + " >/dev/null").c_str()), 0);
  const RunResult run = runner_test::RunProgram(
      "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy RUNNER_SCREENSHOT=first.png XDG_DATA_HOME=" +
          Quoted(dir / "data") + " " + RUNNER_EXE + " -game " + Quoted(game) + " -headless",
      "", kRunLimitSeconds);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const fs::path shot = runner_test::FindFileUnder(dir / "data", "first.png");
  ASSERT_FALSE(shot.empty()) << "no screenshot under " << dir / "data";
  runner_test::PngPixels image;
  ASSERT_TRUE(runner_test::ReadPngFile(shot.string(), image));
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);
  const auto pixel = [&image](int x, int y) {
    return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
  };
  const uint8_t* corner = pixel(5, 5);
  EXPECT_GT(corner[1], corner[0]);
  EXPECT_GT(corner[1], corner[2]);
  const uint8_t* centre = pixel(640, 360);
  EXPECT_GT(centre[0], centre[1]);
  EXPECT_GT(centre[0], centre[2]);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The overlay through the whole program: the options file's debug switch
// (what "-debug" sets when no game is named on the command line) opens it,
// and the first frame of make_game's default game carries its menu bar along
// the top in the dark style's menu-bar colour (0.14 grey) over what the same
// frame shows without it; below the bar, away from where the first window
// opens, the frames agree.
TEST(DefaultGame, WithTheDebugSwitchTheFirstFrameCarriesTheOverlaysMenuBar) {
  const fs::path dir = fs::temp_directory_path() / ("default_game_debug_" + std::to_string(getpid()));
  fs::remove_all(dir);
  runner_test::PngPixels images[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path gameDir = dir / (run == 0 ? "plain" : "debug");
    fs::create_directories(gameDir / "data");
    const fs::path game = gameDir / "game.ios";
    ASSERT_EQ(system((std::string(MAKE_GAME_EXE) + " " + Quoted(game) + " >/dev/null").c_str()), 0);
    if (run == 1) std::ofstream(gameDir / "options.ini") << "[Mac]\nDebug=1\n";
    const RunResult result = runner_test::RunProgram(
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy RUNNER_SCREENSHOT=first.png XDG_DATA_HOME=" +
            Quoted(gameDir / "data") + " " + RUNNER_EXE + " -game " + Quoted(game) + " -headless",
        "", kRunLimitSeconds);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const fs::path shot = runner_test::FindFileUnder(gameDir / "data", "first.png");
    ASSERT_FALSE(shot.empty()) << "no screenshot under " << gameDir / "data";
    ASSERT_TRUE(runner_test::ReadPngFile(shot.string(), images[run]));
  }
  const runner_test::PngPixels &plain = images[0], &debug = images[1];
  ASSERT_EQ(debug.width, plain.width);
  ASSERT_EQ(debug.height, plain.height);
  const auto pixel = [](const runner_test::PngPixels& image, int x, int y) {
    return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
  };
  // Between the menus and the version text (the bar spans the display the
  // overlay's first frame began with, at least 1024 pixels).
  for (int x = 260; x < 600; x += 40) {
    const uint8_t* bar = pixel(debug, x, 9);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(bar[c]), 36, 2) << x;
    EXPECT_NE(std::memcmp(bar, pixel(plain, x, 9), 3), 0) << x;
  }
  int differing = 0;
  for (int y = 24; y < debug.height; ++y)
    for (int x = 0; x < debug.width; ++x) {
      if (x < 460 && y < 100) continue;  // where a first window would open
      if (std::memcmp(pixel(debug, x, y), pixel(plain, x, y), 3) != 0) ++differing;
    }
  EXPECT_EQ(differing, 0);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
