/*
 * Runs a peer-to-peer session by joining the simulation (_sync), one endpoint per player, the
 * spectators and the relay connection over one UDP socket. DelayedInit creates the endpoints once
 * the seats are known, and CheckInitialSync ends the synchronizing phase, before which local input
 * is refused. From then on each frame adds local input, fetches all inputs through SyncInput and
 * ends with IncrementFrame, which polls. DoPoll takes in network events, corrects the simulation
 * and works out the last frame all sides agree on. _local_connect_status, shared with _sync and
 * the endpoints, holds how far each queue's inputs have come and whether it is disconnected.
 */
#include "Files/Multiplayer/Session/Peer2PeerBackend.h"

#include <algorithm>
#include <cstring>

#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"

namespace rollback_session {

namespace {

// A last_frame of -1 means no input yet; PurgeUnconnectedPeers relies on that to spot seats that
// have already played.
ConnectStatus InitialStatus() {
  ConnectStatus status;
  status.disconnected = false;
  status.generation = -1;
  status.last_frame = -1;
  return status;
}

}  // namespace

Peer2PeerBackend::Peer2PeerBackend(SessionListener* listener, int input_size, uint32_t relay_session_id,
                                   uint32_t relay_ip, uint16_t relay_port, int64_t relay_value,
                                   bool manual_start, bool use_prefs)
    : _listener(listener),
      _sync(_local_connect_status),
      _input_size(input_size),
      _relay_session_id(relay_session_id),
      _relay_ip(relay_ip),
      _relay_port(relay_port),
      _manual_start(manual_start),
      _use_prefs(use_prefs),
      _msg(std::make_unique<UdpMsg>()) {
  for (ConnectStatus& status : _local_connect_status) status = InitialStatus();
  // The relay protocol is built on this socket, so the socket is set up first.
  _udp.InitSocket(0, &_poll, this);
  _relay = std::make_unique<UdpRelayProtocol>(&_udp, relay_session_id, relay_ip, relay_port, relay_value,
                                              use_prefs);
  _poll.RegisterLoop(_relay.get());
}

Peer2PeerBackend::~Peer2PeerBackend() = default;

// Null before DelayedInit and for a queue out of range, so callers can pass an unchecked queue
// number.
UdpProtocol* Peer2PeerBackend::Endpoint(int queue) {
  if (!_endpoints || queue < 0 || queue >= _num_players) return nullptr;
  return &_endpoints[size_t(queue)];
}

// The timeouts come from the stored settings, so values chosen before an endpoint existed still
// reach it. Synchronize comes last, when the endpoint is fully set up.
void Peer2PeerBackend::StartEndpoint(UdpProtocol& endpoint, int queue, uint32_t ip, uint16_t port) {
  endpoint.Init(&_udp, _poll, queue, ip, port, _local_connect_status, _join_frames, _relay_session_id);
  endpoint.SetDisconnectTimeout(_disconnect_timeout);
  endpoint.SetDisconnectNotifyStart(_disconnect_notify_start);
  endpoint.Synchronize();
}

bool Peer2PeerBackend::DelayedInit(int num_players, int local_player, uint32_t connected_mask) {
  Log("Delayed Init num_players: %u, local_player: %u.\n", unsigned(num_players), unsigned(local_player));
  // Relay input: refused instead of asserting.
  if (_initialized || num_players <= 0 || num_players > UdpMsg::kMaxPlayers || local_player < 0 ||
      local_player >= num_players) {
    Log("Refusing player assignment: %d players, local player %d.\n", num_players, local_player);
    return false;
  }
  _num_players = num_players;
  _local_player = local_player;
  Sync::Config config;
  config.listener = _listener;
  config.num_prediction_frames = kDefaultPredictionFrames;
  config.num_players = num_players;
  config.input_size = _input_size;
  _sync.Init(config);
  // InputQueue turns a negative request into a delay of 5 frames, the starting value until it is
  // set or adapted.
  _sync.SetFrameDelay(local_player, -1);
  _endpoints = std::make_unique<UdpProtocol[]>(size_t(num_players));
  for (ConnectStatus& status : _local_connect_status) status = InitialStatus();
  std::fill(std::begin(_join_frames), std::end(_join_frames), 0);
  _initialized = true;  // AddPlayer accepts player numbers from here on
  // Each seat, the local one included, is first added as a remote player at the relay's address;
  // the local one is turned into a local endpoint after the loop. Player numbers start at 1 and
  // queues at 0, so seat i becomes player i + 1.
  for (int i = 0; i < num_players; ++i) {
    Player player;
    player.player_type = PlayerRemote;
    player.player_num = i + 1;
    player.ip_address = _relay_ip;
    player.port = _relay_port;
    int queue = 0;
    AddPlayer(player, queue);
  }
  // A mask of 0 disconnects nobody. The purge needs the endpoints and _local_player, so it cannot
  // come earlier.
  if (connected_mask != 0) PurgeUnconnectedPeers(connected_mask);
  UdpProtocol& local = _endpoints[size_t(local_player)];
  // Without a socket owner this endpoint is passed over by the loops that wait for, time or
  // disconnect remote players.
  local.SetSocketOwner(nullptr);
  local.is_local = true;
  return true;
}

// Bit i stands for seat i: with four players and mask 1011 in binary, seat 2 is disconnected.
// Unlike DisconnectPlayerQueue this raises no event and leaves the simulation alone.
void Peer2PeerBackend::PurgeUnconnectedPeers(uint32_t connected_mask) {
  for (int i = 0; i < _num_players; ++i) {
    if ((connected_mask & (1u << i)) != 0) continue;
    // Relay input: the local seat, and a seat that already has inputs, are
    // not for the relay to take away before the game starts.
    if (i == _local_player || _local_connect_status[i].last_frame != -1) {
      Log("Not disconnecting endpoint %u: it is the local one or has inputs.\n", unsigned(i));
      continue;
    }
    Log("Disconnecting endpoint: %u.\n", unsigned(i));
    _endpoints[size_t(i)].Disconnect();
    _local_connect_status[i].disconnected = true;
  }
}

// A spectator is taken only while the session is synchronizing, and queue is then left unwritten.
// For a player, queue receives player_num - 1, so player 3 gets queue 2.
SessionResult Peer2PeerBackend::AddPlayer(Player& player, int& queue) {
  if (player.player_type == PlayerSpectator) {
    if (_num_spectators >= kMaxSpectators) return SpectatorsFull;
    if (!_synchronizing) return NotAllowedNow;
    const int index = _num_spectators++;
    StartEndpoint(_spectators[size_t(index)], UdpProtocol::kSpectatorQueueBase + index, player.ip_address,
                  player.port);
    return Ok;
  }
  if (!_initialized || player.player_num < 1 || player.player_num > _num_players) return BadPlayerNumber;
  queue = player.player_num - 1;
  UdpProtocol& endpoint = _endpoints[size_t(queue)];
  if (player.player_type == PlayerRemote) {
    // A remote player puts the session back into the synchronizing phase, so input is refused
    // until CheckInitialSync has passed again.
    _synchronizing = true;
    StartEndpoint(endpoint, queue, player.ip_address, player.port);
  } else {
    _local_player = queue;
    endpoint.is_local = true;
  }
  return Ok;
}

std::vector<bool> Peer2PeerBackend::GetActivePlayers(int frame) const {
  std::vector<bool> active(size_t(_num_players), false);
  for (int i = 0; i < _num_players; ++i) {
    const UdpProtocol& endpoint = _endpoints[size_t(i)];
    // The comparison is strict: an endpoint that starts at frame 100 counts as active from 101 on.
    // The local seat is active at any frame.
    active[size_t(i)] = endpoint.is_local || (endpoint.IsRunning() && endpoint.StartFrame() < frame);
  }
  return active;
}

// Hands the input to _sync and sends on what was really stored, which may be several records or
// none. If the delay grows from 3 to 5 at frame 10, frames 13, 14 and 15 are stored, all three are
// sent and last_frame becomes 15. If the delay has shrunk and the input was dropped, nothing is
// sent and the answer is still Ok.
SessionResult Peer2PeerBackend::AddLocalInput(int queue, void* values, int size) {
  if (_sync.InRollback()) return RollingBack;
  if (_synchronizing) return StillSynchronizing;
  if (queue < 0 || queue >= _num_players || size <= 0 || size > kGameInputMaxBytes) return BadPlayerNumber;
  GameInput input;
  input.init(values, size);
  AddLocalInputResult added = _sync.AddLocalInput(queue, input, GetActivePlayers(_sync.GetFrameCount()));
  if (added.result != Ok) return added.result;
  if (!added.stored.empty()) {
    const GameInput& last = added.stored.back();
    Log("setting local connect status for local queue %d to (%d, %d).\n", queue, last.generation, last.frame);
    _local_connect_status[queue].generation = last.generation;
    _local_connect_status[queue].last_frame = last.frame;
    // The padding goes out as well, in frame order, so the peers receive this queue without a gap.
    for (const GameInput& stored : added.stored) {
      for (int i = 0; i < _num_players; ++i) {
        if (_endpoints[size_t(i)].IsRunning()) _endpoints[size_t(i)].SendInput(stored);
      }
    }
    if (_sync.GetFrameCount() % kFrameReportInterval == 0) _relay->SendFrameReport(last.frame);
  }
  return Ok;
}

SessionResult Peer2PeerBackend::SyncInput(void* values, int size, int& disconnect_flags) {
  if (_synchronizing) return StillSynchronizing;
  // When a player joins at the next frame, SyncOnFrame has to succeed first. Until it does, the
  // caller gets its result instead of inputs and should ask again for the same frame.
  if (_pending_join_frames.count(_sync.GetFrameCount() + 1) != 0) {
    const SessionResult result = SyncOnFrame(false);
    if (result != Ok) return result;
  }
  disconnect_flags = _sync.SynchronizeInputs(values, size);
  return Ok;
}

SessionResult Peer2PeerBackend::IncrementFrame() {
  const int frame = _sync.GetFrameCount();
  Log("End of frame (%d)...\n", frame);
  // Joins are announced before the counter moves, so the listener hears of them while the last
  // frame without the new player is still current. Several players may join at the same frame, and
  // each gets an event.
  if (_pending_join_frames.count(frame + 1) != 0) {
    for (int i = 0; i < _num_players; ++i) {
      if (_join_frames[i] != frame + 1) continue;
      Event event;
      event.code = PlayerJoined;
      event.player = i;
      event.u.player_joined.frame = frame + 1;
      Raise(event);
    }
    // Erased so that SyncInput stops asking for a synchronisation for this join.
    _pending_join_frames.erase(frame + 1);
  }
  _sync.IncrementFrame();
  DoPoll();
  return Ok;
}

// Succeeds only when _sync does; otherwise nothing here changes and the call can be repeated. With
// reset a new generation has begun, and the endpoints and the per-queue status are brought in line
// with it.
SessionResult Peer2PeerBackend::SyncOnFrame(bool reset) {
  if (!_initialized) return FrameNotConfirmed;
  if (!_sync.SyncOnFrame(reset, GetActivePlayers(_sync.GetFrameCount()))) return FrameNotConfirmed;
  if (reset) {
    const int generation = _sync.GetCurrentGeneration();
    for (int i = 0; i < _num_players; ++i) {
      UdpProtocol& endpoint = _endpoints[size_t(i)];
      if (!endpoint.IsRunning()) continue;
      // A queue whose inputs of the new generation arrived early keeps its own last frame, as
      // InputQueue::DiscardFrames keeps those inputs. The others are set to the current frame.
      if (_local_connect_status[i].generation != generation)
        _local_connect_status[i].last_frame = _sync.GetFrameCount();
      endpoint.OnNewGeneration(generation);
    }
    // A generation's number is the frame it starts at, so checksums begin again from there.
    _next_checksum_frame = generation;
  }
  return Ok;
}

// Does the session's regular work in a fixed order: take in messages and events, correct the
// simulation, then find and pass on the confirmed frame. It stops early while the room is unknown,
// during a rollback, before DelayedInit and while synchronizing.
SessionResult Peer2PeerBackend::DoPoll() {
  if (_relay->CurrentState() != UdpRelayProtocol::RoomInfoReceived) {
    // The relay still needs its messages pumped, or the room information would never arrive.
    _poll.Pump();
    return Ok;
  }
  // A replayed frame that ends in IncrementFrame comes through here too; polling then would bring
  // new inputs into the middle of the replay.
  if (_sync.InRollback()) return Ok;
  _poll.Pump();
  PollUdpRelayProtocolEvents();
  PollUdpProtocolEvents();
  if (!_initialized) return Ok;
  if (_synchronizing) {
    CheckInitialSync();
    return Ok;
  }
  const int frame = _sync.GetFrameCount();
  if (_adaptive_delay && _local_player >= 0 && frame % kAdaptiveDelayInterval == 0)
    _sync.AdjustFrameDelay(_local_player, CalculateAdaptiveFrameDelay());
  // Comes before confirmed inputs are read below, because InputQueue::GetConfirmedInput asserts
  // that the frame lies before the first wrong prediction.
  _sync.CheckSimulation();
  SendGameState();
  if (frame % kFrameRateInterval == 0) {
    _frame_rate.Add(frame, RollbackPlatform::GetCurrentTimeMS());
    for (int i = 0; i < _num_players; ++i) _endpoints[size_t(i)].local_frame_rate = _frame_rate.GetAverage();
  }
  const int delay = _local_player >= 0 ? _sync.GetFrameDelay(_local_player) : 0;
  for (int i = 0; i < _num_players; ++i) _endpoints[size_t(i)].SetLocalFrameDelay(frame, delay);
  // With two players the one peer's word is enough; with more, each peer's view of each queue has
  // to be compared.
  const int confirmed = _num_players > 2 ? PollNPlayers() : Poll2Players();
  // With every queue disconnected there is no frame to confirm: the no-frame
  // value would otherwise be reported, pushed to spectators and confirmed.
  const bool have_confirmed = confirmed >= 0 && confirmed != kNoFrame;
  if (have_confirmed) ReportChecksum(confirmed);
  Log("last confirmed frame in p2p backend is %d.\n", confirmed);
  if (have_confirmed) {
    SendInputsToSpectators(confirmed);
    Log("setting confirmed frame in sync to %d.\n", confirmed);
    _sync.SetLastConfirmedFrame(confirmed);
  }
  // Looks at pacing once per interval, even when no wait comes out of it. The largest
  // recommendation among the remote endpoints wins, so this side waits for the peer that is
  // furthest behind.
  if (frame > _next_timesync_frame) {
    _next_timesync_frame = frame + kTimeSyncIntervalFrames;
    int wait = 0;
    for (int i = 0; i < _num_players; ++i) {
      UdpProtocol& endpoint = _endpoints[size_t(i)];
      if (endpoint.IsRunning() && endpoint.HasSocketOwner())
        wait = std::max(wait, endpoint.RecommendFrameDelay());
    }
    if (wait > 0) {
      _total_wait_frames += wait;
      Event event;
      event.code = TimeSync;
      // For TimeSync the player field carries the number of frames to wait, not a player.
      event.player = wait;
      Raise(event);
    }
  }
  return Ok;
}

// Passes through its conditions in order and returns at the first that is unmet, so it can be
// called at any time; polls, finished synchronisations and disconnects all do so. The last step
// clears _synchronizing and lets input through.
void Peer2PeerBackend::CheckInitialSync() {
  if (!_initialized || !_synchronizing) return;
  if ((_manual_start || _use_prefs) && !_game_started) return;
  if (!_have_game_state) return;
  for (int i = 0; i < _num_players; ++i) {
    const UdpProtocol& endpoint = _endpoints[size_t(i)];
    // The local seat has no socket and a disconnected one will not answer, so neither may hold up
    // the start.
    if (!endpoint.HasSocketOwner() || _local_connect_status[i].disconnected) continue;
    if (!endpoint.IsRunning()) return;
  }
  // A spectator that went away does not hold the game back.
  for (int i = 0; i < _num_spectators; ++i) {
    const UdpProtocol& spectator = _spectators[size_t(i)];
    if (spectator.CurrentState() != UdpProtocol::Disconnected && !spectator.IsRunning()) return;
  }
  if (_listener != nullptr && !_listener->is_ready_to_start()) return;
  // Reached with _game_started unset only without manual start and preferences, as the check at
  // the top returns otherwise. A later call goes on once the flag is set.
  if (!_game_started) {
    // The request is reliable: once is enough (asking on every poll would
    // queue a new request, with a new sequence number, each time).
    if (!_start_requested) {
      _start_requested = true;
      _relay->SendStartGameRequest(GetConnectedPeers());
    }
    return;
  }
  // A player added later sets _synchronizing again and brings control back here; GameRunning must
  // not be raised a second time.
  if (!_running_reported) {
    _running_reported = true;
    Event event;
    event.code = GameRunning;
    Raise(event);
  }
  _synchronizing = false;
}

// Answers the lowest last frame over the queues still connected here: with 20 for the local queue
// and 17 for the remote one, frame 17 is confirmed. If none is connected the start value kNoFrame
// comes back, which DoPoll filters out.
int Peer2PeerBackend::Poll2Players() {
  int total_min_confirmed = kNoFrame;
  for (int i = 0; i < _num_players; ++i) {
    UdpProtocol& endpoint = _endpoints[size_t(i)];
    bool queue_connected = true;
    if (endpoint.IsRunning()) {
      int ignore = 0;
      // The peer is asked about its own queue, just to learn whether it has left; the frame it
      // reports is not needed with two players.
      queue_connected = endpoint.GetPeerConnectStatus(i, &ignore);
    }
    if (!_local_connect_status[i].disconnected)
      total_min_confirmed = std::min(total_min_confirmed, _local_connect_status[i].last_frame);
    Log("  local endp: connected = %d, last_received = %d, total_min_confirmed = %d.\n",
        int(!_local_connect_status[i].disconnected), _local_connect_status[i].last_frame,
        total_min_confirmed);
    if (!queue_connected && !_local_connect_status[i].disconnected) {
      Log("disconnecting i %d by remote request.\n", i);
      DisconnectPlayerQueue(i, total_min_confirmed);
    }
    Log("  total_min_confirmed = %d.\n", total_min_confirmed);
  }
  return total_min_confirmed;
}

// For each queue, takes the lowest last frame among the reports of all running peers and this
// side's own count, then the lowest over the connected queues. If two peers have queue 2 up to 40
// and 37 and this side has it up to 39, the queue counts up to 37, since one peer lacks the rest.
int Peer2PeerBackend::PollNPlayers() {
  int total_min_confirmed = kNoFrame;
  for (int queue = 0; queue < _num_players; ++queue) {
    bool queue_connected = true;
    int queue_min_confirmed = kNoFrame;
    Log("considering queue %d.\n", queue);
    for (int i = 0; i < _num_players; ++i) {
      UdpProtocol& endpoint = _endpoints[size_t(i)];
      if (!endpoint.IsRunning()) {
        Log("  endpoint %d: ignoring... not running.\n", i);
        continue;
      }
      int last_received = -1;
      const bool connected = endpoint.GetPeerConnectStatus(queue, &last_received);
      // One peer that reports the queue as gone is enough to drop it here as well.
      queue_connected = queue_connected && connected;
      queue_min_confirmed = std::min(queue_min_confirmed, last_received);
      Log("  endpoint %d: connected = %d, last_received = %d, queue_min_confirmed = %d.\n", i, int(connected),
          last_received, queue_min_confirmed);
    }
    const ConnectStatus& local = _local_connect_status[queue];
    // After a local disconnect the stored last_frame is the cut-off, not a count of received
    // inputs, so it does not limit the minimum.
    if (!local.disconnected) queue_min_confirmed = std::min(queue_min_confirmed, local.last_frame);
    Log("  local endp: connected = %d, last_received = %d, queue_min_confirmed = %d.\n",
        int(!local.disconnected), local.last_frame, queue_min_confirmed);
    if (queue_connected) {
      total_min_confirmed = std::min(total_min_confirmed, queue_min_confirmed);
    } else if (!local.disconnected || local.last_frame > queue_min_confirmed) {
      // Also reached for a queue already dropped here when a peer received less of it. If this
      // side cut it at 30 and a peer has only 28, it is cut again at 28, so that all sides stop
      // using its inputs at the same frame.
      Log("disconnecting queue %d by remote request.\n", queue);
      DisconnectPlayerQueue(queue, queue_min_confirmed);
    }
    Log("  total_min_confirmed = %d.\n", total_min_confirmed);
  }
  return total_min_confirmed;
}

// Dropping the local player means leaving: all remote queues are disconnected. Dropping another
// player cuts that queue at the last frame received from it.
SessionResult Peer2PeerBackend::DisconnectPlayer(int queue) {
  if (queue < 0 || queue >= _num_players) return BadPlayerNumber;
  if (_local_connect_status[queue].disconnected) return AlreadyDisconnected;
  if (queue == _local_player) {
    const int current = _sync.GetFrameCount();
    Log("Disconnecting local player %d at frame %d by user request.\n", queue,
        _local_connect_status[queue].last_frame);
    // Passing the current frame as the cut-off means DisconnectPlayerQueue has nothing to simulate
    // again.
    for (int i = 0; i < _num_players; ++i) {
      if (_endpoints[size_t(i)].HasSocketOwner() && !_local_connect_status[i].disconnected)
        DisconnectPlayerQueue(i, current);
    }
    // The local seat is out as well, so that a repeated call is answered as
    // one (its endpoint has no socket, so the loop above never reaches it).
    _local_connect_status[queue].disconnected = true;
  } else {
    Log("Disconnecting queue %d at frame %d by user request.\n", queue,
        _local_connect_status[queue].last_frame);
    DisconnectPlayerQueue(queue, _local_connect_status[queue].last_frame);
  }
  return Ok;
}

void Peer2PeerBackend::DisconnectPlayerQueue(int queue, int syncto) {
  const int current = _sync.GetFrameCount();
  _endpoints[size_t(queue)].Disconnect();
  Log("Changing queue %d local connect status for last frame from %d to %d on disconnect request (current: "
      "%d).\n",
      queue, _local_connect_status[queue].last_frame, syncto, current);
  // Updated before AdjustSimulation, so the replay already sees the queue as disconnected with its
  // new last frame.
  _local_connect_status[queue].disconnected = true;
  _local_connect_status[queue].last_frame = syncto;
  // With the cut-off at 46 and the current frame 50, the frames after 46 ran on inputs that no
  // longer count and are corrected. A cut-off at the current frame, or a negative one, leaves
  // nothing to correct.
  if (syncto >= 0 && syncto < current) {
    Log("adjusting simulation to account for the fact that %d disconnected @ %d.\n", queue, syncto);
    _sync.AdjustSimulation(syncto);
    Log("finished adjusting simulation.\n");
  }
  Event event;
  event.code = DisconnectedFromPlayer;
  event.player = queue;
  Raise(event);
  // The queue just dropped may have been the last one the start was waiting for.
  CheckInitialSync();
}

// Sends each confirmed frame once and in order; _next_spectator_frame remembers where to go on.
// All players' inputs travel as one record, so two players with 4 bytes each make 8 bytes.
void Peer2PeerBackend::SendInputsToSpectators(int confirmed) {
  if (_num_spectators == 0) return;
  const int bytes = _num_players * _input_size;
  while (_next_spectator_frame <= confirmed) {
    Log("pushing frame %d to spectators.\n", _next_spectator_frame);
    uint8_t confirmed_inputs[kMaxPlayers * kGameInputMaxBytes];
    _sync.GetConfirmedInputs(confirmed_inputs, int(sizeof confirmed_inputs), _next_spectator_frame);
    GameInput input;
    input.init(confirmed_inputs, std::clamp(bytes, 1, kGameInputMaxBytes));
    input.frame = _next_spectator_frame;
    // The spectator ignores it, but a generation of -1 would read as a
    // stale input everywhere else.
    input.generation = _sync.GetCurrentGeneration();
    for (int i = 0; i < _num_spectators; ++i) _spectators[size_t(i)].SendInput(input);
    ++_next_spectator_frame;
  }
}

void Peer2PeerBackend::PollUdpProtocolEvents() {
  UdpProtocol::Event event;
  for (int i = 0; i < _num_players; ++i) {
    while (_endpoints[size_t(i)].GetEvent(event)) OnUdpProtocolPeerEvent(event, i);
  }
  for (int i = 0; i < _num_spectators; ++i) {
    while (_spectators[size_t(i)].GetEvent(event)) OnUdpProtocolSpectatorEvent(event, i);
  }
}

void Peer2PeerBackend::OnUdpProtocolPeerEvent(const UdpProtocol::Event& event, int queue) {
  // Comes before the event is passed on, because that can end the synchronizing phase.
  if (event.type == UdpProtocol::Event::Synchronized) SendStoredLocalInputs(queue);
  OnUdpProtocolEvent(event, queue);
  if (event.type == UdpProtocol::Event::Input) {
    ConnectStatus& status = _local_connect_status[queue];
    // The cut-off of a disconnected queue is settled, and a late input must not move last_frame
    // past it.
    if (status.disconnected) return;
    GameInput input = event.input;
    // Outside input: an input of an older generation that does not continue
    // the queue is dropped instead of ending the process.
    if (input.generation < status.generation && input.frame != status.last_frame + 1) {
      Log("Dropping input of queue %d: generation %d older than %d.\n", queue, input.generation,
          status.generation);
      return;
    }
    _sync.AddRemoteInput(queue, input);
    Log("setting remote connect status for queue %d to %d\n", queue, input.frame);
    // Updated after _sync has taken the input, so the confirmed frame never counts one that is not
    // stored yet.
    status.generation = input.generation;
    status.last_frame = input.frame;
  } else if (event.type == UdpProtocol::Event::Disconnected) {
    // A queue that was dropped before gets AlreadyDisconnected here, so the listener hears of it
    // once.
    DisconnectPlayer(queue);
  }
}

void Peer2PeerBackend::OnUdpProtocolSpectatorEvent(const UdpProtocol::Event& event, int index) {
  // The base keeps spectator numbers apart from queue numbers in the events.
  const int player = kSpectatorPlayerBase + index;
  OnUdpProtocolEvent(event, player);
  if (event.type == UdpProtocol::Event::Disconnected) {
    _spectators[size_t(index)].Disconnect();
    Event out;
    out.code = DisconnectedFromPlayer;
    out.player = player;
    Raise(out);
  }
}

// A player joining at a frame this side already stored local inputs for
// (they go ahead of the frame by the input delay) never got them: the
// endpoint only takes inputs while running. They go out first, once it
// runs; without them the joiner would fill the gap with blank inputs and
// never agree with the others again.
void Peer2PeerBackend::SendStoredLocalInputs(int queue) {
  UdpProtocol& endpoint = _endpoints[size_t(queue)];
  const int start = endpoint.StartFrame();
  // A start frame of 0 means the peer was there from the beginning and has missed nothing.
  if (start <= 0 || !endpoint.IsRunning()) return;
  for (int i = 0; i < _num_players; ++i) {
    if (!_endpoints[size_t(i)].is_local) continue;
    const InputQueue& local = _sync.Queue(i);
    // If the player joins at 100 and this side, at frame 97 with a delay of 5, has stored inputs
    // up to 102, then 100 to 102 are sent here.
    for (int frame = start; frame <= local.GetLastAddedFrame(); ++frame) {
      GameInput input;
      // Stops at the first frame the queue no longer holds, as later ones would reach the peer
      // with a gap.
      if (!local.GetConfirmedInput(frame, &input)) break;
      endpoint.SendInput(input);
    }
  }
}

// Turns endpoint events into listener events. Input and Disconnected fall through to the default,
// because the peer and spectator handlers deal with them after this call.
void Peer2PeerBackend::OnUdpProtocolEvent(const UdpProtocol::Event& event, int player) {
  Event out;
  out.player = player;
  switch (event.type) {
    case UdpProtocol::Event::Connected:
      out.code = ConnectedToPlayer;
      Raise(out);
      break;
    case UdpProtocol::Event::Synchronizing:
      out.code = SynchronizingWithPlayer;
      out.u.synchronizing.count = event.count;
      out.u.synchronizing.total = event.total;
      Raise(out);
      break;
    case UdpProtocol::Event::Synchronized:
      out.code = SynchronizedWithPlayer;
      Raise(out);
      // This peer may have been the last one awaited, so the start need not wait for the next
      // poll.
      CheckInitialSync();
      break;
    case UdpProtocol::Event::NetworkInterrupted:
      out.code = ConnectionInterrupted;
      out.u.connection_interrupted.timeout_ms = event.disconnect_timeout;
      Raise(out);
      break;
    case UdpProtocol::Event::NetworkResumed:
      out.code = ConnectionResumed;
      Raise(out);
      break;
    default:
      break;
  }
}

void Peer2PeerBackend::Raise(Event& event) {
  if (_listener != nullptr) _listener->on_event(event);
}

// Reads the datagram into the one reused message and gives it to the first endpoint that claims
// it, players before spectators. What cannot be read or is claimed by nobody is dropped. Players
// reached through the relay share its address and port, so HandlesMsg is given the message as well
// as the sender.
void Peer2PeerBackend::OnMsg(sockaddr_in& from, const uint8_t* data, int len) {
  if (!UdpMsg::Read(data, len, *_msg)) return;
  for (int i = 0; i < _num_players; ++i) {
    UdpProtocol& endpoint = _endpoints[size_t(i)];
    if (endpoint.HandlesMsg(from, *_msg)) {
      endpoint.OnMsg(*_msg, len);
      return;
    }
  }
  for (int i = 0; i < _num_spectators; ++i) {
    UdpProtocol& spectator = _spectators[size_t(i)];
    if (spectator.HandlesMsg(from, *_msg)) {
      spectator.OnMsg(*_msg, len);
      return;
    }
  }
}

SessionResult Peer2PeerBackend::GetNetworkStats(NetworkStats& stats, int queue) {
  // Cleared first, so an unknown queue yields default values together with Ok.
  stats = NetworkStats{};
  if (UdpProtocol* endpoint = Endpoint(queue)) endpoint->GetNetworkStats(stats);
  return Ok;
}

// A negative value hands the delay to DoPoll, which adjusts it at intervals; any other value ends
// that and fixes the delay.
SessionResult Peer2PeerBackend::SetFrameDelay(int frames) {
  _adaptive_delay = frames < 0;
  if (frames >= 0 && _initialized && _local_player >= 0) _sync.SetFrameDelay(_local_player, frames);
  return Ok;
}

SessionResult Peer2PeerBackend::SetDisconnectTimeout(int ms) {
  // Kept for endpoints started later, which read it in StartEndpoint. Before DelayedInit there are
  // no players, so the loop does nothing.
  _disconnect_timeout = ms;
  for (int i = 0; i < _num_players; ++i)
    if (_endpoints[size_t(i)].HasSocketOwner()) _endpoints[size_t(i)].SetDisconnectTimeout(ms);
  return Ok;
}

SessionResult Peer2PeerBackend::SetDisconnectNotifyStart(int ms) {
  // Remembered for later endpoints in the same way as the disconnect timeout.
  _disconnect_notify_start = ms;
  for (int i = 0; i < _num_players; ++i)
    if (_endpoints[size_t(i)].HasSocketOwner()) _endpoints[size_t(i)].SetDisconnectNotifyStart(ms);
  return Ok;
}

SessionResult Peer2PeerBackend::SetReportChecksum(bool report) {
  _report_checksums = report;
  return Ok;
}

SessionResult Peer2PeerBackend::SetExtraNetworkLatency(int ms) {
  _relay->SetExtraLatency(ms);
  for (int i = 0; i < _num_players; ++i)
    if (_endpoints[size_t(i)].IsRunning()) _endpoints[size_t(i)].SetSendLatency(ms);
  return Ok;
}

SessionResult Peer2PeerBackend::SetPlayerToken(const char* token) { return _relay->SetPlayerToken(token); }

int Peer2PeerBackend::GetLastConfirmedFrame() { return _sync.GetLastConfirmedFrame(); }

}  // namespace rollback_session
