// The game played through in the started bundle as a player would: the boot
// (the fixture's), the feedback introduction's pages and its play button,
// three battle turns with planning between them (the offer taken, a card
// placed in a slot and taken back), the battle played on to its end, and the
// thanks screen. The checkpoints must equal the stored golden file and four
// frames their stored pictures.
//
// Regenerate both after a deliberate change of the game:
//   PLAYTHROUGH_UPDATE=1 build/release/tests/tools/playthrough/test_playthrough
// writes tests/tools/playthrough/golden/playthrough.txt and
// docs/images/playthrough-{intro,battle,planning,thanks}.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/playthrough/PlaythroughDriver.h"

namespace {

using namespace game_bundle_test;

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

TEST_F(StartedBundle, PlaythroughFromTheBootToTheThanksScreenMatchesItsGoldenFile) {
  const bool update = std::getenv("PLAYTHROUGH_UPDATE") != nullptr;
  runner_test::ConsoleCapture console;
  playthrough::Options options;
  options.seed = 1;
  options.afterStep = [] { StartedBundle::Mix(); };
  if (update) options.framesDir = kImages;
  playthrough::Driver driver(options);
  ASSERT_TRUE(driver.Run()) << driver.Failure() << "\n" << driver.Checkpoints();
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
}

}  // namespace
