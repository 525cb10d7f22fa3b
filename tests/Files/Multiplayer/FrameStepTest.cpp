// The rollback frame step in the headless room: which phases a frame runs
// when the game leaves, waits for time sync, changes room or has not started;
// the managed-object guard; the game's and the runner's random states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/RollbackListener.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Multiplayer/Session/SyncTestBackend.h"
#include "Files/Room/LayerManager.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/VariableAccess.h"
#include "Platform/Timing.h"
#include "tests/Files/Multiplayer/RollbackGame.h"
#include "tests/common/ConsoleCapture.h"

namespace rollback_test {
namespace {

using namespace Rollback;

using PhaseList = std::vector<std::string>;
// The phases of a frame that advances the game, in the order they run. The default step outside
// multiplayer gives the same list, so the tests also look at the session and the frame counter to
// tell them apart.
const PhaseList kWholeFrame = {"begin", "io", "update", "draw", "end"};

// A sync test whose synchronisations on a frame always fail.
class UnsyncableBackend : public rollback_session::SyncTestBackend {
 public:
  using SyncTestBackend::SyncTestBackend;
  // Refusing each request sends a room change down the failure path, which the plain sync test
  // backend would not do on demand.
  rollback_session::SessionResult SyncOnFrame(bool) override { return rollback_session::FrameNotConfirmed; }
};

// Puts a backend into a session as its start operations do.
struct BackendSwap : rollback_session::Session {
  // Install is named through the derived struct, but the pointer obtained is to a member of
  // Session, so it can be called on any session. The session takes over ownership of the backend.
  static void Put(rollback_session::Session& session, std::unique_ptr<rollback_session::Backend> backend) {
    (session.*(&BackendSwap::Install))(std::move(backend));
  }
};

// Time stands still unless the code sleeps or a test moves it, so deadlines can be compared
// exactly, in microseconds.
class FakeClock : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t us) override { now += us; }
  int64_t now = 1000000;
};

class FrameStep : public RollbackGame {
 protected:
  // The fake clock is a local of the test that set it and no longer exists here. The pointer is
  // dropped before timing is initialised again, and the base class is torn down last.
  void TearDown() override {
    Timing_SetClock(nullptr);
    Timing_Init();
    g_GameTimer.SetFrameRate(0);
    RollbackGame::TearDown();
  }
  // The error the call raises, "" when none.
  template <typename F>
  static std::string ErrorOf(F call) {
    try {
      call();
    } catch (const QJKZLException& error) {
      return error.message();
    }
    return "";
  }
  // Hooks are plain functions without captures, so the error they meet reaches the test through
  // this static text.
  static std::string& LastError() {
    static std::string text;
    return text;
  }
  // Catches the error inside the hook, so that the frame around it runs to its end. A success
  // stores an empty text over any earlier error.
  static void MakeUnit() {
    LastError() = ErrorOf(
        [] { Run_Room->AddInstance(0, 0, CLayerManager::GetLayerFromID(Run_Room, kInstancesLayer), kUnit); });
  }
};

TEST_F(FrameStep, AFrameThatFindsALeaveRunsNothingAndTheNextRunsTheDefaultStep) {
  StartRollbackGame(2, true);
  Frame();
  EXPECT_EQ(TakePhases(), kWholeFrame);
  // This marks the session for leaving. The next frame acts on it by dropping the session and the
  // input buffers and runs no phase, so a frame never runs half in multiplayer and half out of it.
  should_leave_game();
  Frame();
  EXPECT_EQ(TakePhases(), PhaseList{});
  EXPECT_EQ(multiplayer, nullptr);
  EXPECT_TRUE(player_input.empty());
  EXPECT_EQ(multiplayerVars.session_type, kNoSession);
  EXPECT_FALSE(GetInRollbackMultiplayer());
  Frame();
  EXPECT_EQ(TakePhases(), kWholeFrame) << "the default step";
}

