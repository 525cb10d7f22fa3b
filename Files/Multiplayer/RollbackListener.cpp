/*
 * Connects the session library to the game: the session calls one listener object, which forwards
 * the state callbacks to the saved-state functions and turns events into game changes. on_event
 * makes a parameter object, lets the matching case update multiplayerVars and fill in fields, then
 * hands both code and object to the scripts; GameRunning and TimeSync end before that last step.
 * PlayerAssigned stores the player id, count and start frame that GameRunning later reads. In
 * multiplayerVars.player_instances, -1 marks a listed player without an instance.
 */
#include "Files/Multiplayer/RollbackListener.h"

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/PlayerPrefs.h"
#include "Files/Multiplayer/Players.h"
#include "Files/Multiplayer/SavedState.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/VariableAccess.h"
#include "Platform/Timing.h"

namespace Rollback {

KZSessionListener kzSessionListener;

// The pointer refers to a global object, so whoever receives it must not delete it.
rollback_session::SessionListener* multiplayerGetSessionListener() { return &kzSessionListener; }

namespace {

using rollback_session::Event;

// Only flags change here. This runs inside the session's own on_event callback, and no call is
// made back into the session.
void Leave() {
  multiplayerVars.leave_requested = true;
  multiplayerVars.game_running = false;
}

// The text of an event field, at most its array's size.
std::string Text(const char* field, size_t capacity) { return std::string(field, strnlen(field, capacity)); }

// Starts play from the values already in multiplayerVars. The frame passed on is the one
// PlayerAssigned chose: 0 for a fresh game, or the start frame for a late joiner.
void GameRunning() {
  MultiplayerVars& vars = multiplayerVars;
  dbg_csol->Output("Game is running! You are player %u.\n", static_cast<unsigned>(vars.player_id));
  if (!vars.late_joined) vars.player_instances[vars.player_id] = -1;
  // In a sync test this machine lists every slot itself, since the loop covers 0 to num_players -
  // 1. With two players, entries 0 and 1 both become -1.
  if (vars.session_type == kSyncTest)
    for (int i = 0; i < vars.num_players; ++i) vars.player_instances[i] = -1;
  // These two session types size their input buffers here; PlayerAssigned does the same when a
  // server hands out the player number.
  if (vars.session_type == kSinglePlayer || vars.session_type == kSyncTest)
    InitInputBuffers(vars.num_players);
  vars.game_running = true;
  SetCurrentRollbackFrame(vars.current_frame);
  // A late joiner stops here, so the generator is not seeded again and the managed instances are
  // not started from the beginning.
  if (vars.late_joined) return;
  InitRandom(vars.random_seed);
  StartManagedInstances();
}

// Takes over the seat given by the server. When the numbers are refused nothing in multiplayerVars
// changes, but on_event still raises the script event, with no fields in its parameter object.
void PlayerAssigned(const Event& event, QJObjectBase* param) {
  MultiplayerVars& vars = multiplayerVars;
  const int players = event.u.player_assigned.num_players;
  dbg_csol->Output("Server says you are player %d of total %d players.\n", event.player, players);
  // The count sizes the input buffers: one from outside the game's range is
  // not taken.
  if (players < 1 || players > rollback_session::kMaxPlayers || event.player < 0 || event.player >= players) {
    dbg_csol->Output("Player assignment ignored: player %d of %d is outside the game's players.\n",
                     event.player, players);
    return;
  }
  InitRandom(vars.random_seed);
  vars.current_frame = 0;
  // A negative start frame means the game begins at frame 0. Any other value marks a late join:
  // 600 sets current_frame to 600 and late_joined to true, which makes GameRunning skip its
  // fresh-start steps.
  if (event.u.player_assigned.start_frame >= 0) {
    vars.current_frame = event.u.player_assigned.start_frame;
    vars.late_joined = true;
  }
  vars.player_id = event.player;
  vars.num_players = players;
  vars.connected = true;
  // The delay and latency settings are kept in multiplayerVars and passed on here if a session
  // object exists; without one this step is skipped.
  if (multiplayer != nullptr) {
    multiplayer->set_frame_delay(vars.frame_delay);
    multiplayer->set_extra_network_latency(vars.extra_network_latency);
    if (vars.use_player_prefs && vars.local_prefs.valid)
      multiplayer->set_player_prefs(reinterpret_cast<char*>(vars.local_prefs.data), vars.local_prefs.size);
  }
  InitInputBuffers(players);
  param->Add("player_id", event.player, MEMBER_DEFAULT);
  param->Add("num_players", players, MEMBER_DEFAULT);
}

// Drops the player from the list and destroys its instance if it had one. The status is set even
// for a player who was not listed.
void Disconnected(int player) {
  dbg_csol->Output("Disconnected from player %u.\n", static_cast<unsigned>(player));
  auto found = multiplayerVars.player_instances.find(player);
  if (found != multiplayerVars.player_instances.end()) {
    // The id is copied because erase invalidates the iterator. Erasing comes before the destroy
    // call, so anything that call runs no longer finds the player listed.
    const int id = found->second;
    multiplayerVars.player_instances.erase(found);
    if (id != -1) DoInstanceDestroy(nullptr, nullptr, id, true, false);
  }
  Set_Player_Status(player, status_disconnected);
}

// Sets the time until which the game should wait so that the other side can catch up. The wait is
// frames * 1000000 / fps: 3 frames at 60 fps give 3000000 / 60 = 50000. An fps of 0 gives no wait.
void TimeSync(int frames) {
  const double fps = g_GameTimer.GetFPS();
  // The product is formed unsigned because signed overflow would be undefined. It stays exact up
  // to 2147 frames, as 2147000000 still fits in an int32_t.
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(frames) * 1000000u);
  const double wait = fps > 0 ? static_cast<double>(product) / fps : 0.0;
  timesync_sleep_until = static_cast<int64_t>(static_cast<double>(Timing_Time()) + wait);
}

// Stores a player's preference block under its number and passes the same block to the scripts as
// a value.
void PreferencesSet(const Event& event, QJObjectBase* param) {
  dbg_csol->Output("Preferences set for player %d.\n", event.player);
  PlayerPref pref;
  int32_t size = event.u.preferences.size;
  // The size comes with the event, so it is brought into 0 to sizeof pref.data before memcpy uses
  // it; a size of -5 becomes 0 and one too large becomes the full array.
  if (size < 0) size = 0;
  if (size > static_cast<int32_t>(sizeof pref.data)) size = static_cast<int32_t>(sizeof pref.data);
  pref.size = static_cast<uint32_t>(size);
  pref.valid = true;
  std::memcpy(pref.data, event.u.preferences.data, static_cast<size_t>(size));
  multiplayerVars.player_prefs[event.player] = pref;
  RValue value = PlayerPrefToRValue(pref);
  param->Add("preferences", value, MEMBER_DEFAULT);
  FREE_RValue(&value);
  param->Add("player_id", event.player, MEMBER_DEFAULT);
}

}  // namespace

