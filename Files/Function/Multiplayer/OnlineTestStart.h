// An online game started from test programs: what rollback_create_game does
// for an online game on a platform that has the relay service, against a
// relay given by address. Scripts never reach it (rollback_create_game
// refuses online games here); it lets test programs play the engine's
// online path between real processes.
#pragma once

#include <string>

namespace Rollback {

struct OnlineTestStart {
  std::string relay_address = "127.0.0.1";
  unsigned short relay_port = 0;
  unsigned relay_session_id = 0;
  // A 36-character identifier of hexadecimal digits and hyphens.
  std::string player_token;
  int num_players = 2;
  // The silence after which a peer counts as gone; 0 keeps the session's.
  int disconnect_timeout_ms = 0;
};

// Creates the game as rollback_create_game would (managed objects, the
// configuration closed, random seeding refused), starts a relayed session
// that reports its checksums, and installs the rollback step. With no user
// service, every player's info (name, guest flag, placeholder avatar; the same on
// every machine) is made when the relay assigns the local player, so the start's readiness
// check is met. False, with a console line and nothing changed, when the
// count is outside 1 to 4, a game exists, the input definition does not fit,
// or the session refuses the token.
bool StartOnlineGameForTest(const OnlineTestStart& start);

}  // namespace Rollback
