// The synchronisation layer: the prediction barrier, generations and
// synchronising on a frame, rollbacks and how they end, and confirmed inputs.
#include <gtest/gtest.h>

#include <vector>

#include "tests/Files/Multiplayer/Session/SyncHarness.h"

namespace {

using namespace sync_harness;

TEST(Sync, LocalInputStopsAtThePredictionBarrierOfASilentPlayer) {
  SyncHarness game(2, 1);
  EXPECT_EQ(game.saves, 0);
  for (int frame = 0; frame < 8; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(game.Local(uint8_t(frame)), Ok);
    if (frame == 0) {
      // The initial state is saved before the first input is queued.
      EXPECT_EQ(game.saves, 1);
      EXPECT_EQ(game.sync.GetLastSavedFrameNumber(), 0);
    }
    game.Simulate();
  }
  EXPECT_EQ(game.sync.GetFrameCount(), 8);
  EXPECT_EQ(game.Local(8), PredictionBarrier);
  EXPECT_EQ(game.sync.GetPredictionBarrierHits(), 1);
  EXPECT_EQ(game.sync.Queue(0).GetLastConfirmedFrame(), 7);  // the refused input was not queued

  // An inactive player does not hold the others back.
  game.active[1] = false;
  EXPECT_EQ(game.Local(8), Ok);
}

TEST(Sync, InputOfAnOlderGenerationIsDropped) {
  SyncHarness game(2, 1);
  game.Remote(1, 0, 0, 0x01);
  EXPECT_EQ(game.sync.Queue(1).GetLastConfirmedFrame(), 0);
  game.sync.SetStartGeneration(5);
  game.Remote(1, 3, 1, 0x02);
  EXPECT_EQ(game.sync.Queue(1).GetLastConfirmedFrame(), 0);
}

// Runs frames until the frame count reaches `until`, with local input 0x01
// and the remote player's 0x01 arriving up to `remote_until` (inclusive).
void RunFrames(SyncHarness& game, int until, int remote_until) {
  while (game.sync.GetFrameCount() < until) {
    const int frame = game.sync.GetFrameCount();
    ASSERT_EQ(game.Local(0x01), Ok) << frame;
    if (frame <= remote_until) game.Remote(1, game.sync.GetCurrentGeneration(), frame, 0x01);
    game.Simulate();
  }
}

TEST(Sync, SynchronisingOnAConfirmedFrameStartsTheNextGeneration) {
  SyncHarness game(2, 1);
  game.sync_at = 100;
  RunFrames(game, 100, 100);
  game.Local(0x01);
  game.Remote(1, 0, 100, 0x01);
  game.Simulate();  // synchronises during frame 100
  EXPECT_EQ(game.sync_result, 1);
  EXPECT_EQ(game.sync.GetCurrentGeneration(), 101);
  EXPECT_EQ(game.sync.GetLastConfirmedFrame(), 100);
  EXPECT_EQ(game.sync.GetFrameCount(), 101);

  // Both players go on in the new generation.
  game.sync_at = -1;
  for (int frame = 101; frame < 110; ++frame) {
    ASSERT_EQ(game.Local(0x02), Ok);
    game.Remote(1, 101, frame, 0x02);
    game.Simulate();
  }
  EXPECT_EQ(game.sync.Queue(1).GetLastConfirmedFrame(), 109);
  int seek = -1;
  EXPECT_TRUE(game.sync.CheckSimulationConsistency(&seek));
}

TEST(Sync, ASecondSynchronisationWaitsForTheNewGenerationsInputs) {
  SyncHarness game(2, 1);
  RunFrames(game, 10, 9);
  // The peer, two frames of delay ahead, already sent frames 10 to 12.
  for (int frame = 10; frame <= 12; ++frame) game.Remote(1, 0, frame, 0x01);
  game.sync_at = 10;
  ASSERT_EQ(game.Local(0x01), Ok);
  game.Simulate();
  ASSERT_EQ(game.sync.GetCurrentGeneration(), 11);
  // Its frames 11 and 12 belonged to the old generation: no longer confirmed.
  EXPECT_EQ(game.sync.Queue(1).GetLastConfirmedFrame(), 10);

  // Synchronising again at once must wait for the peer's frame 11 of the new generation.
  game.sync_at = 11;
  game.sync.CheckSimulation();
  ASSERT_EQ(game.Local(0x01), Ok);
  game.Simulate();
  EXPECT_EQ(game.sync_result, 0);
  EXPECT_EQ(game.sync.GetCurrentGeneration(), 11);

  game.Remote(1, 11, 11, 0x01);
  game.sync.CheckSimulation();  // frame 11 runs again, and now synchronises
  EXPECT_EQ(game.sync_result, 1);
  EXPECT_EQ(game.sync.GetCurrentGeneration(), 12);
  EXPECT_EQ(game.sync.GetFrameCount(), 12);

  // The peer goes on in the newest generation.
  game.sync_at = -1;
  for (int frame = 12; frame < 16; ++frame) {
    game.Remote(1, 12, frame, 0x03);
    game.sync.CheckSimulation();
    ASSERT_EQ(game.Local(0x01), Ok);
    game.Simulate();
  }
  EXPECT_EQ(game.sync.Queue(1).GetLastConfirmedFrame(), 15);
  uint8_t values[2] = {};
  game.sync.GetConfirmedInputs(values, 2, 14);
  EXPECT_EQ(values[1], 0x03);
}

TEST(Sync, AFailedSynchronisationReRunsItsFrameAtTheNextCheck) {
  SyncHarness game(2, 1);
  game.sync_at = 100;
  RunFrames(game, 101, 98);  // the remote player's frames 99 and 100 are missing
  EXPECT_EQ(game.sync_result, 0);
  EXPECT_EQ(game.sync.GetCurrentGeneration(), 0);
  ASSERT_TRUE(game.loaded_frames.empty());

  game.sync_at = -1;
  game.sync.CheckSimulation();  // every prediction was right, yet frame 100 runs again
  EXPECT_EQ(game.loaded_frames, std::vector<int>{100});
  EXPECT_EQ(game.advanced_frames, std::vector<int>{100});
  EXPECT_EQ(game.sync.GetFrameCount(), 101);
  EXPECT_EQ(game.sync.GetFramesRolledBack(), 1);
  EXPECT_FALSE(game.sync.InRollback());

  game.loaded_frames.clear();
  game.sync.CheckSimulation();  // asked once only
  EXPECT_TRUE(game.loaded_frames.empty());
}

TEST(Sync, AWrongPredictionRollsBackAndAReSimulationThatSynchronisesStopsThere) {
  SyncHarness game(2, 1);
  RunFrames(game, 101, 94);
  // Frames 95 to 100 arrive late; 95 differs from its prediction.
  game.Remote(1, 0, 95, 0x02);
  for (int frame = 96; frame <= 100; ++frame) game.Remote(1, 0, frame, 0x01);
  EXPECT_EQ(game.sync.Queue(1).GetFirstIncorrectFrame(), 95);

  game.sync_at = 98;
  game.sync.CheckSimulation();
  EXPECT_EQ(game.loaded_frames, std::vector<int>{95});
  // 95 to 98 re-simulated; synchronising in 98 ended the rollback.
  EXPECT_EQ(game.advanced_frames, (std::vector<int>{95, 96, 97, 98}));
  EXPECT_EQ(game.sync_result, 1);
  EXPECT_EQ(game.sync.GetFrameCount(), 99);
  EXPECT_EQ(game.sync.GetCurrentGeneration(), 99);
  EXPECT_EQ(game.sync.GetFramesRolledBack(), 6);
}

TEST(Sync, AFullRollbackReplaysTheCorrectedInputs) {
  SyncHarness reference(2, 1), late(2, 1);
  // The reference gets the remote inputs on time; `late` predicts and corrects.
  const auto remote = [](int frame) { return uint8_t(frame % 3); };
  for (int frame = 0; frame < 40; ++frame) {
    ASSERT_EQ(reference.Local(0x04), Ok);
    reference.Remote(1, 0, frame, remote(frame));
    reference.Simulate();

    ASSERT_EQ(late.Local(0x04), Ok);
    if (frame >= 3) late.Remote(1, 0, frame - 3, remote(frame - 3));
    late.sync.CheckSimulation();
    late.Simulate();
  }
  for (int frame = 37; frame < 40; ++frame) late.Remote(1, 0, frame, remote(frame));
  late.sync.CheckSimulation();
  EXPECT_EQ(late.sync.GetFrameCount(), 40);
  EXPECT_EQ(late.state.mix, reference.state.mix);
  EXPECT_GT(late.sync.GetFramesRolledBack(), 0);
}

TEST(Sync, ConfirmedInputsOfAFrameNoLongerHeldAreZero) {
  SyncHarness game(2, 1);
  for (int frame = 0; frame < 150; ++frame) {
    game.Local(uint8_t(0x40 | (frame & 0x0F)));
    game.Remote(1, 0, frame, uint8_t(0x80 | (frame & 0x0F)));
    game.Simulate();
  }
  uint8_t values[2] = {0xEE, 0xEE};
  EXPECT_EQ(game.sync.GetConfirmedInputs(values, 2, 140), 0);
  EXPECT_EQ(values[0], 0x40 | (140 & 0x0F));
  EXPECT_EQ(values[1], 0x80 | (140 & 0x0F));
  // Frame 10's slots hold frame 138 now.
  EXPECT_EQ(game.sync.GetConfirmedInputs(values, 2, 10), 0);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 0);
}

