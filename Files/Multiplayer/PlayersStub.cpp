/*
 * Prints console lines in place of building player objects: Create_Players walks the player ids in
 * multiplayerVars.player_instances and passes each to Create_Player, whose short form supplies a
 * null layer.
 */
#include "Files/Multiplayer/PlayersStub.h"

#include "Files/Base/Console.h"
#include "Files/Multiplayer/MultiplayerVars.h"

namespace Rollback {

void Create_Players() {
  dbg_csol->Output("Creating %d player objects in room.\n",
                   static_cast<int>(multiplayerVars.player_instances.size()));
  for (const auto& entry : multiplayerVars.player_instances) Create_Player(nullptr, entry.first);
}

void Create_Player(int player) { Create_Player(nullptr, player); }

void Create_Player(CLayer*, int player) {
  dbg_csol->Output("Creating player object for player %d.\n", player);
  dbg_csol->Output(
      "If player objects are created manually, make sure they are managed or multiplayer may not work "
      "correctly.\n");
}

// The argument is ignored, so callers get undefined whatever the preferences hold.
RValue PlayerPrefToRValue(const PlayerPref&) {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

}  // namespace Rollback