bool KZSessionListener::save_game_state(unsigned char*& state, int& size, unsigned char*& extra,
                                        int& extra_size) {
  return SaveGameState(state, size, extra, extra_size);
}

bool KZSessionListener::compress_game_state(unsigned char* state, unsigned size, unsigned char*& out,
                                            unsigned& out_size) {
  return CompressGameState(state, size, out, out_size);
}

bool KZSessionListener::load_game_state(unsigned char* state, int size, unsigned char* extra,
                                        int extra_size) {
  return LoadGameState(state, size, extra, extra_size);
}

bool KZSessionListener::decompress_game_state(unsigned char* data, unsigned size, unsigned char*& out,
                                              unsigned& out_size) {
  return DecompressGameState(data, size, out, out_size);
}

bool KZSessionListener::log_game_state(const char* filename, unsigned char* state, int size) {
  return LogGameState(filename, state, size);
}

bool KZSessionListener::log_game_state_diff(unsigned char* a, int a_size, unsigned char* b, int b_size) {
  return LogGameStateDiff(a, a_size, b, b_size);
}

// Must stay array new, because free_buffer releases with array delete. The states, id lists and
// compressed blocks made by the saved-state functions follow the same pairing.
unsigned char* KZSessionListener::allocate_buffer(unsigned size) { return new unsigned char[size]; }

void KZSessionListener::free_buffer(unsigned char* buffer) { delete[] buffer; }

bool KZSessionListener::advance_frame() { return Multiplayer_Step_Advance(); }

