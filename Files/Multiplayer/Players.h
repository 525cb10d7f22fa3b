// The player objects of a rollback game: one instance of the object the
// script named for each player, made on the player layer when the game
// starts running, after every room change and when a player joins, with the
// player's identity as instance variables set before its create event runs.
// Also the per-player records behind them (name, avatar, status).
#pragma once

#include <string>

class CInstance;
class CLayer;
class QJObjectBase;

namespace Rollback {

// The player layer of the current room ("Instances" unless the script named
// one); null after raising the script error when the room has none.
CLayer* GetPlayerLayer();
// One player object on `layer` for the player index.
void Create_Player(CLayer* layer, int player);
// The same on the player layer.
void Create_Player(int player);
// A player object for every entry of player_instances, in player order.
void Create_Players();
// Whether a usable player object was defined (a console line when not).
bool Is_Player_Config_Valid();
void Set_Player_Status(int player, const std::string& status);

// "player_local" tells each machine which player object is its own, so it
// differs between machines while the game itself does not. The saved state
// holds it as false on every machine (states of two machines stay
// comparable, and a state sent to another machine carries no sender's view);
// loading a state sets it again from this machine's player.
constexpr char kLocalPlayerMember[] = "player_local";
// Whether the instance is one of the game's player objects: an instance of
// the defined player object carrying its player_id.
bool IsPlayerObject(CInstance* instance);
// Sets "player_local" of every player object of the room from its player_id.
void RefreshLocalPlayerFlags();

// Makes or refreshes the player's record: "player <n>", a placeholder avatar
// sprite, status "JOINED".
void set_player_info(unsigned player, bool guest);
// The player's identity as a script struct; a bad index or a missing record
// of an online player is a script error.
QJObjectBase* CreateInfoStruct(int player);

}  // namespace Rollback