TEST_F(FrameStep, ATimeSyncWaitRunsBeginPollAndEndOnly) {
  FakeClock clock;
  Timing_SetClock(&clock);
  Timing_Init();
  g_GameTimer.SetFrameRate(60);
  StartRollbackGame(1, false);
  Frame();
  TakePhases();
  rollback_session::Event event;
  event.code = rollback_session::TimeSync;
  // The event asks for a wait of 3 frames. At the 60 frames per second set above that is 3 *
  // 1000000 / 60 = 50000 microseconds.
  event.player = 3;
  EXPECT_TRUE(kzSessionListener.on_event(event));
  EXPECT_EQ(timesync_sleep_until, Timing_Time() + 50000);
  EXPECT_TRUE(Raised().empty()) << "no script event";

  const int64_t frame = multiplayerVars.current_frame;
  Frame();
  // During the wait input, update and draw are skipped and the frame counter stands still, so the
  // other side can catch up.
  EXPECT_EQ(TakePhases(), (PhaseList{"begin", "end"}));
  EXPECT_EQ(multiplayerVars.current_frame, frame);
  // Moves the clock exactly to the deadline: the wait is over when the time is reached, not first
  // when it is passed, and the deadline is then set back to 0.
  clock.now += 50000;
  Frame();
  EXPECT_EQ(TakePhases(), kWholeFrame);
  EXPECT_EQ(timesync_sleep_until, 0);
  EXPECT_EQ(multiplayerVars.current_frame, frame + 1);
}

TEST_F(FrameStep, ARoomChangeAskedForByTheStartEventHoldsTheFrame) {
  OnOther() = [](CInstance*, int subtype) {
    Raised().push_back({subtype, multiplayerVars.event_id, Members(multiplayerVars.event_param)});
    // The room is tested as well as the event, since a start event raised in room 1 would
    // otherwise ask for the change again.
    if (subtype == kRollbackStartEvent && Current_Room == 0) New_Room = 1;
  };
  Make(kUnit);
  StartRollbackGame(2, true);
  runner_test::ConsoleCapture console;
  Frame();
  // The room has changed but the frame has not counted, and no player objects were made in the
  // room being left. They are created by the next frame, in the new room.
  EXPECT_EQ(multiplayerVars.current_frame, 0);
  EXPECT_EQ(Current_Room, 1);
  EXPECT_FALSE(console.Has("Creating 2 player objects in room."));
  ASSERT_EQ(Raised().size(), 1u);
  EXPECT_EQ(Raised()[0].subtype, kRollbackStartEvent);
  EXPECT_EQ(Raised()[0].id, 0);
  EXPECT_EQ(Raised()[0].members, (std::vector<std::string>{"first_start=true", "late_join=false",
                                                           "num_players=2", "player_id=0"}));

  Frame();
  EXPECT_TRUE(console.Has("Creating 2 player objects in room."));
  EXPECT_EQ(multiplayerVars.current_frame, 1);
}

TEST_F(FrameStep, ARoomChangeInASynchronisedFrameWaitsForTheSync) {
  Make(kUnit)->i_flags |= INSTANCE_PERSISTENT;  // to see the start event in the new room
  StartRollbackGame(2, true);
  Frame();
  Frame();
  // The expected message names frame 2, so the counter is checked before the change is asked for.
  ASSERT_EQ(multiplayerVars.current_frame, 2);
  OnStep() = [](CInstance*) {
    // Asks for the change while in room 0 and not after it, so that the step runs quietly in the
    // new room.
    if (Current_Room == 0) New_Room = 1;
  };
  // Forgets the start event of the first room, so that the first entry below is the one raised in
  // the new room, with first_start false.
  Raised().clear();
  {
    runner_test::ConsoleCapture console;
    Frame();
    EXPECT_TRUE(console.Has("Success sync_on_frame: 2, change room to 1.\n")) << console.Text();
    EXPECT_TRUE(console.Has("Creating 2 player objects in room."));
  }
  EXPECT_EQ(Current_Room, 1);
  // Unlike the change asked for by the start event, this one comes out of a completed update, so
  // the frame counts: 2 becomes 3.
  EXPECT_EQ(multiplayerVars.current_frame, 3);
  ASSERT_FALSE(Raised().empty());
  EXPECT_EQ(Raised()[0].members, (std::vector<std::string>{"first_start=false", "late_join=false",
                                                           "num_players=2", "player_id=0"}));
}