// Cases that end in break go on to the script call at the bottom; those that return true are
// handled here alone.
bool KZSessionListener::on_event(const Event& event) {
  QJObjectBase* param = AllocateGenericObject();
  MultiplayerVars& vars = multiplayerVars;
  const int player = event.player;
  switch (event.code) {
    case rollback_session::ConnectedToPlayer:
      dbg_csol->Output("Connected to player %d.\n", player);
      // Listing the player with -1 also makes is_ready_to_start wait for that player's record and
      // avatar sprite.
      vars.player_instances[player] = -1;
      param->Add("player_id", player, MEMBER_DEFAULT);
      break;
    case rollback_session::SynchronizingWithPlayer: {
      const int count = event.u.synchronizing.count;
      const int total = event.u.synchronizing.total;
      // Only the first step is printed, so the percentage is one step's share: a total of 5 prints
      // 20%. The test for 0 avoids a division by zero.
      if (count == 1)
        dbg_csol->Output("Synchronizing with player %d, progress: %d%%\n", player,
                         total != 0 ? 100 / total : 0);
      param->Add("player_id", player, MEMBER_DEFAULT);
      param->Add("count", count, MEMBER_DEFAULT);
      param->Add("total", total, MEMBER_DEFAULT);
      break;
    }
    case rollback_session::SynchronizedWithPlayer:
      dbg_csol->Output("Synchronized with player %d.\n", player);
      param->Add("player_id", player, MEMBER_DEFAULT);
      break;
    case rollback_session::GameRunning:
      GameRunning();
      return true;
    case rollback_session::DisconnectedFromPlayer:
      Disconnected(player);
      param->Add("player_id", player, MEMBER_DEFAULT);
      break;
    case rollback_session::TimeSync:
      // For this event the player field carries the number of frames to wait, not a player number.
      TimeSync(player);
      return true;
    case rollback_session::ConnectionInterrupted:
      dbg_csol->Output("Connection to player %u interrupted, timeout: %d\n", static_cast<unsigned>(player),
                       event.u.connection_interrupted.timeout_ms);
      Set_Player_Status(player, status_interrupted);
      param->Add("player_id", player, MEMBER_DEFAULT);
      param->Add("timeout", event.u.connection_interrupted.timeout_ms, MEMBER_DEFAULT);
      break;
    case rollback_session::ConnectionResumed:
      dbg_csol->Output("Connection to player %u resumed.\n", static_cast<unsigned>(player));
      Set_Player_Status(player, status_resumed);
      param->Add("player_id", player, MEMBER_DEFAULT);
      break;
    case rollback_session::GameFull:
      dbg_csol->Output("Game is full!\n");
      Leave();
      break;
    case rollback_session::PlayerAssigned:
      PlayerAssigned(event, param);
      break;
    case rollback_session::ClientVersionUnsupported:
      dbg_csol->Output("Client version unsupported\n");
      Leave();
      break;
    case rollback_session::ProtocolVersionUnsupported:
      dbg_csol->Output(
          "Unsupported protocol version. Error: %s\n",
          Text(event.u.protocol_unsupported.text, sizeof event.u.protocol_unsupported.text).c_str());
      Leave();
      break;
    case rollback_session::GameEnded:
      dbg_csol->Output("The game has ended. Error: %s\n",
                       Text(event.u.game_ended.text, sizeof event.u.game_ended.text).c_str());
      g_enableManagedObjects = false;
      Runner_EndRollbackMultiplayerGame();
      Leave();
      break;
    case rollback_session::ChatMessage: {
      const std::string text = Text(event.u.chat.text, sizeof event.u.chat.text);
      const int to = event.u.chat.recipient;
      // A recipient of -1 stands for everyone; the scripts receive that same -1 in the field "to".
      if (to == -1) {
        dbg_csol->Output("Received chat message from player %d to everyone: \"%s\".\n", player, text.c_str());
      } else {
        dbg_csol->Output("Received chat message from player %d to %d: \"%s\".\n", player, to, text.c_str());
      }
      param->Add("message", text.c_str(), MEMBER_DEFAULT);
      param->Add("from", player, MEMBER_DEFAULT);
      param->Add("to", to, MEMBER_DEFAULT);
      break;
    }
    case rollback_session::PreferencesSet:
      PreferencesSet(event, param);
      break;
    case rollback_session::LatencyTooHigh:
      dbg_csol->Output("Latency too high, not allowed to join game.\n");
      Leave();
      break;
    case rollback_session::PlayerJoined:
      dbg_csol->Output("Player %d joined the game.\n", player);
      Create_Player(player);
      break;
    // A code without a case still reaches the scripts, with an empty parameter object.
    default:
      break;
  }
  // Comes after the case has run, so a script handler already sees the changed state, such as the
  // new player_id or the leave request.
  Multiplayer_Call_Event(event.code, param);
  return true;
}

bool KZSessionListener::is_ready_to_start() {
  const MultiplayerVars& vars = multiplayerVars;
  // With no players listed there is nobody to wait for. Once the game runs the sprites are no
  // longer looked at, so a later change to them cannot make this answer false.
  if (vars.game_running || vars.player_instances.empty()) return true;
  if (vars.player_info.empty()) return false;
  for (const auto& entry : vars.player_instances) {
    auto info = vars.player_info.find(entry.first);
    if (info == vars.player_info.end()) return false;
    const int64_t index = info->second.avatar_sprite;
    // The index is held in 64 bits. Without this range test the cast below could cut a large value
    // down to the number of some other sprite.
    if (index < 0 || index > 0x7FFFFFFF) return false;
    const CSprite* sprite = Sprite_Data(static_cast<int>(index));
    if (sprite == nullptr || (sprite->i_width == 1 && sprite->i_height == 1)) return false;
  }
  return true;
}

}  // namespace Rollback
