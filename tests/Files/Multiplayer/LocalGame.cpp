/*
 * Fills the shared multiplayerVars, creates the session behind the global `multiplayer` and seats
 * the players in it. The session is made before the player loop because each seat is added through
 * that pointer. Sync test and single player differ only in how the session is started; the frame
 * step and the seating are common to both.
 */
#include "tests/Files/Multiplayer/LocalGame.h"

#include <string>

#include "Files/Base/QJRandom.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Step/Step.h"
#include "Files/Variable/VariableAccess.h"

namespace rollback_test {

void StartRollbackGame(int players, bool syncTest, bool randomInput) {
  using namespace Rollback;
  MultiplayerVars& vars = multiplayerVars;
  g_enableManagedObjects = true;
  Runner_StartRollbackMultiplayerGame();
  vars.game_created = true;
  g_randomSeedGuard = true;
  vars.num_players = players;
  vars.session_type = syncTest ? kSyncTest : kSinglePlayer;
  vars.use_random_input = randomInput;
  // Comes before the session starts, because start_synctest is handed GetInputSize().
  MakeDefaultInputDefinition();
  multiplayer = new rollback_session::Session();
  if (syncTest) {
    multiplayer->start_synctest(multiplayerGetSessionListener(), "kazmer", players, GetInputSize(),
                                vars.use_manual_start, vars.use_player_prefs);
    multiplayer->use_random_input(randomInput);
    SetInRollbackMultiplayer(true);
  } else {
    multiplayer->start_singleplayer(multiplayerGetSessionListener(), vars.use_manual_start,
                                    vars.use_player_prefs);
  }
  SetStepFunction(Multiplayer_Step);
  vars.player_id = 0;
  for (int i = 0; i < players; ++i) {
    PlayerInfo info;
    info.name = "player " + std::to_string(i);
    info.is_guest = i != 0;
    info.status = "JOINED";
    vars.player_info[i] = info;
    rollback_session::Player player;
    // Records count from 0 and session seats from 1: with two players, record 1 is a guest seated
    // as player_num 2, while record 0 is the only local player.
    player.player_type = i == 0 ? rollback_session::PlayerLocal : rollback_session::PlayerRemote;
    player.player_num = i + 1;
    int queue = 0;
    multiplayer->add_player(player, queue);
  }
}

}  // namespace rollback_test
