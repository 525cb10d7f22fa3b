// The rollback test game played whole by runner_rollback, headless, as a
// separate process: a two-player sync test of 1000 frames whose managed
// movers follow their input records and the game's random numbers, share a
// struct, fire bullets that die and come back with each rollback, and change
// room through a synchronisation; then the same game reading the draw phase's
// random numbers in its update, which the sync test must catch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/common/RunnerProcess.h"
#include "tests/rollback_game/RollbackGameData.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunLimitSeconds = 480;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class RollbackGameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("rollback_game_" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "data");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(m_dir);
  }
  runner_test::RunResult Play(const rollback_game::RollbackSettings& settings) {
    EXPECT_TRUE(
        gamedata::WriteFile((m_dir / "game.ios").string(), rollback_game::WriteRollbackGame(settings)));
    const std::string command =
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + Quoted(m_dir / "data") + " " +
        RUNNER_ROLLBACK_EXE + " -game " + Quoted(m_dir / "game.ios") + " -headless";
    return runner_test::RunProgram(command, "", kRunLimitSeconds);
  }
  static bool Has(const runner_test::RunResult& run, const std::string& piece) {
    return run.output.find(piece) != std::string::npos;
  }

  fs::path m_dir;
};

TEST_F(RollbackGameRun, ASyncTestOfAThousandFramesFindsNoMismatch) {
  rollback_game::RollbackSettings settings;
  settings.frames = 1000;
  const runner_test::RunResult run = Play(settings);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);
  EXPECT_FALSE(Has(run, "does not match")) << run.output.substr(0, 4000);
  EXPECT_TRUE(Has(run, "Game is running! You are player 0."));
  EXPECT_TRUE(Has(run, "Starting in local synctest mode, all events will fire twice."));
  EXPECT_TRUE(Has(run, "rollback start: num_players=2 first_start=1")) << run.output.substr(0, 4000);
  EXPECT_TRUE(Has(run, "rollback start: num_players=2 first_start=0")) << "after the room change";
  EXPECT_TRUE(Has(run, "Success sync_on_frame: 500, change room to 1.")) << run.output.substr(0, 4000);
  // The game made one mover per player again in the new room, and both moved.
  EXPECT_TRUE(Has(run, "rollback run: frames=1000 room=1 hits="))
      << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
  EXPECT_TRUE(Has(run, " movers=2 moved=2 "))
      << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
  EXPECT_TRUE(Has(run, "Creating 2 player objects in room."));
  EXPECT_FALSE(Has(run, "bullets_destroyed=0 "));
  EXPECT_FALSE(Has(run, "Rollback state refused"));
  EXPECT_FALSE(Has(run, "Rollback state not saved"));
}

TEST_F(RollbackGameRun, LeavingTheGameBringsBackTheDefaultStep) {
  rollback_game::RollbackSettings settings;
  settings.frames = 1000;
  settings.leaveAt = 900;
  const runner_test::RunResult run = Play(settings);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);
  EXPECT_FALSE(Has(run, "does not match"));
  EXPECT_TRUE(Has(run, "rollback left at 900: session gone, running 0, rollback flag 0"))
      << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
  EXPECT_FALSE(Has(run, "rollback run:")) << "the run ends after the leave, not at the last frame";
}

TEST_F(RollbackGameRun, ReadingTheRunnersRandomNumbersInTheUpdateIsCaught) {
  rollback_game::RollbackSettings settings;
  settings.frames = 150;
  settings.leak = true;
  const runner_test::RunResult run = Play(settings);
  EXPECT_TRUE(Has(run, "does not match")) << run.output.substr(0, 4000);
  EXPECT_TRUE(Has(run, "** state summary **"));
  EXPECT_TRUE(Has(run, "--------------------------\n"));
  EXPECT_TRUE(Has(run, "(obj_mover) diff in i_x: ")) << run.output.substr(0, 6000);
}

}  // namespace