TEST(Sync, DisconnectedAndNotYetJoinedPlayersReadZeroInputs) {
  ConnectStatus status[kMaxPlayers];
  status[1].disconnected = true;
  status[1].last_frame = 2;
  SyncHarness game(3, 1, status);
  game.sync.SetLastAddedFrame(2, 4);  // player 2 joins at frame 5
  game.sync.SetLastAddedGenerationForFrame(2, 0, 4);
  for (int frame = 0; frame < 7; ++frame) {
    game.Local(0x01);
    game.Remote(1, 0, frame, 0x02);
    if (frame >= 5) game.Remote(2, 0, frame, 0x03);
    std::vector<uint8_t> values(3);
    const int flags = game.sync.SynchronizeInputs(values.data(), 3);
    SCOPED_TRACE(frame);
    EXPECT_EQ(flags, (frame > 2 ? 2 : 0) | (frame < 5 ? 4 : 0));
    EXPECT_EQ(values[1], frame > 2 ? 0 : 0x02);
    EXPECT_EQ(values[2], frame < 5 ? 0 : 0x03);
    game.sync.IncrementFrame();
  }
}

TEST(Sync, ReceivedStatesAreCopiedAndChecksummed) {
  SyncHarness game(2, 1);
  const char data[] = "received state";
  game.sync.SetSavedState(3, 40, data, int(sizeof data));
  int checksum = 0;
  ASSERT_TRUE(game.sync.TryGetChecksum(40, checksum));
  SavedFrame& saved = game.sync.GetSavedState(40);
  EXPECT_EQ(saved.generation, 3);
  EXPECT_EQ(saved.extra, nullptr);
  ASSERT_EQ(saved.state_size, int(sizeof data));
  EXPECT_EQ(std::memcmp(saved.state, data, sizeof data), 0);
  EXPECT_EQ(game.sync.GetLastSavedFrameNumber(), -1);  // a received state is not a save
  EXPECT_FALSE(game.sync.TryGetChecksum(40 - kSavedFrameCount, checksum));
  EXPECT_FALSE(game.sync.TryGetChecksum(-1, checksum));
}

}  // namespace
