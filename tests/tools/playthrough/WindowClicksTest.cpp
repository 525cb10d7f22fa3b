// The game as a person meets it: the runner program on the built bundle in
// a 1280 x 720 X display (Xvfb), its window found by its title and clicked
// through the X server (xdotool), each click a press and release that
// reach the game between two of its steps. The introduction (room 9) shows
// "obj_ridizado_controller" lines on the console; the battle (room 3) lists
// the collectibles of its breakable props as it starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/RunnerProcess.h"
#include "tests/tools/gamebuild/SharedBundle.h"
#include "tools/gamebuild/GameBuilder.h"

namespace {

namespace fs = std::filesystem;

bool Have(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The introduction's "next" button on its first two pages and the play
// button on its third sit at the same place of the 1280 x 720 window.
constexpr int kButtonX = 1045, kButtonY = 620;
// Steps to wait after a click for the page's fade to settle (under the
// sanitizers and the software renderer a step takes about 1/15 s). After the
// play button nothing settles: the script waits for the battle's line.
constexpr int kSettleSteps = 90;
// How often the script looks at the step count and the trace while it
// waits. Each look starts processes (a sleep, a stat or a grep), which cost
// the game CPU it steps with; a step takes about 1/15 s, so a look every
// quarter second ends a wait a few steps late at most.
constexpr const char* kPollSeconds = "0.25";
constexpr int kPollsIn120s = 480;

TEST(GameInAnXWindow, ClicksThroughTheXServerTurnTheIntroductionsPagesAndStartTheBattle) {
  if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const fs::path base = fs::temp_directory_path() / ("window_clicks_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "data");
  // The bundle the setup entry built for the game-bundle entries, copied
  // (a build is about 10 CPU s under the sanitizers); built here when unset.
  gamebuild::BuildSummary summary;
  std::string why;
  ASSERT_TRUE(game_bundle_test::CopyOrBuildBundle(base / "game", summary, why)) << why;

  const fs::path trace = base / "trace.txt", steps = base / "steps.rec", script = base / "run.sh";
  // The X client libraries keep a buffer of the session bus to the end: not
  // the runner's to free.
  std::ofstream(base / "lsan.supp") << "leak:libdbus-1.so\n";
  std::ofstream(script)
      << "export LSAN_OPTIONS=suppressions='" << (base / "lsan.supp").string() << "' SDL_AUDIODRIVER=dummy\n"
      << "export XDG_DATA_HOME='" << (base / "data").string() << "'\n"
      << "TRACE='" << trace.string() << "'\nREC='" << steps.string() << "'\n"
      << "steps() { echo $(( $(stat -c %s \"$REC\" 2>/dev/null || echo 0) / 5146 )); }\n"
      << "wait_steps() { t=$(( $(steps) + $1 )); n=0; while [ $(steps) -lt $t ] && [ $n -lt " << kPollsIn120s
      << " ]; do sleep " << kPollSeconds << "; n=$((n+1)); done; }\n"
      << "wait_line() { n=0; until grep -q \"$1\" \"$TRACE\" 2>/dev/null || [ $n -ge " << kPollsIn120s * 3 / 2
      << " ]; do sleep " << kPollSeconds << "; n=$((n+1)); done; }\n"
      << RUNNER_GAME_EXE << " -game '" << (base / "game" / "game.ios").string()
      << "' -debugoutput \"$TRACE\" -record \"$REC\" &\npid=$!\n"
      << "wait_line 'obj_ridizado_controller'\n"
      << "window=$(xdotool search --class runner_game | head -1)\n"
      << "echo \"title [$(xdotool getwindowname $window)]\"\n"
      << "wait_steps " << kSettleSteps << "\n"
      << "for page in 1 2 3; do\n"
      << "  grep -q 'Array de coletaveis' \"$TRACE\" && echo \"battle before click $page\"\n"
      << "  xdotool mousemove --window $window " << kButtonX << " " << kButtonY << " click 1\n"
      << "  [ $page -lt 3 ] && wait_steps " << kSettleSteps << "\n"
      << "done\n"
      << "wait_line 'Array de coletaveis'\n"
      << "grep -q 'Array de coletaveis' \"$TRACE\" && echo 'battle started'\n"
      << "kill -TERM $pid\nwait $pid\n";
  const runner_test::RunResult run = runner_test::RunProgram(
      "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x720x24' sh '" + script.string() + "'", "", 600);
  const std::string text = ReadText(trace);
  EXPECT_NE(run.output.find("title [Cartas]"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("battle before click"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("battle started"), std::string::npos) << run.output << text;
  EXPECT_EQ(text.find("\nError"), std::string::npos) << text;
  fs::remove_all(base);
}

}  // namespace
