/*
 * Runs a rollback game's frame in three layers: Multiplayer_Step pumps the session,
 * Multiplayer_Step_Update finishes start-up work and submits the local input, and
 * Multiplayer_Step_Advance simulates one frame from the combined records. They communicate through
 * flags in multiplayerVars and through New_Room, which the game's own code can set during the
 * update. If the session refuses either input call, the update stops before current_frame moves,
 * so the same frame number is used again on a later step.
 */
#include "Files/Multiplayer/FrameStep.h"

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/DeadRefs.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/InputPolling.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/Players.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Step/Step.h"
#include "Files/Variable/VariableAccess.h"
#include "Platform/Timing.h"

namespace Rollback {

const char* const kGuardDrawText = "Managed object can't be changed during the draw event";
const char* const kGuardBeforeStartText = "Managed object can't be changed before the game has started";

namespace {

// Raises the managed-object guard with its text for the life of the scope;
// the count comes down also when a script error leaves the phase.
class ManagedGuard {
 public:
  // The guard is a count, so scopes can nest; the text is simply that of the latest guard and is
  // not put back afterwards.
  explicit ManagedGuard(const char* text) {
    ++g_nManagedObjectGuard;
    g_managedObjectGuardError = text;
  }
  ~ManagedGuard() { --g_nManagedObjectGuard; }
  ManagedGuard(const ManagedGuard&) = delete;
  ManagedGuard& operator=(const ManagedGuard&) = delete;
};

// The game's random state in force for the life of the scope.
class GameRandomScope {
 public:
  // The destructor stores the advanced generator back into game_rnd_state, so the next scope
  // continues the sequence instead of repeating it. Early returns inside a scope are covered too.
  GameRandomScope() { OverrideRndState(m_main, multiplayerVars.game_rnd_state); }
  ~GameRandomScope() { RestoreRndState(m_main, multiplayerVars.game_rnd_state); }
  GameRandomScope(const GameRandomScope&) = delete;
  GameRandomScope& operator=(const GameRandomScope&) = delete;

