// The sync test with the toy game: a deterministic game runs without a
// mismatch, the frames at the start and at a synchronisation point are not
// checked, and a game that leaks state is reported while the run goes on.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/Session.h"
#include "tests/Files/Multiplayer/Session/toy/ToyGame.h"

namespace {

using namespace rollback_session;

// Reproducible random inputs, and debugger breaks counted instead of trapping.
class SyncTestRun : public ::testing::Test {
 protected:
  class Counter : public IRollbackRandom {
   public:
    int Next() override {
      state = state * 1103515245u + 12345u;
      return int(state >> 16);
    }
    uint32_t state = 177;
  };
  void SetUp() override {
    RollbackPlatform::SetRandom(&random);
    RollbackPlatform::SetDebugBreakHook([this] { breaks += 1; });
  }
  void TearDown() override {
    RollbackPlatform::SetRandom(nullptr);
    RollbackPlatform::SetDebugBreakHook(nullptr);
  }
  Counter random;
  int breaks = 0;
};

TEST_F(SyncTestRun, ADeterministicGameNeverMismatches) {
  for (bool random_input : {true, false}) {
    SCOPED_TRACE(random_input ? "random input" : "given input");
    Session session;
    toy::ToyGame game(session, 4, 2);
    ASSERT_EQ(session.start_synctest(&game, "toy", 4, 2, false, false), Ok);
    ASSERT_EQ(session.use_random_input(random_input), Ok);
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 2000; ++frame) ASSERT_TRUE(game.RunFrame()) << frame;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(game.state().frame, 2000);
    EXPECT_TRUE(game.dumps.empty());
    EXPECT_EQ(breaks, 0);
    EXPECT_EQ(game.resimulated_frames.size(), 1999u);  // every frame but the first ran twice
    EXPECT_EQ(session.get_last_confirmed_frame(), 1999);
  }
}

TEST_F(SyncTestRun, TheFirstFrameAndTheTwoAfterASynchronisationAreNotChecked) {
  Session session;
  toy::ToyGame game(session, 2, 1);
  game.sync_frame = 10;
  ASSERT_EQ(session.start_synctest(&game, "toy", 2, 1, false, false), Ok);
  for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(game.RunFrame());
  std::vector<int> expected;
  for (int frame = 1; frame < 20; ++frame) {
    if (frame != 10 && frame != 11) expected.push_back(frame);
  }
  // The frame the toy was at when re-simulating: frame N is re-run to check N + 1.
  EXPECT_EQ(game.resimulated_frames, expected);
}

TEST_F(SyncTestRun, ALeakingGameIsReportedAndTheRunGoesOn) {
  Session session;
  toy::ToyGame game(session, 4, 2, /*leaks=*/true);
  ASSERT_EQ(session.start_synctest(&game, "toy", 4, 2, false, false), Ok);
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(game.RunFrame());
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(game.state().frame, 5);
  // Frames 2 to 5 are checked, and each differs.
  const std::regex line("Checksum for frame ([0-9]+) does not match saved \\(([0-9]+) != ([0-9]+)\\)\n");
  std::vector<int> frames;
  for (std::sregex_iterator it(errors.begin(), errors.end(), line), end; it != end; ++it) {
    frames.push_back(std::stoi((*it)[1]));
    EXPECT_NE((*it)[2], (*it)[3]);
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5})) << errors;
  EXPECT_EQ(breaks, 4);
  ASSERT_EQ(game.dumps.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(game.dumps.begin(), game.dumps.begin() + 3),
            (std::vector<std::string>{"state-original.log", "state-rollback.log", "diff"}));
}

// A listener whose re-simulation forgets to advance the session.
class Stuck : public toy::ToyGame {
 public:
  using ToyGame::ToyGame;
  bool advance_frame() override {
    resimulated_frames.push_back(state().frame);
    return true;
  }
};

TEST_F(SyncTestRun, AReSimulationThatDoesNotAdvanceIsReported) {
  Session session;
  Stuck game(session, 1, 1);
  ASSERT_EQ(session.start_synctest(&game, "toy", 1, 1, false, false), Ok);
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(game.RunFrame());
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Frame number 2 does not match saved frame number 1\n"), std::string::npos) << errors;
  EXPECT_GE(breaks, 1);
}

}  // namespace