TEST_F(FrameStep, AFailedSyncDropsTheRoomChangeAndRerunsTheFrame) {
  Make(kUnit);
  StartRollbackGame(2, true);
  // The backend is replaced after the start, and the new one knows no players. They are added
  // again below, numbered from 1.
  BackendSwap::Put(*multiplayer,
                   std::make_unique<UnsyncableBackend>(multiplayerGetSessionListener(), "kazmer", 2,
                                                       GetInputSize(), false, false));
  for (int player = 1; player <= 2; ++player) {
    rollback_session::Player p;
    p.player_num = player;
    int queue = 0;
    multiplayer->add_player(p, queue);
  }
  Frame();
  const int64_t frame = multiplayerVars.current_frame;
  // The request is made on every update. What is checked is that the failed sync clears it, keeps
  // the room and leaves the counter where it was, so the same frame runs again.
  OnStep() = [](CInstance*) { New_Room = 1; };
  runner_test::ConsoleCapture console;
  Frame();
  EXPECT_TRUE(console.Has("Failed sync_on_frame: " + std::to_string(frame) +
                          ", skip changing rooms to 1 and rerun the frame.\n"))
      << console.Text();
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
  EXPECT_EQ(Current_Room, 0);
  EXPECT_EQ(multiplayerVars.current_frame, frame);
}

TEST_F(FrameStep, ManagedInstancesCannotBeMadeBeforeTheStartOrWhileDrawing) {
  Make(kUnit);
  // With a manual start the session exists but the game is not running yet, which is the state the
  // first half needs.
  multiplayerVars.use_manual_start = true;
  StartRollbackGame(2, true);
  OnStep() = [](CInstance*) {
    // The hook removes itself before acting, so the attempt is made once and a later step cannot
    // overwrite the recorded error.
    OnStep() = nullptr;
    MakeUnit();
  };
  Frame();
  EXPECT_FALSE(multiplayerVars.game_running);
  EXPECT_NE(LastError().find("Managed object can't be changed before the game has started"),
            std::string::npos)
      << LastError();

  ASSERT_EQ(multiplayer->start_game(), rollback_session::Ok);
  // Starting the session is not enough by itself: the running flag is checked after a frame has
  // taken up the start.
  Frame();
  ASSERT_TRUE(multiplayerVars.game_running);
  Step_Hooks().drawRoom = [] { MakeUnit(); };
  LastError().clear();
  Frame();
  EXPECT_NE(LastError().find("Managed object can't be changed during the draw event"), std::string::npos)
      << LastError();
  // The guard is a counter and must be back at 0 after the draw, or the update below would be
  // refused as well.
  EXPECT_EQ(g_nManagedObjectGuard, 0);
  OnStep() = [](CInstance*) { MakeUnit(); };
  Step_Hooks().drawRoom = nullptr;
  // A text no call produces, so that the empty one afterwards proves the hook ran and succeeded.
  LastError() = "unset";
  Frame();
  EXPECT_EQ(LastError(), "") << "the update may make them";
}

TEST_F(FrameStep, TheUpdateDrawsFromTheGamesRandomStateAndTheDrawFromTheRunners) {
  // Static because the hooks cannot capture locals, and cleared because statics outlive one run of
  // the test.
  static std::vector<uint32_t> updates, draws;
  updates.clear();
  draws.clear();
  StartRollbackGame(1, false);
  Frame();  // the game starts running: its state is seeded with the game's seed
  Step_Hooks().networking = [] { updates.push_back(QJRandom()); };
  Step_Hooks().drawRoom = [] { draws.push_back(QJRandom()); };
  // Both starting states are copied before the two frames, as each draw changes them. Reseeding
  // the runner afterwards makes its sequence differ from the game's.
  const RndState game = multiplayerVars.game_rnd_state;
  InitRandom(4242);
  RndState runner{};
  GetRndState(&runner);

  Frame();
  Frame();
  // Replays two numbers from each copied state. Two frames must have drawn exactly these, in
  // order, which shows that each state carries on from frame to frame and that neither phase uses
  // up the other's numbers.
  SetRndState(&game);
  const uint32_t g1 = QJRandom(), g2 = QJRandom();
  SetRndState(&runner);
  const uint32_t r1 = QJRandom(), r2 = QJRandom();
  EXPECT_EQ(updates, (std::vector<uint32_t>{g1, g2}));
  EXPECT_EQ(draws, (std::vector<uint32_t>{r1, r2}));
  EXPECT_FALSE(g_randomSeedGuard) << "lowered with the runner's state back";
}

}  // namespace
}  // namespace rollback_test
