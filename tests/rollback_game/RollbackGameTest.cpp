// The rollback test game played whole by runner_rollback, headless, as a
// separate process: a two-player sync test of 1000 frames whose managed
// movers follow their input records and the game's random numbers, share a
// struct, fire bullets that die and come back with each rollback, and change
// room through a synchronisation; the same game leaving the session; the same
// game played online by two processes through the test relay; then the game
// reading the draw phase's random numbers in its update, which the sync test
// must catch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"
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

// The impairment proxy between one player and the relay: 10 % loss, 2 %
// duplication, 5 % reordering and 5 + 0-10 ms each way (an input from one
// player to the other still outlasts a frame, so the players roll back). Answers its
// listening port, 0 when it did not start.
int StartProxy(std::vector<std::unique_ptr<runner_test::Child>>& proxies, int relayPort, int seed) {
  const std::vector<std::string> words = {IMPAIRMENT_PROXY_EXE,
                                          "--target",
                                          "127.0.0.1:" + std::to_string(relayPort),
                                          "--seed",
                                          std::to_string(seed),
                                          "--up-loss",
                                          "0.1",
                                          "--down-loss",
                                          "0.1",
                                          "--up-duplicate",
                                          "0.02",
                                          "--down-duplicate",
                                          "0.02",
                                          "--up-reorder",
                                          "0.05",
                                          "--down-reorder",
                                          "0.05",
                                          "--up-delay",
                                          "5",
                                          "--down-delay",
                                          "5",
                                          "--up-jitter",
                                          "10",
                                          "--down-jitter",
                                          "10"};
  proxies.push_back(std::make_unique<runner_test::Child>(words));
  std::string line;
  unsigned listen = 0;
  unsigned control = 0;
  if (!proxies.back()->ReadLine(line, 10000) ||
      std::sscanf(line.c_str(), "listening %u control %u", &listen, &control) != 2)
    return 0;
  return int(listen);
}

