// The records that cross the session library's front door: result codes,
// the player description given to add_player, the event record handed to
// the listener, and the statistics records.
#pragma once

#include <cstdint>
#include <vector>

namespace rollback_session {

// Results of the session and backend operations. Callers test the value
// only; 2 and 8 are not used.
enum SessionResult : int32_t {
  Failure = -1,  // a spectator fell so far behind that the host's next input was overwritten
  Ok = 0,
  NoSession = 1,           // no backend started
  BadPlayerNumber = 3,     // player number or queue outside the game's players
  PredictionBarrier = 4,   // local input too far ahead of the confirmed frame (spectator: next input missing)
  Unsupported = 5,         // the backend does not offer the operation
  StillSynchronizing = 6,  // the session is not running yet
  RollingBack = 7,         // called while frames are re-simulated
  AlreadyDisconnected = 9,
  SpectatorsFull = 10,
  NotAllowedNow = 11,      // not valid in the current state (prefs off or too late, start before prefs ...)
  FrameNotConfirmed = 12,  // synchronising on a frame whose inputs are not all confirmed
  BadPlayerToken = 13,     // player token not a 36-character identifier
  PrefsTooLarge = 14,      // player preferences above kMaxPrefsBytes
};

constexpr int kMaxPlayers = 4;
constexpr int kMaxSpectators = 32;
constexpr int kMaxPrefsBytes = 800;
constexpr int kChatTextBytes = 128;         // 127 characters and the terminating zero
constexpr int kEventTextBytes = 256;        // 255 characters and the terminating zero
constexpr int kSpectatorPlayerBase = 1000;  // a spectator's player field in DisconnectedFromPlayer

enum PlayerType : int32_t { PlayerLocal = 0, PlayerRemote = 1, PlayerSpectator = 2 };

// Argument of add_player; the backend only reads it.
struct Player {
  int32_t player_type = PlayerLocal;
  int32_t player_num = 0;   // 1-based; the queue index is player_num - 1
  uint32_t ip_address = 0;  // remote players and spectators only
  uint16_t port = 0;
};

enum EventCode : int32_t {
  ConnectedToPlayer = 1000,
  SynchronizingWithPlayer = 1001,
  SynchronizedWithPlayer = 1002,
  GameRunning = 1003,
  DisconnectedFromPlayer = 1004,
  TimeSync = 1005,
  ConnectionInterrupted = 1006,
  ConnectionResumed = 1007,
  GameFull = 1008,
  PlayerAssigned = 1009,
  ClientVersionUnsupported = 1010,
  ProtocolVersionUnsupported = 1011,
  GameEnded = 1012,
  ChatMessage = 1013,
  PreferencesSet = 1014,
  LatencyTooHigh = 1015,
  PlayerJoined = 1016,
};

// Passed to SessionListener::on_event; built on the stack by the library and
// valid only during the call. `player` is present in every form; which union
// member holds the rest depends on `code`.
struct Event {
  int32_t code = 0;
  int32_t player = 0;  // queue index (TimeSync: frames to wait; spectator events: 0, the host)
  union {
    struct {
      int32_t count;
      int32_t total;
    } synchronizing;  // SynchronizingWithPlayer
    struct {
      int32_t timeout_ms;
    } connection_interrupted;  // ConnectionInterrupted
    struct {
      int32_t num_players;
      int32_t start_frame;  // -1, or the frame a late-joining player starts at
    } player_assigned;      // PlayerAssigned
    struct {
      uint8_t reason;
      char text[kEventTextBytes];
    } protocol_unsupported;  // ProtocolVersionUnsupported
    struct {
      char text[kEventTextBytes];
    } game_ended;  // GameEnded
    struct {
      int32_t recipient;  // -1: everyone
      char text[kChatTextBytes];
    } chat;  // ChatMessage
    struct {
      int32_t size;
      uint8_t data[kMaxPrefsBytes];
    } preferences;  // PreferencesSet
    struct {
      int32_t frame;
    } player_joined;  // PlayerJoined
  } u{};
};

// One peer's connection figures (get_network_stats); every field 0 first.
struct NetworkStats {
  int32_t send_queue_length = 0;
  int32_t receive_queue_length = 0;  // always 0
  int32_t round_trip_ms = 0;
  int32_t kbps_sent = 0;
  int32_t local_frame_advantage = 0;
};

// One remote player's entry of Stats::peers, in queue order.
struct PeerStats {
  int32_t queue = 0;
  int32_t local_frame_advantage = 0;
  int32_t round_trip_ms = 0;
  int32_t frame_rate = 0;   // as the peer reported it
  int32_t frame_delay = 0;  // as the peer reported it
};

// Kept inside the Session, all zero at first and refreshed by every idle (only the peer-to-peer
// backend writes it). The engine writes the two state figures itself.
struct Stats {
  int32_t kbps_sent = 0;  // bytes x 8 / elapsed milliseconds since the last refresh
  int32_t kbps_received = 0;
  int32_t packets_sent_per_second = 0;
  int32_t packets_received_per_second = 0;
  int32_t frame_rate = 0;
  int32_t rollback_frames = 0;
  int32_t frame_delay = 0;
  int32_t wait_frames = 0;
  int32_t prediction_barrier_hits = 0;
  int32_t relay_round_trip = 0;
  int32_t local_player = 0;  // -1 while unknown once a backend reports it
  int32_t peer_count = 0;
  int32_t state_instance_bytes = 0;
  int32_t state_instance_count = 0;
  std::vector<PeerStats> peers;  // peer_count entries
};

}  // namespace rollback_session
