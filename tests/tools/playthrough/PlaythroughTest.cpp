// The game played through in the started bundle as a player would: the boot
// (the fixture's), the feedback introduction's pages and its play button,
// three battle turns played with the arrow keys (after enemies, loot and
// compartments) with planning between them (the offer taken, a day card and
// a night card placed, their activation confirmed and refused for want of
// blessing points, the cards taken back), the battle played on to its end, and the
// thanks screen. The checkpoints must equal the stored golden file and four
// frames their stored pictures.
//
// Regenerate both after a deliberate change of the game:
//   PLAYTHROUGH_UPDATE=1 build/release/tests/tools/playthrough/test_playthrough
// writes tests/tools/playthrough/golden/playthrough.txt and
// docs/images/playthrough-{intro,battle,planning,thanks}.png.
//
// Watch it: PLAYTHROUGH_WINDOW=1 (with an X display) runs on SDL's x11
// driver and shows every drawn step of this process's run, halved, in a
// window; the checks are the same. Headless (SDL's offscreen driver) is the
// default.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "QJAL/src/DecodingThreadPool.h"
#include "QJAL/src/Engine.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/playthrough/PlaythroughDriver.h"

namespace {

using namespace game_bundle_test;

// The script is also played in processes forked from the booted game; the
// software renderer's drawing threads would not exist there, so it draws on
// the calling thread everywhere (set before the fixture makes its context).
const int kPlaythroughOneRenderThread = ::setenv("LP_NUM_THREADS", "0", 1);

// Set before the test main chooses the offscreen driver (it keeps a choice
// made already).
const bool kPlaythroughWindow =
    std::getenv("PLAYTHROUGH_WINDOW") != nullptr && ::setenv("SDL_VIDEODRIVER", "x11", 1) == 0;

// Where the run with the other seed stops: the first turn has spawned its
// enemies and loot, which the seed places.
constexpr const char* kOtherSeedUntil = "turn 0 played";

const std::string kSourceRoot = std::string(RUNNER_TEST_DATA_DIR) + "/../..";
const std::string kGolden = kSourceRoot + "/tests/tools/playthrough/golden/playthrough.txt";
const std::string kImages = kSourceRoot + "/docs/images";

// The lines of the console that start with "Error".
std::string ErrorLines(const std::string& console) {
  std::istringstream lines(console);
  std::string line, errors;
  while (std::getline(lines, line))
    if (line.rfind("Error", 0) == 0) errors += line + "\n";
  return errors;
}

// A child process forked from the game as it stands plays the script with
// the seed; its checkpoints (or its failure) come back through a pipe.
struct ChildRun {
  pid_t pid = -1;
  int out = -1;
};

ChildRun StartChild(uint32_t seed, const char* stopAfter = "") {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  // The sound's decoding threads are parked while the process forks: a lock
  // one of them held at that moment would stay held in the child, which has
  // none of them, and its first sound tick would wait on it forever.
  DecodingThreadPool* decoding = Engine::GetDecodingThreadPool();
  if (decoding != nullptr) decoding->SuspendAll();
  const pid_t pid = ::fork();
  if (decoding != nullptr && pid != 0) decoding->ResumeAll();
  if (pid == 0) {
    ::close(fds[0]);
    std::string text;
    {
      playthrough::Options options;
      options.seed = seed;
      options.stopAfter = stopAfter;
      options.afterStep = [] { StartedBundle::Mix(); };
      playthrough::Driver driver(options);
      text = driver.Run() ? driver.Checkpoints() : "failed: " + driver.Failure();
    }
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

std::string Finish(const ChildRun& child) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(child.out);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    text += "\n(the child ended with status " + std::to_string(status) + ")";
  return text;
}

// The booted game played through three times side by side: here with seed
// 1 (checked against the golden file and the stored frames), in a forked
// copy with seed 1 again (the same checkpoints byte for byte) and in one
// with seed 2 through the first turn (another spawn).
TEST_F(StartedBundle, PlaythroughFromTheBootToTheThanksScreenMatchesItsGoldenFile) {
  ASSERT_EQ(kPlaythroughOneRenderThread, 0);
  const ChildRun again = StartChild(1), other = StartChild(2, kOtherSeedUntil);
  ASSERT_GT(again.pid, 0);
  ASSERT_GT(other.pid, 0);
  const bool update = std::getenv("PLAYTHROUGH_UPDATE") != nullptr;
  runner_test::ConsoleCapture console;
  playthrough::Options options;
  options.seed = 1;
  options.afterStep = [] { StartedBundle::Mix(); };
  if (update) options.framesDir = kImages;
  options.window = kPlaythroughWindow;
  playthrough::Driver driver(options);
  const bool played = driver.Run();
  std::printf("playthrough: %d drawn steps\n", driver.DrawnSteps());
  ASSERT_TRUE(played) << driver.Failure() << "\n" << driver.Checkpoints();
  EXPECT_EQ(ErrorLines(console.Text()), "");
  if (update) {
    fs::create_directories(fs::path(kGolden).parent_path());
    std::ofstream(kGolden, std::ios::binary) << driver.Checkpoints();
  }
  EXPECT_EQ(driver.Checkpoints(), ReadText(kGolden));
  ASSERT_EQ(driver.Frames().size(), 4u);
  for (const playthrough::Frame& frame : driver.Frames()) {
    SCOPED_TRACE(frame.name);
    playthrough::Frame stored;
    ASSERT_TRUE(playthrough::ReadFramePng(kImages + "/" + frame.name + ".png", stored));
    const double difference = playthrough::MeanChannelDifference(frame, stored);
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 2.0);
  }
  const std::string sameSeed = Finish(again), otherSeed = Finish(other);
  EXPECT_EQ(sameSeed, driver.Checkpoints());
  EXPECT_EQ(otherSeed.rfind("failed", 0), std::string::npos) << otherSeed;
  const std::string& all = driver.Checkpoints();
  const size_t end = all.find(std::string("\n") + kOtherSeedUntil + ":");
  ASSERT_NE(end, std::string::npos);
  const std::string sameStretch = all.substr(0, all.find('\n', end + 1) + 1);
  EXPECT_NE(otherSeed, sameStretch) << otherSeed;
}

}  // namespace
