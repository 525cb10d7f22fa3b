/*
 * Starts an online game straight from a filled-in OnlineTestStart, without going through a script
 * call. The request is checked, a relay session is started with a listener that also fills in
 * player info, and only then is the session published in the shared multiplayer pointer and the
 * step function switched. Each refusal logs its reason and returns false with that pointer
 * unchanged.
 */
#include "Files/Function/Multiplayer/OnlineTestStart.h"

#include "Files/Base/Console.h"
#include "Files/Function/Multiplayer/RollbackArguments.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/Players.h"
#include "Files/Multiplayer/RollbackListener.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Step/Step.h"

namespace Rollback {

namespace {

// The engine's listener, plus every player's info made as the relay seats
// the local player (before the game's event sees the assignment). The
// records depend on the player index alone, as a user service's would be
// the same on every machine: player 0 is a user, the others guests.
class OnlineTestListener : public KZSessionListener {
 public:
  bool on_event(const rollback_session::Event& event) override {
    if (event.code == rollback_session::PlayerAssigned) {
      const int players = event.u.player_assigned.num_players;
      if (players >= 1 && players <= rollback_session::kMaxPlayers && event.player >= 0 &&
          event.player < players) {
        // With three players this makes the calls (0, false), (1, true) and (2, true), whichever
        // seat is local.
        for (int i = 0; i < players; ++i) set_player_info(static_cast<unsigned>(i), i != 0);
      }
    }
    // Forwarded even when the counts above were out of range, so the engine's own handling sees
    // every event.
    return KZSessionListener::on_event(event);
  }
};

// Lives at namespace scope because the session given its address outlasts the function that starts
// it.
OnlineTestListener onlineTestListener;

}  // namespace

bool StartOnlineGameForTest(const OnlineTestStart& start) {
  if (start.num_players < 1 || start.num_players > 4) {
    dbg_csol->Output("Online test start: %d players, must be 1 to 4.\n", start.num_players);
    return false;
  }
  if (multiplayer != nullptr) {
    dbg_csol->Output("Online test start: a game exists already.\n");
    return false;
  }
  // Must come before GetInputSize, whose result is checked and then passed to the session.
  MakeDefaultInputDefinition();
  const int inputSize = GetInputSize();
  if (inputSize < 1 || inputSize > rollback_session::kGameInputMaxBytes) {
    dbg_csol->Output("Online test start: the input definition takes %d bytes per player.\n", inputSize);
    return false;
  }
  MultiplayerVars& vars = multiplayerVars;
  // Kept in a local until the start succeeds; a refusal deletes it, leaving multiplayer null so
  // another attempt can pass the check above.
  auto* session = new rollback_session::Session();
  const rollback_session::SessionResult started = session->start_relay(
      &onlineTestListener, "kazmer", inputSize, start.relay_session_id, start.relay_address.c_str(),
      start.relay_port, 0, start.player_token.c_str(), vars.use_manual_start, vars.use_player_prefs);
  if (started != rollback_session::Ok) {
    dbg_csol->Output("Online test start: the session refused the player token (result %d).\n",
                     static_cast<int>(started));
    delete session;
    return false;
  }
  MarkGameCreated();
  multiplayer = session;
  multiplayer->set_report_checksum(true);
  // Zero or a negative value leaves the session's own timeout in place.
  if (start.disconnect_timeout_ms > 0) multiplayer->set_disconnect_timeout(start.disconnect_timeout_ms);
  vars.num_players = start.num_players;
  vars.session_type = kOnline;
  SetStepFunction(Multiplayer_Step);
  SetInRollbackMultiplayer(true);
  return true;
}

}  // namespace Rollback