// Two runner processes play the game online through the test relay, each
// behind its own impairment proxy, for 1200 frames, changing room at frame
// 500 through a synchronisation of both machines; each ends 120 frames after
// its report.
TEST_F(RollbackGameRun, TwoProcessesOnlineThroughTheRelayAgree) {
  constexpr char kSession[] = "0x6120";
  rollback_game::RollbackSettings settings;
  settings.frames = 1200;
  ASSERT_TRUE(gamedata::WriteFile((m_dir / "game.ios").string(), rollback_game::WriteRollbackGame(settings)));
  runner_test::Child relay({TEST_RELAY_EXE, "--room", "2", "--session", kSession});
  std::string line;
  unsigned relayPort = 0;
  ASSERT_TRUE(relay.ReadLine(line, 10000));
  ASSERT_EQ(std::sscanf(line.c_str(), "port %u", &relayPort), 1) << line;

  std::vector<std::unique_ptr<runner_test::Child>> proxies;
  int listen[2] = {};
  for (int i = 0; i < 2; ++i) {
    listen[i] = StartProxy(proxies, int(relayPort), 41 + i);
    ASSERT_NE(listen[i], 0);
  }
  const char* tokens[] = {"00000000-0000-0000-0000-00000000000a", "00000000-0000-0000-0000-00000000000b"};
  std::vector<std::unique_ptr<runner_test::Child>> players;
  for (int i = 0; i < 2; ++i) {
    const fs::path data = m_dir / ("data" + std::to_string(i));
    fs::create_directories(data);
    players.push_back(std::make_unique<runner_test::Child>(
        std::vector<std::string>{
            "/usr/bin/env", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
            "XDG_DATA_HOME=" + data.string(), RUNNER_ROLLBACK_EXE, "-game", (m_dir / "game.ios").string(),
            "-headless", "relay_port=" + std::to_string(listen[i]), std::string("relay_session=") + kSession,
            std::string("player_token=") + tokens[i]},
        runner_test::Child::Errors::ToOutput));
    ASSERT_TRUE(players.back()->Started());
  }
  // Both players' output (and the relay's and proxies') is read as it comes:
  // a full pipe would stall a process the other one waits for.
  int exitCodes[2] = {-1, -1};
  bool exited[2] = {false, false};
  const uint64_t until = runner_test::MonotonicMs() + uint64_t(kRunLimitSeconds) * 1000u;
  while (!(exited[0] && exited[1]) && runner_test::MonotonicMs() < until) {
    for (int i = 0; i < 2; ++i) {
      if (exited[i]) continue;
      if (!players[size_t(i)]->Pump(50)) {
        exitCodes[i] = players[size_t(i)]->Wait(10000);
        exited[i] = true;
      }
    }
    relay.Pump(0);
    for (auto& proxy : proxies) proxy->Pump(0);
  }
  relay.Send("quit\n");
  EXPECT_EQ(relay.Finish(10000), 0);

  std::vector<std::string> positions;
  std::map<int, int> seats;
  for (int i = 0; i < 2; ++i) {
    const runner_test::Child& player = *players[size_t(i)];
    const std::string all = player.All();
    EXPECT_TRUE(exited[i]) << "player " << i << " did not end on its own\n" << all;
    EXPECT_EQ(exitCodes[i], 0) << all;
    EXPECT_TRUE(player.Has("Game is running!")) << all;
    EXPECT_TRUE(player.Has("rollback start: num_players=2 first_start=1")) << all;
    EXPECT_TRUE(player.Has("Success sync_on_frame: 500, change room to 1.")) << all;
    EXPECT_TRUE(player.Has("rollback start: num_players=2 first_start=0")) << "after the room change\n"
                                                                           << all;
    EXPECT_TRUE(player.Has("rollback run: frames=1200 room=1 ")) << all;
    EXPECT_TRUE(player.Has(" movers=2 moved=2 ")) << all;
    EXPECT_FALSE(player.Has("does not match")) << all;
    EXPECT_FALSE(player.Has("Rollback state refused")) << all;
    int seat = -1;
    int total = 0;
    std::sscanf(player.LineStarting("Server says you are player ").c_str(),
                "Server says you are player %d of total %d players.", &seat, &total);
    EXPECT_EQ(total, 2) << all;
    ++seats[seat];
    positions.push_back(player.LineStarting("rollback positions: frame="));
  }
  EXPECT_EQ(seats.size(), 2u) << "one process in each seat";
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_NE(positions[0], "");
  EXPECT_EQ(positions[0], positions[1]);

  // Every frame both reported has one checksum: frames 0 to 10, every 60th,
  // and again every frame for a while after the room change's restart.
  int complete = 0;
  for (const std::string& report : relay.lines) {
    int frame = 0, reports = 0, distinct = 0;
    if (std::sscanf(report.c_str(), "frame %d reports %d distinct %d", &frame, &reports, &distinct) != 3)
      continue;
    EXPECT_EQ(distinct, 1) << "frame " << frame << "\n" << relay.All();
    if (reports == 2) ++complete;
  }
  EXPECT_GE(complete, 25) << relay.All();
}

// The first re-simulated frame already parts ways (frame 2); every frame
// after prints two state summaries, so the run is kept short.
TEST_F(RollbackGameRun, ReadingTheRunnersRandomNumbersInTheUpdateIsCaught) {
  rollback_game::RollbackSettings settings;
  settings.frames = 30;
  settings.warmup = 10;
  settings.leak = true;
  const runner_test::RunResult run = Play(settings);
  EXPECT_TRUE(Has(run, "does not match")) << run.output.substr(0, 4000);
  EXPECT_TRUE(Has(run, "** state summary **"));
  EXPECT_TRUE(Has(run, "--------------------------\n"));
  EXPECT_TRUE(Has(run, "(obj_mover) diff in i_x: ")) << run.output.substr(0, 6000);
}

}  // namespace