 private:
  RndState m_main{};
};

// late_join can only be true on the first start; after a room change it is false even for a player
// who joined late.
QJObjectBase* StartParam(bool first) {
  QJObjectBase* param = AllocateGenericObject();
  param->Add("num_players", multiplayerVars.num_players, MEMBER_DEFAULT);
  param->Add("player_id", multiplayerVars.player_id, MEMBER_DEFAULT);
  param->Add("first_start", first, MEMBER_DEFAULT);
  param->Add("late_join", first ? multiplayerVars.late_joined : false, MEMBER_DEFAULT);
  return param;
}

}  // namespace

void OverrideRndState(RndState& main, RndState& game) {
  // The running state must be saved before it is replaced, or the runner's sequence would be lost.
  GetRndState(&main);
  SetRndState(&game);
  g_randomSeedGuard = true;
}

void RestoreRndState(RndState& main, RndState& game) {
  g_randomSeedGuard = false;
  // Mirror image of OverrideRndState: the game's progress is captured before the runner's state
  // overwrites it.
  GetRndState(&game);
  SetRndState(&main);
}

QJObjectBase* AllocateGenericObject() {
  RValue value;
  QJSetInstance(&value);
  value.flags = 0;
  JS_GenericObjectConstructor(value, nullptr, nullptr, 0, nullptr);
  return value.pObj;
}

void Multiplayer_Call_Started(QJObjectBase* param) {
  // The id and parameter are set before the event is raised, because handlers run inside
  // Perform_Event_All.
  multiplayerVars.event_id = 0;
  SetEventParam(param);
  Perform_Event_All(kEventOther, kRollbackStartEvent);
}

void Multiplayer_Call_Event(long long id, QJObjectBase* param) {
  multiplayerVars.event_id = id;
  SetEventParam(param);
  Perform_Event_All(kEventOther, kRollbackEvent);
}

void StartManagedInstances() {
  for (CInstance* instance : LivingManagedInstances()) instance->i_imageindex = 0.0f;
}

void Multiplayer_Step(DefaultSteps& steps) {
  // A leave request is acted on here, before any phase of the step has begun, rather than in the
  // middle of an update that still uses the session.
  if (multiplayerVars.leave_requested) {
    reset_game_state();
    ResetInputBuffers();
    return;
  }
  if (multiplayer == nullptr) return;
  {
    // The block closes before the draw phase. Random numbers taken while drawing would otherwise
    // advance the synchronised sequence.
    GameRandomScope gameRandom;
    steps.Begin();
    multiplayer->idle();
    // While the time-sync pause lasts, the session is still pumped by idle(), but update and draw
    // are both skipped. End() is called here to match Begin().
    if (timesync_sleep_until > 0 && Timing_Time() < timesync_sleep_until) {
      steps.End();
      return;
    }
    timesync_sleep_until = 0;
    Multiplayer_Step_Update();
  }
  {
    ManagedGuard guard(kGuardDrawText);
    steps.Draw();
  }
  GameRandomScope gameRandom;
  steps.End();
}

void Multiplayer_Step_Update() {
  DefaultSteps& steps = GetDefaultSteps();
  steps.HandleIO();
  if (!multiplayerVars.game_running) {
    ManagedGuard guard(kGuardBeforeStartText);
    steps.Update();
    return;
  }
  if (!multiplayerVars.started_event_sent) {
    // Set before the call, so the event cannot be raised a second time. If a handler asks for
    // another room, the step ends and create_players_pending stays set.
    multiplayerVars.started_event_sent = true;
    Multiplayer_Call_Started(StartParam(true));
    if (New_Room != ROOM_CHANGE_NONE) return;
  }
  if (multiplayerVars.create_players_pending) {
    multiplayerVars.create_players_pending = false;
    Check_Dead_Refs();
    if (!multiplayerVars.late_joined) Create_Players();
  }
  // With player_id -1 there is no local input to submit, and the step goes straight to the
  // advance.
  if (multiplayerVars.player_id != -1) {
    InputBuffer* local = PollInput();
    if (multiplayer->add_local_input(multiplayerVars.player_id, local->GetBuffer(), local->GetSize()) !=
        rollback_session::Ok)
      return;
  }
  Multiplayer_Step_Advance();
}

bool Multiplayer_Step_Advance() {
  if (multiplayer == nullptr) return false;
  InputBuffer* scratch = GetInputBuffer();
  int disconnected = 0;
  // The session fills the scratch buffer with one record per player: two players with 2-byte
  // records need 4 bytes. The commit waits for success, so a refusal leaves the current and
  // previous records untouched.
  if (multiplayer->synchronize_input(scratch->GetBuffer(), num_players * input_size, disconnected) !=
      rollback_session::Ok)
    return false;
  CommitInputBuffer();
  DefaultSteps& steps = GetDefaultSteps();
  steps.Update();
  if (multiplayerVars.leave_requested) return false;
  // A room change asked for in the same update is dropped, since the rerun frame can ask for it
  // again.
  if (multiplayerVars.sync_requested) {
    dbg_csol->Output("sync_on_frame called from user, so rerun frame: %d.\n",
                     static_cast<int>(multiplayerVars.current_frame));
    multiplayerVars.sync_requested = false;
    New_Room = ROOM_CHANGE_NONE;
    return false;
  }
  // A room change needs the session's agreement first. On failure the request is cancelled and the
  // frame counter stays put.
  if (New_Room != ROOM_CHANGE_NONE) {
    if (multiplayer->sync_on_frame(true) != rollback_session::Ok) {
      dbg_csol->Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                       static_cast<long>(multiplayerVars.current_frame), New_Room);
      New_Room = ROOM_CHANGE_NONE;
      return false;
    }
    dbg_csol->Output("Success sync_on_frame: %ld, change room to %d.\n",
                     static_cast<long>(multiplayerVars.current_frame), New_Room);
  }
  // Counted before the room change, so the new room's start event already sees the new frame
  // number.
  ++multiplayerVars.current_frame;
  SetCurrentRollbackFrame(multiplayerVars.current_frame);
  SetConfirmedRollbackFrame(multiplayer->get_last_confirmed_frame());
  if (New_Room != ROOM_CHANGE_NONE) {
    if (steps.CheckRoomChange()) return false;
    Check_Dead_Refs();
    // Here players exist before the start event is raised; on the first start the event comes
    // first.
    Create_Players();
    Multiplayer_Call_Started(StartParam(false));
  }
  multiplayer->advance_frame();
  return true;
}

}  // namespace Rollback
