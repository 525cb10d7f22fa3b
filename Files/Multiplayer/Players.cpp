/*
 * Creates the player objects of a rollback game and keeps the records that describe them.
 * Create_Players resolves the layer once and runs Create_Player for each entry; that places the
 * instance, notes its id, sets the identity variables and then performs the creation events.
 * AddIdentity serves both these instances and the struct from CreateInfoStruct, so scripts find
 * the same keys in either. RefreshLocalPlayerFlags recognises player objects later by object index
 * and player_id, not by the ids noted at creation.
 */
#include "Files/Multiplayer/Players.h"

#include "Files/Base/Console.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/PlayerPrefs.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Sprite/SpriteTable.h"

namespace Rollback {

namespace {

constexpr char kManualObjects[] =
    "If player objects are created manually, make sure they are managed or multiplayer may not work "
    "correctly.\n";

// A player without a record is only expected where every player sits at
// this machine: a one-player game or a sync test.
bool LocalPlayersOnly() {
  return multiplayerVars.num_players == 1 || multiplayerVars.session_type == kSyncTest;
}

// Null means no record. A result points into the map and is valid until that entry is erased.
const PlayerInfo* InfoOf(int player) {
  auto found = multiplayerVars.player_info.find(player);
  return found != multiplayerVars.player_info.end() ? &found->second : nullptr;
}

// The identity keys shared by the info struct and the player objects, after
// the name. A player without a record reads as a guest-less blank one.
void AddIdentity(QJObjectBase* target, const PlayerInfo* info) {
  // The blank record gives an empty URL and user id, sprite -1 and type "User".
  static const PlayerInfo blank;
  const PlayerInfo& record = info != nullptr ? *info : blank;
  target->Add("player_avatar_url", record.avatar_url.c_str(), MEMBER_DEFAULT);
  target->Add("player_avatar_sprite", static_cast<long long>(record.avatar_sprite), MEMBER_DEFAULT);
  target->Add("player_type", record.is_guest ? "Guest" : "User", MEMBER_DEFAULT);
  target->Add("player_user_id", record.user_id.c_str(), MEMBER_DEFAULT);
}

// The player index a player object carries: an instance of the defined
// player object with a numeric "player_id".
bool PlayerIdOf(CInstance* instance, int& player) {
  const int object = multiplayerVars.player_object;
  // The object index must match exactly, so an instance of a child object does not count as a
  // player object.
  if (instance == nullptr || object == -1 || instance->i_objindex != object) return false;
  const RValue* id = AsObject(instance)->FindValue("player_id");
  if (id == nullptr) return false;
  switch (id->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // Scripts may have stored the id as a real, so it is cut to an integer: 1.0 gives player 1.
      // Kinds not listed here, such as a string, make the instance no player object.
      player = static_cast<int>(id->val);
      return true;
    case VALUE_INT32:
      player = id->v32;
      return true;
    case VALUE_INT64:
      player = static_cast<int>(id->v64);
      return true;
    default:
      return false;
  }
}

std::string LocalName(int player) { return "local player " + std::to_string(player); }

}  // namespace

CLayer* GetPlayerLayer() {
  const std::string& name = multiplayerVars.player_layer;
  // With no current room the layer stays null and ends in the same script error as a missing
  // layer.
  CLayer* layer = Run_Room != nullptr
                      ? CLayerManager::GetLayerFromName(Run_Room, name.empty() ? "Instances" : name.c_str())
                      : nullptr;
  if (layer == nullptr)
    QJError(
        "Could not get the layer to create players. You should pass layer name to the rollback_define_player "
        "function or create Instances layer.");
  return layer;
}

void Create_Player(CLayer* layer, int player) {
  dbg_csol->Output("Creating player object for player %d.\n", player);
  const int object = multiplayerVars.player_object;
  if (object == -1) {
    dbg_csol->Output(kManualObjects);
    return;
  }
  if (!Object_Exists(object)) {
    dbg_csol->Output("Could not find the provided player object: %d.\n", object);
    return;
  }
  if (layer == nullptr || Run_Room == nullptr) return;
  CInstance* instance = Run_Room->AddInstance(0.0f, 0.0f, layer, object);
  if (instance == nullptr) return;
  if (!instance->Is(INSTANCE_MANAGED))
    QJError("Player objects must be managed when running multiplayer games.");
  // Noted before any event runs, so scripts called from the creation events already find this
  // instance under its player.
  multiplayerVars.player_instances[player] = instance->i_id;

  QJObjectBase* self = AsObject(instance);
  const PlayerInfo* info = InfoOf(player);
  if (info == nullptr && !LocalPlayersOnly()) {
    QJError("Failed to get user info for player_id %d.", player);
    return;
  }
  // The variables from here on are set before the events below, because the create event may read
  // them. The temporary made by LocalName lives until the end of this statement, long enough for
  // the call.
  self->Add("player_name", info != nullptr ? info->name.c_str() : LocalName(player).c_str(), MEMBER_DEFAULT);
  self->Add("player_id", player, MEMBER_DEFAULT);
  // Compares with this machine's own player: where player_id is 1, the object of player 1 gets
  // true and that of player 0 gets false.
  self->Add(kLocalPlayerMember, player == multiplayerVars.player_id, MEMBER_DEFAULT);
  AddIdentity(self, info);
  auto prefs = multiplayerVars.player_prefs.find(player);
  RValue value;
  if (prefs != multiplayerVars.player_prefs.end()) {
    value = PlayerPrefToRValue(prefs->second);
  } else {
    // Without stored preferences the variable is still added, as undefined, so scripts can read it
    // for any player created here.
    RValue_SetUndefined(&value);
  }
  self->Add("player_prefs", value, MEMBER_DEFAULT);
  FREE_RValue(&value);

  // When the pre-create event reports false, the instance is left without INSTANCE_CREATED and its
  // create event is skipped. Otherwise the flag is already set while the create event runs.
  if (!Perform_Event(instance, instance, EVENT_PRE_CREATE, 0)) return;
  instance->i_flags |= INSTANCE_CREATED;
  Perform_Event(instance, instance, EVENT_CREATE, 0);
}

void Create_Player(int player) {
  CLayer* layer = GetPlayerLayer();
  // GetPlayerLayer has already raised the script error.
  if (layer == nullptr) return;
  Create_Player(layer, player);
}

void Create_Players() {
  dbg_csol->Output("Creating %d player objects in room.\n",
                   static_cast<int>(multiplayerVars.player_instances.size()));
  CLayer* layer = GetPlayerLayer();
  if (layer == nullptr) return;
  // Creation may run scripts; walk a copy of the players.
  std::vector<int> players;
  // The map is ordered by key, so players 2, 0 and 1 are created as 0, 1, 2 whatever order they
  // joined in.
  for (const auto& entry : multiplayerVars.player_instances) players.push_back(entry.first);
  for (int player : players) Create_Player(layer, player);
}

bool Is_Player_Config_Valid() {
  const int object = multiplayerVars.player_object;
  if (object == -1) {
    dbg_csol->Output(kManualObjects);
    return false;
  }
  if (Object_Exists(object)) return true;
  dbg_csol->Output("Could not find the provided player object: %d.\n", object);
  return false;
}

bool IsPlayerObject(CInstance* instance) {
  int player = 0;
  return PlayerIdOf(instance, player);
}

void RefreshLocalPlayerFlags() {
  // The walk uses a finished list, so adding variables does not disturb the instance iteration.
  for (CInstance* instance : LivingManagedInstances()) {
    int player = 0;
    if (!PlayerIdOf(instance, player)) continue;
    QJObjectBase* self = AsObject(instance);
    // Only a flag that is already there is refreshed; an instance with a player_id but no such
    // variable gains none.
    if (self->FindValue(kLocalPlayerMember) != nullptr)
      self->Add(kLocalPlayerMember, player == multiplayerVars.player_id, MEMBER_DEFAULT);
  }
}

void Set_Player_Status(int player, const std::string& status) {
  // Looks up without inserting: a status for an unknown player is dropped, since a blank entry
  // would pass for a real record in InfoOf.
  auto found = multiplayerVars.player_info.find(player);
  if (found != multiplayerVars.player_info.end()) found->second.status = status;
}

void set_player_info(unsigned player, bool guest) {
  // Indexing creates the record on first use. For a player who already has one, the fields below
  // are overwritten so nothing of the earlier identity remains.
  PlayerInfo& info = multiplayerVars.player_info[static_cast<int32_t>(player)];
  info.name = "player " + std::to_string(player);
  info.avatar_url.clear();
  info.status = "JOINED";
  info.is_guest = guest;
  info.user_id.clear();
  const int sprite = Sprite_AddEmpty();
  if (sprite >= 0) Sprite_CreatePlaceholder(sprite);
  // A negative result is stored as it is and gets no placeholder image.
  info.avatar_sprite = sprite;
}

QJObjectBase* CreateInfoStruct(int player) {
  // Valid indices run from 0 to num_players - 1, so a two-player game accepts 0 and 1.
  if (player < 0 || player >= multiplayerVars.num_players) {
    QJError("Info player_id %d is out of range.", player);
    return nullptr;
  }
  const PlayerInfo* info = InfoOf(player);
  // In a one-player game or a sync test a missing record is no error; the struct then carries the
  // "local player" name and the blank identity.
  if (info == nullptr && !LocalPlayersOnly()) {
    QJError("Failed to get user info for player_id %d.", player);
    return nullptr;
  }
  // The struct is not registered with the collector here; one that must outlast the current event
  // needs what SetEventParam does.
  QJObjectBase* result = AllocateGenericObject();
  result->Add("player_name", info != nullptr ? info->name.c_str() : LocalName(player).c_str(),
              MEMBER_DEFAULT);
  AddIdentity(result, info);
  return result;
}

}  // namespace Rollback
