#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/common/PngReader.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/ScreenshotMatch.h"
#include "tools/bunnymark/ParticlemarkData.h"
#include "tools/bunnymark/ParticlemarkGame.h"
#include "tools/gamedata/GameDataWriter.h"

// Named, not anonymous: the suite compiles as one unity unit with the
// bunnymark's test, whose file-local helpers share these names.
namespace particlemark_test {

namespace fs = std::filesystem;

constexpr int kRunLimitSeconds = 60;
// The room's colour layer, 0xFF402818 as RGB.
constexpr uint8_t kBackground[3] = {0x18, 0x28, 0x40};

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class ParticlemarkRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("particlemark_" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "data");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(m_dir);
  }

  fs::path m_dir;
};

// Two frames of 2000 white disc particles over the room: the report line
// comes out, and the saved frame shows discs spread over every quarter of
// the window, drawn only over the background (white blended over it, so no
// channel falls below the background's).
TEST_F(ParticlemarkRun, TwoFramesOfTwoThousandParticlesCoverTheRoomWithWhiteDiscs) {
  particlemark::ParticlemarkSettings settings;
  settings.particles = 2000;
  settings.skipped = 0;
  settings.measured = 2;
  settings.screenshot = true;
  ASSERT_TRUE(gamedata::WriteFile((m_dir / "game.ios").string(), particlemark::WriteParticlemark(settings)));

  const runner_test::RunResult run = runner_test::RunProgram(
      "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + Quoted(m_dir / "data") + " " +
          RUNNER_PARTICLEMARK_EXE + " -game " + Quoted(m_dir / "game.ios") + " -runTest -headless",
      "", kRunLimitSeconds);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::regex line("particles=2000 median_frame_ms=([0-9.]+) p90_ms=([0-9.]+)\n");
  EXPECT_TRUE(std::regex_search(run.output, line)) << run.output;

  const fs::path shot = runner_test::FindFileUnder(m_dir / "data", particlemark::kShotName);
  ASSERT_FALSE(shot.empty()) << "no screenshot under " << m_dir / "data";
  runner_test::PngPixels frame;
  ASSERT_TRUE(runner_test::ReadPngFile(shot.string(), frame));
  ASSERT_EQ(frame.width, particlemark::kRoomWidth);
  ASSERT_EQ(frame.height, particlemark::kRoomHeight);
  long covered = 0, white = 0, darker = 0;
  long coveredByQuarter[4] = {};
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
      bool changed = false;
      for (int c = 0; c < 3; ++c) {
        if (p[c] < kBackground[c]) ++darker;
        changed = changed || p[c] != kBackground[c];
      }
      if (!changed) continue;
      ++covered;
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
      ++coveredByQuarter[(y >= frame.height / 2) * 2 + (x >= frame.width / 2)];
    }
  }
  EXPECT_EQ(darker, 0);
  // A disc drawn 16 px across covers about 160 pixels; overlaps and the
  // room's edges take some of 2000 discs' 320,000.
  EXPECT_GT(covered, 200000);
  EXPECT_LT(covered, 330000);
  EXPECT_GT(white, covered / 2);
  for (long quarter : coveredByQuarter) EXPECT_GT(quarter, covered / 6);
}

TEST_F(ParticlemarkRun, TheWriterTakesTheCountAndFramesAndWritesTheShapeItDraws) {
  const fs::path game = m_dir / "game.ios", shape = m_dir / "shape.png";
  const struct {
    const char* arguments;
    int exitCode;
  } cases[] = {
      {"100000", 0}, {"1 1", 0}, {"", 2}, {"0", 2}, {"x", 2}, {"10 0", 2}, {"10 20 30", 2}, {"1000001", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(game);
    fs::remove(shape);
    const runner_test::RunResult run = runner_test::RunProgram(
        std::string(MAKE_PARTICLEMARK_EXE) + " " + Quoted(game) + " " + Quoted(shape) + " " + c.arguments, "",
        30);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_EQ(fs::exists(game), c.exitCode == 0);
    if (c.exitCode != 0) {
      EXPECT_NE(run.output.find("make_particlemark"), std::string::npos) << run.output;
      continue;
    }
    // The disc: opaque white at the centre, clear in the corners.
    runner_test::PngPixels pixels;
    ASSERT_TRUE(runner_test::ReadPngFile(shape.string(), pixels));
    ASSERT_EQ(pixels.width, particlemark::kShapeSize);
    ASSERT_EQ(pixels.height, particlemark::kShapeSize);
    const size_t centre = (size_t(32) * 64 + 32) * 4;
    EXPECT_EQ(pixels.rgba[centre + 0], 255);
    EXPECT_EQ(pixels.rgba[centre + 3], 255);
    EXPECT_EQ(pixels.rgba[3], 0);
  }
}

}  // namespace particlemark_test
