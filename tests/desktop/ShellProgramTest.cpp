// The runner program end to end: the state trace of "-debugoutput", the exit
// codes, and a real window under Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Graphics/ImageWriters.h"
#include "Files/Runner/Startup.h"
#include "tests/common/RunnerProcess.h"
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

  std::string WriteGame(const char* name = "game.ios") {
    gamedata::GameDataWriter w;
    gamedata::HeaderSpec h;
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
  EXPECT_NE(text.find("OpenGL view: 800x480 window on the offscreen video driver"), std::string::npos);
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

  std::ofstream(File("game.zip")) << "PK";
  RunResult zip = RunProgram(std::string(RUNNER_EXE) + " -game '" + File("game.zip") + "' -headless", "");
  EXPECT_EQ(zip.exitCode, kStartupExitFailed) << zip.output;
  EXPECT_NE(zip.output.find("Zip game packages cannot be run yet: " + File("game.zip")), std::string::npos);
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
  // The runner alone gets SIGTERM once its main loop runs, while the X
  // server stays up; its exit code is written after it.
  const std::string trace = File("trace.txt");
  // The X client libraries keep a buffer of the session bus to the end: not
  // the runner's to free (the sanitizer build would count it).
  const std::string suppressions = File("lsan.supp");
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  const std::string script = File("run.sh");
  std::ofstream(script) << "LSAN_OPTIONS=suppressions='" << suppressions << "' " << RUNNER_EXE << " -game '"
                        << game << "' -runTest -debugoutput '" << trace
                        << "' &\npid=$!\nn=0\nuntil grep -q 'Entering main loop' '" << trace
                        << "' 2>/dev/null || [ $n -ge 600 ]; do sleep 0.1; n=$((n+1)); done\n"
                        << "kill -TERM $pid\nwait $pid\necho \"runner exit $?\"\n";
  RunResult run = RunProgram("env -u SDL_VIDEODRIVER xvfb-run -a sh '" + script + "'", "");
  EXPECT_NE(run.output.find("runner exit 0"), std::string::npos) << run.output;
  const std::vector<int> states = States(Read(trace));
  EXPECT_EQ(states, (std::vector<int>{5, 6, 7, 8, 9, 11, 12, 13})) << run.output;
  const std::string text = Read(trace);
  EXPECT_NE(text.find("OpenGL view: 800x480 window on the x11 video driver"), std::string::npos) << text;
  EXPECT_NE(text.find("Splash " + File("splash.png") + " (2x1)"), std::string::npos) << text;
}

}  // namespace
