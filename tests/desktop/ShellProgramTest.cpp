// The runner program end to end: the state trace of "-debugoutput", the exit
// codes, and a real window under Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Graphics/ImageWriters.h"
#include "Files/Runner/Startup.h"
#include "desktop/PackageDownload.h"
#include "desktop/ShellStates.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/SanitizerBuild.h"
#include "tests/common/ZipWriter.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

namespace fs = std::filesystem;
using runner_test::RunProgram;
using runner_test::RunResult;

class ShellProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir =
        fs::temp_directory_path() / ("shell_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string File(const char* name) const { return (m_dir / name).string(); }
  // The runner with its save area in the test's folder ("data/<name>/").
  std::string Runner() const { return "env XDG_DATA_HOME='" + File("data") + "' " + std::string(RUNNER_EXE); }

  std::string WriteGame(const char* name = "game.ios", double gameSpeed = 60) {
    gamedata::GameDataWriter w;
    gamedata::HeaderSpec h;
    h.gameSpeed = gameSpeed;
    h.width = 1280;
    h.height = 720;
    h.roomOrder = {0};
    gamedata::WriteHeader(w, h);
    w.AddChunk("GLOB").U32(0);
    w.PlaceStringTable();
    const std::string path = File(name);
    EXPECT_TRUE(gamedata::WriteFile(path, w.Finish()));
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  fs::path m_dir;
};

// The "Shell state N" lines of a text, in order.
std::vector<int> States(const std::string& text) {
  std::vector<int> states;
  const std::string mark = "Shell state ";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    states.push_back(std::stoi(text.substr(at + mark.size())));
  return states;
}

TEST_F(ShellProgram, HeadlessTestRunPassesEachStateOnceThenRunsUntilTerminated) {
  const std::string game = WriteGame(), trace = File("trace.txt");
  RunResult run = RunProgram(std::string(RUNNER_EXE) + " -game '" + game +
                             "' -runTest -headless -debugoutput '" + trace + "'");
  EXPECT_EQ(run.exitCode, kStartupExitOk) << run.output;
  const std::string text = Read(trace);
  EXPECT_EQ(States(text), (std::vector<int>{5, 6, 7, 8, 9, 11, 12, 13})) << text;
  // Made at the game's size: the offscreen surface cannot grow afterwards.
  EXPECT_NE(text.find("OpenGL view: 1280x720 window on the offscreen video driver"), std::string::npos);
  EXPECT_NE(text.find("Entering main loop."), std::string::npos);
}

TEST_F(ShellProgram, RefusedOrMissingGamesEndTheProcessWithTheFailureCode) {
  const std::string game = WriteGame();
  fs::resize_file(game, fs::file_size(game) / 2);
  RunResult cut = RunProgram(std::string(RUNNER_EXE) + " -game '" + game + "' -headless", "");
  EXPECT_EQ(cut.exitCode, kStartupExitFailed) << cut.output;
  EXPECT_EQ(States(cut.output), (std::vector<int>{5, 12, 13})) << cut.output;

  // A named file that is not there: the message, then the end state.
  const std::string missing = File("missing.ios");
  RunResult gone = RunProgram(std::string(RUNNER_EXE) + " -game '" + missing + "' -headless", "");
  EXPECT_EQ(gone.exitCode, kStartupExitFailed) << gone.output;
  EXPECT_NE(gone.output.find("Unable to find game!!: " + missing), std::string::npos) << gone.output;
  EXPECT_EQ(States(gone.output), (std::vector<int>{5, 12, 13})) << gone.output;

  // A zip game that cannot be expanded: nothing was started, so nothing ends.
  std::ofstream(File("game.zip")) << "PK";
  RunResult zip = RunProgram(Runner() + " -game '" + File("game.zip") + "' -headless", "");
  EXPECT_EQ(zip.exitCode, kStartupExitFailed) << zip.output;
  EXPECT_EQ(zip.output.find("will retry"), std::string::npos) << zip.output;
  EXPECT_NE(zip.output.find("The zip game package holds no runnable game (it cannot be opened or holds no "
                            "entries): " +
                            File("game.zip")),
            std::string::npos)
      << zip.output;
  EXPECT_EQ(States(zip.output), (std::vector<int>{3, 13})) << zip.output;
}

// A paced game idles between frames; one at speed 0 runs unpaced. The CPU
// time is the whole runner process's, every thread of it, over three seconds
// of running, with the software renderer's own threads (the suites run it on
// the calling thread, LP_NUM_THREADS=0; this run gets its threads back, as a
// player's runner has them). Headless, nobody sees the window: a quarter of
// a core at most. Sanitizer builds make each frame's work several times
// dearer, and more the busier the machine: they get most of a core.
TEST_F(ShellProgram, TheDefaultGameRunsAtItsHeaderSpeedAndIdlesBetweenFrames) {
  const std::string game = File("default.ios");
  ASSERT_EQ(system((std::string(MAKE_GAME_EXE) + " '" + game + "' >/dev/null").c_str()), 0);
  constexpr double kRunSeconds = 3;
  RunResult paced = RunProgram("env -u LP_NUM_THREADS " + Runner() + " -game '" + game + "' -headless",
                               "Entering main loop.", 120, kRunSeconds);
  EXPECT_EQ(paced.exitCode, kStartupExitOk) << paced.output;
  EXPECT_NE(paced.output.find("Game speed: 60 frames per second\n"), std::string::npos) << paced.output;
  EXPECT_GT(paced.cpuSecondsAfterMarker, 0);
#if defined(RUNNER_UNDER_ASAN) || defined(RUNNER_UNDER_TSAN)
  constexpr double kShareOfACore = 0.8;
#else
  constexpr double kShareOfACore = 0.25;
#endif
  EXPECT_LE(paced.cpuSecondsAfterMarker, kRunSeconds * kShareOfACore)
      << "CPU seconds of the whole process in " << kRunSeconds << " s of running";

  RunResult unpaced = RunProgram(Runner() + " -game '" + WriteGame("unpaced.ios", 0) + "' -headless");
  EXPECT_EQ(unpaced.exitCode, kStartupExitOk) << unpaced.output;
  EXPECT_NE(unpaced.output.find("Game speed: unpaced\n"), std::string::npos) << unpaced.output;
}

// Where a chunk's header starts in a game file (0 when it has none).
uint32_t ChunkAt(const std::string& file, const char* tag) {
  for (size_t at = 8; at + 8 <= file.size();) {
    if (file.compare(at, 4, tag) == 0) return uint32_t(at);
    uint32_t size;
    std::memcpy(&size, file.data() + at + 4, 4);
    at += 8 + size_t(size);
  }
  return 0;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// A refused file says once, before the usual line, which chunk failed where
// and which check it failed.
TEST_F(ShellProgram, ARefusedDefaultGameSaysWhichChunkFailedAndWhy) {
  const std::string made = File("made.ios");
  ASSERT_EQ(system((std::string(MAKE_GAME_EXE) + " '" + made + "' >/dev/null").c_str()), 0);
  const std::string game = Read(made);
  const uint32_t sprites = ChunkAt(game, "SPRT"), strings = ChunkAt(game, "STRG"),
                 rooms = ChunkAt(game, "ROOM");
  ASSERT_NE(sprites, 0u);
  ASSERT_NE(strings, 0u);
  ASSERT_NE(rooms, 0u);
  auto patched = [&game](uint32_t at, uint32_t word) {
    std::string file = game;
    std::memcpy(file.data() + at, &word, 4);
    return file;
  };
  struct Case {
    const char* what;
    std::string file;
    std::string reason;
  };
  const uint32_t nearEnd = uint32_t(game.size() - 2);
  const Case cases[] = {
      {"a sprite record outside the file", patched(sprites + 12, 0xffff0000),
       "Chunk SPRT at " + Hex(sprites) + ": record 0 offset 0xffff0000 lies outside the file\n"},
      {"a room record running past the end", patched(rooms + 12, nearEnd),
       "Chunk ROOM at " + Hex(rooms) + ": record 0 offset " + Hex(nearEnd) + ":"},
      {"a string count past its chunk (first pass)", patched(strings + 8, 0x10000000),
       "Chunk STRG at " + Hex(strings) + ": its string count 268435456 runs past the chunk\n"},
      {"a sprite count past its chunk", patched(sprites + 8, 0x10000000),
       "Chunk SPRT at " + Hex(sprites) + ": its SPRT list runs past the chunk\n"},
      {"a room chunk longer than the file", patched(rooms + 4, uint32_t(game.size())),
       "Chunk ROOM at offset " + std::to_string(rooms) + ": length " + std::to_string(game.size()) +
           " runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = File("refused.ios");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
    RunResult run = RunProgram(Runner() + " -game '" + path + "' -headless", "");
    EXPECT_EQ(run.exitCode, kStartupExitFailed) << run.output;
    const size_t reason = run.output.find(c.reason), failed = run.output.find("Failed to load the game\n");
    ASSERT_NE(reason, std::string::npos) << run.output;
    EXPECT_LT(reason, failed) << run.output;
    EXPECT_EQ(run.output.find(c.reason, reason + 1), std::string::npos) << run.output;
  }
}

TEST_F(ShellProgram, AZipGameIsExpandedIntoTheSaveAreaAndRun) {
  ASSERT_TRUE(zip_test::WriteZip(File("packed.zip"), {{"assets/game.ios", Read(WriteGame())}}));
  const std::string trace = File("trace.txt");
  RunResult run = RunProgram(Runner() + " -game '" + File("packed.zip") +
                             "' -runTest -headless -debugoutput '" + trace + "'");
  EXPECT_EQ(run.exitCode, kStartupExitOk) << run.output;
  const std::string text = Read(trace);
  EXPECT_EQ(States(text), (std::vector<int>{3, 5, 6, 7, 8, 9, 11, 12, 13})) << text;
  EXPECT_TRUE(fs::is_regular_file(File("data/packed/game/assets/game.ios")));
  EXPECT_NE(text.find("Entering main loop."), std::string::npos) << text;
}

TEST_F(ShellProgram, TheDevelopmentDownloadRunsOnlyAPackageWithTheGivenDigest) {
  ASSERT_TRUE(zip_test::WriteZip(File("served.zip"), {{"assets/game.ios", Read(WriteGame())}}));
  const std::string package = Read(File("served.zip"));
  loopback::HttpServer server;
  server.Route("/GameAssetsMac.zip", {200, {}, package});
  const std::string digest = PackageDownload_FileSha256(File("served.zip"));
  // A game named but missing is fetched when the download is asked for.
  const std::string base = Runner() + " -game '" + File("missing.ios") + "' -headless -runTest -devPort " +
                           std::to_string(server.Port()) + " -devDownload ";

  RunResult run = RunProgram(base + digest);
  EXPECT_EQ(run.exitCode, kStartupExitOk) << run.output;
  EXPECT_EQ(States(run.output), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13})) << run.output;
  for (const char* panel : {"127.0.0.1 port ", "Connecting...", "Downloaded: Expanding..."}) {
    SCOPED_TRACE(panel);
    EXPECT_NE(run.output.find(panel), std::string::npos) << run.output;
  }
  EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/GameAssetsMac.zip"}));

  // Another digest: the package is never expanded; the runner waits to try
  // again until it is ended.
  const std::string other(64, '0');
  fs::remove_all(File("data"));
  RunResult refused = RunProgram(base + other, "Download Error");
  EXPECT_EQ(refused.exitCode, kStartupExitOk) << refused.output;
  EXPECT_NE(refused.output.find("Download Error : the package's SHA-256 is " + digest), std::string::npos)
      << refused.output;
  const std::vector<int> states = States(refused.output);
  EXPECT_EQ(std::count(states.begin(), states.end(), kShellExpanding), 0) << refused.output;
  EXPECT_EQ(states.back(), kShellEnded) << refused.output;
  EXPECT_FALSE(fs::exists(File("data/runner/game/GameAssetsMac.zip")));
}

TEST_F(ShellProgram, UnderXvfbAWindowOpensAndTheSplashStatesDraw) {
  if (system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string game = WriteGame();
  // A splash beside the game: a 2 x 1 PNG.
  const uint32_t pixels[2] = {0xFF0000FFu, 0xFFFF0000u};
  std::vector<uint8_t> png;
  ASSERT_TRUE(PNG_Encode32(png, pixels, 2, 1));
  std::ofstream(File("splash.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // The same game and splash packed: the splash comes from the package.
  ASSERT_TRUE(zip_test::WriteZip(File("packed.zip"), {{"assets/game.ios", Read(game)},
                                                      {"assets/splash.png", Read(File("splash.png"))}}));
  struct Case {
    std::string game;
    std::vector<int> states;
    std::string splash;
  };
  const Case cases[] = {
      {game, {5, 6, 7, 8, 9, 11, 12, 13}, File("splash.png")},
      {File("packed.zip"), {3, 5, 6, 7, 8, 9, 11, 12, 13}, File("data/packed/game/assets/splash.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    // The runner alone gets SIGTERM once its main loop runs, while the X
    // server stays up; its exit code is written after it.
    const std::string trace = File("trace.txt");
    fs::remove(trace);
    // The X client libraries keep a buffer of the session bus to the end: not
    // the runner's to free (the sanitizer build would count it).
    const std::string suppressions = File("lsan.supp");
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    const std::string script = File("run.sh");
    std::ofstream(script) << "LSAN_OPTIONS=suppressions='" << suppressions << "' " << Runner() << " -game '"
                          << c.game << "' -runTest -debugoutput '" << trace
                          << "' &\npid=$!\nn=0\nuntil grep -q 'Entering main loop' '" << trace
                          << "' 2>/dev/null || [ $n -ge 600 ]; do sleep 0.1; n=$((n+1)); done\n"
                          << "kill -TERM $pid\nwait $pid\necho \"runner exit $?\"\n";
    RunResult run = RunProgram("env -u SDL_VIDEODRIVER xvfb-run -a sh '" + script + "'", "");
    EXPECT_NE(run.output.find("runner exit 0"), std::string::npos) << run.output;
    const std::string text = Read(trace);
    EXPECT_EQ(States(text), c.states) << run.output;
    EXPECT_NE(text.find("OpenGL view: 800x480 window on the x11 video driver"), std::string::npos) << text;
    EXPECT_NE(text.find("Splash " + c.splash + " (2x1)"), std::string::npos) << text;
  }
}

}  // namespace
