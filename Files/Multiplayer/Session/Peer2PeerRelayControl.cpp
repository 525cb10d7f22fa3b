// The part of the peer-to-peer backend the relay steers: player assignment,
// the start of the game, chat and preferences, dropping and late joining of
// players with the transfer of a saved state, checksum reports, the
// adaptive input delay and the statistics.
#include <algorithm>
#include <cstring>

#include "Files/Multiplayer/Session/Peer2PeerBackend.h"
#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"

namespace rollback_session {

namespace {

// A seat nothing has been received for yet: with last_frame at -1, frame 0 is the next one
// expected.
ConnectStatus FreshStatus() {
  ConnectStatus status;
  status.disconnected = false;
  status.generation = -1;
  status.last_frame = -1;
  return status;
}

// Cuts the text to the smallest of the array less one, max_chars and the text's own length, and
// then terminates it. `from` must itself be terminated, since strlen reads it before either limit
// applies.
template <size_t N>
void CopyTerminated(char (&to)[N], const char* from, size_t max_chars) {
  const size_t n = std::min({N - 1, max_chars, std::strlen(from)});
  std::memcpy(to, from, n);
  to[n] = '\0';
}

}  // namespace

void Peer2PeerBackend::OnRelayMsg(sockaddr_in& from, UdpRelayMsg* msg, int len) {
  (void)len;
  Log("Received relay msg: %u, type: %u.\n", msg->hdr.message_id, unsigned(msg->hdr.type));
  // Only the relay may steer the session.
  if (!_relay->HandlesMsg(from)) {
    Log("Ignoring relay msg from a sender that is not the relay.\n");
    return;
  }
  _relay->OnMsg(*msg);
}

// Drains the relay connection's events in order until GetEvent has none left.
void Peer2PeerBackend::PollUdpRelayProtocolEvents() {
  UdpRelayProtocol::Event event;
  while (_relay->GetEvent(event)) OnUdpRelayProtocolEvent(event);
}

// With three players, seat 0 local and only seat 2 connected, the result is binary 101, or 5.
// Without players the loop does not run and the result is 0, so the endpoint array is not touched.
uint32_t Peer2PeerBackend::GetConnectedPeers() const {
  uint32_t peers = 0;
  for (int i = 0; i < _num_players; ++i) {
    const UdpProtocol& endpoint = _endpoints[size_t(i)];
    if (endpoint.is_local || endpoint.IsConnected()) peers |= 1u << i;
  }
  return peers;
}

// Cases that break have filled `out` and reach the Raise at the end. Cases that return have done
// their work on the session or dropped the event, and raise nothing here.
void Peer2PeerBackend::OnUdpRelayProtocolEvent(const UdpRelayProtocol::Event& event) {
  using RelayEvent = UdpRelayProtocol::Event;
  Event out;
  switch (event.type) {
    case RelayEvent::kConnected:
      OnPlayersAssigned(event);
      return;
    case RelayEvent::kConnectionRejected:
      out.code = ClientVersionUnsupported;
      break;
    case RelayEvent::kGameFull:
      out.code = GameFull;
      break;
    case RelayEvent::kHighLatency:
      out.code = LatencyTooHigh;
      break;
    case RelayEvent::kStartGame:
      // A start that arrives while the session is already running changes nothing.
      if (!_synchronizing) return;
      _game_started = true;
      // The started flag and the relay's mask of peers are applied before CheckInitialSync, so
      // that it judges the session with both in place.
      PurgeUnconnectedPeers(event.peers);
      CheckInitialSync();
      return;
    case RelayEvent::kEndGame:
      out.code = GameEnded;
      CopyTerminated(out.u.game_ended.text, event.message, kEventTextBytes - 1);
      break;
    case RelayEvent::kNotSupportedProtocolVersion:
      out.code = ProtocolVersionUnsupported;
      out.u.protocol_unsupported.reason = event.reason;
      CopyTerminated(out.u.protocol_unsupported.text, event.message, kEventTextBytes - 1);
      break;
    case RelayEvent::kChatMsg:
      out.code = ChatMessage;
      out.player = event.src;
      out.u.chat.recipient = event.dest;
      CopyTerminated(out.u.chat.text, event.content, kChatTextBytes - 1);
      break;
    case RelayEvent::kPlayerPrefs:
      out.code = PreferencesSet;
      out.player = event.player;
      // Longer preferences are cut to the event's fixed buffer. The buffer is zeroed first, so the
      // listener finds no leftover bytes behind shorter data.
      out.u.preferences.size = int32_t(std::min<size_t>(event.data.size(), kMaxPrefsBytes));
      std::memset(out.u.preferences.data, 0, sizeof out.u.preferences.data);
      // An empty vector may return a null pointer, which memcpy must not be given even for zero
      // bytes.
      if (!event.data.empty())
        std::memcpy(out.u.preferences.data, event.data.data(), size_t(out.u.preferences.size));
      break;
    case RelayEvent::kDropPlayer:
      if (event.player < 0 || event.player >= _num_players) {
        Log("Ignoring drop of player %d: not a player of this game.\n", event.player);
        return;
      }
      // The relay gets its confirmation only when the seat was really reset. For the local player,
      // or once the session is running, ResetRemotePlayer returns false and nothing is sent.
      if (ResetRemotePlayer(event.player)) _relay->SendPlayerDropped(event.player);
      return;
    case RelayEvent::kJoinPlayer:
      OnJoinPlayer(event);
      return;
    case RelayEvent::kStateRequest: {
      int frame = event.frame;
      // A negative frame asks for the last confirmed one. If nothing is confirmed yet it stays
      // negative and the request is dropped.
      if (frame < 0) frame = _sync.GetLastConfirmedFrame();
      if (frame < 0) return;
      // Only the last saved frames are held; an older one cannot be answered.
      const int last_saved = _sync.GetLastSavedFrameNumber();
      // If kSavedFrameCount were 10 and the last saved frame 100, frames 91 to 100 would pass and
      // 90 would be refused. Before the first save there is nothing to compare with, so the
      // request is kept.
      if (last_saved >= 0 && frame <= last_saved - kSavedFrameCount) {
        Log("Ignoring state request for frame %d: frames before %d are no longer saved.\n", frame,
            last_saved - kSavedFrameCount + 1);
        return;
      }
      // Frames not saved yet wait here for SendGameState. The set merges repeated requests for a
      // frame into one answer and keeps the lowest frame first, which SendGameState relies on.
      _state_requests.insert(frame);
      return;
    }
    case RelayEvent::kGameState:
      OnGameState(event);
      return;
    default:
      return;
  }
  Raise(out);
}

void Peer2PeerBackend::OnPlayersAssigned(const UdpRelayProtocol::Event& event) {
  const int start = event.start_frame;
  // Checked before DelayedInit, so a refused assignment leaves the session uninitialised and a
  // later one can still succeed.
  if (start >= kNoFrame) {
    Log("Refusing player assignment with start frame %d.\n", start);
    return;
  }
  // DelayedInit runs only once, so a repeated assignment ends here and the listener gets no second
  // PlayerAssigned. A negative start frame skips the block below: the game then starts from its
  // beginning.
  if (!DelayedInit(event.room_size, event.you, event.active_players)) return;
  if (start >= 0) {
    // Joining a running game: the state of the start frame comes later.
    _game_started = true;
    // Stays false until OnGameState has accepted a state.
    _have_game_state = false;
    _sync.SetStartFrame(start);
    _join_frames[_local_player] = start;
    _pending_join_frames.insert(start);
    for (int i = 0; i < _num_players; ++i) {
      if ((event.active_players & (1u << i)) == 0) continue;
      // Joining at frame 300 marks everything up to 299 as already received from the active
      // players, so the first input expected from each is that of frame 300.
      _local_connect_status[i].last_frame = start - 1;
      _sync.SetLastAddedFrame(i, start - 1);
      _endpoints[size_t(i)].SetStartState(start);
    }
    _next_checksum_frame = start + 1;
  }
  Event out;
  out.code = PlayerAssigned;
  out.player = _local_player;
  out.u.player_assigned.num_players = _num_players;
  out.u.player_assigned.start_frame = start;
  // Raised last, when the seat, the start frame and the join bookkeeping are in place for a
  // listener that calls back into the session.
  Raise(out);
}

void Peer2PeerBackend::OnJoinPlayer(const UdpRelayProtocol::Event& event) {
  const int player = event.player;
  const int frame = event.frame;
  if (!_initialized || player < 0 || player >= _num_players || player == _local_player) {
    Log("Ignoring join of player %d: not a remote seat of this game.\n", player);
    return;
  }
  const UdpProtocol& endpoint = _endpoints[size_t(player)];
  // JoinPlayer resets the endpoint, which would cut off a player who is still connected.
  if (endpoint.IsConnected() || endpoint.IsRunning()) {
    Log("Ignoring join of player %d: its endpoint is connected.\n", player);
    return;
  }
  // The join must lie ahead of the game: at frame 100, the earliest frame accepted is 101.
  if (frame <= _sync.GetFrameCount() || frame >= kNoFrame) {
    Log("Ignoring join of player %d at frame %d: the game is at frame %d.\n", player, frame,
        _sync.GetFrameCount());
    return;
  }
  JoinPlayer(player, frame);
}

void Peer2PeerBackend::JoinPlayer(int player, int frame) {
  // Must come before the reset below, because ResetRemotePlayer refuses to act while the session
  // is not synchronizing.
  _synchronizing = true;
  // The reset clears the seat's queue, connect status and join frame, so the values for the new
  // start have to be written after it. Its result is not checked: OnJoinPlayer has already ruled
  // out the local seat and numbers out of range.
  ResetRemotePlayer(player);
  _local_connect_status[player].last_frame = frame - 1;
  _join_frames[player] = frame;
  _pending_join_frames.insert(frame);
  _sync.SetLastAddedFrame(player, frame - 1);
  // The joiner's first input continues the running generation (see OnGameState).
  _sync.SetLastAddedGenerationForFrame(player, _sync.GetCurrentGeneration(), frame - 1);
  _endpoints[size_t(player)].SetStartState(frame);
}

// Returns a remote seat to its unconnected state and starts synchronizing its endpoint again. When
// it returns false, nothing has been changed.
bool Peer2PeerBackend::ResetRemotePlayer(int queue) {
  if (!_synchronizing) return false;
  if (queue < 0 || queue >= _num_players || queue == _local_player) return false;
  _sync.ResetQueue(queue);
  _local_connect_status[queue] = FreshStatus();
  const int join_frame = _join_frames[queue];
  bool shared = false;
  for (int i = 0; i < _num_players; ++i) shared = shared || (i != queue && _join_frames[i] == join_frame);
  // A pending join frame may belong to several seats. If seats 1 and 2 both join at 300, resetting
  // seat 1 must leave 300 pending for seat 2.
  if (!shared) _pending_join_frames.erase(join_frame);
  _join_frames[queue] = 0;
  // Each peer has its own view of this seat, and the confirmed frame is computed from those views
  // too, so an old one must not outlive the reset.
  for (int i = 0; i < _num_players; ++i) _endpoints[size_t(i)].ResetPeerConnectStatus(queue);
  UdpProtocol& endpoint = _endpoints[size_t(queue)];
  endpoint.Reset();
  // The endpoint gets its socket owner before Synchronize, so that whatever it sends has a way
  // out.
  endpoint.SetSocketOwner(&_udp);
  endpoint.Synchronize();
  return true;
}

// Loads the state a joining player starts from. With the game at frame 100, only states of frames
// 99 and 100 are accepted; older ones are dropped without a log line. Every check comes before the
// first change to _sync, so a refused state leaves the session as it was.
void Peer2PeerBackend::OnGameState(const UdpRelayProtocol::Event& event) {
  const int frame = event.frame;
  const int current = _sync.GetFrameCount();
  if (!_initialized || frame < current - 1) return;
  // A rollback never moves forward: a state beyond the current frame cannot be loaded.
  if (frame > current) {
    Log("Ignoring game state of frame %d beyond the current frame %d.\n", frame, current);
    return;
  }
  if (event.data.empty()) {
    Log("Ignoring an empty game state.\n");
    return;
  }
  // A generation is named by the frame it began at, so the state's frame
  // cannot come before it.
  if (event.generation < 0 || event.generation > frame) {
    Log("Ignoring game state of frame %d with generation %d.\n", frame, event.generation);
    return;
  }
  if (event.is_compressed != 0) {
    unsigned char* out = nullptr;
    unsigned out_size = 0;
    // The listener takes a pointer to writable bytes and the event is const, so it works on a
    // copy.
    std::vector<uint8_t> data = event.data;
    const bool ok = _listener != nullptr &&
                    _listener->decompress_game_state(data.data(), unsigned(data.size()), out, out_size);
    if (!ok || out == nullptr || out_size == 0) {
      Log("Ignoring a game state that does not decompress.\n");
      // A buffer the listener handed out goes back through free_buffer even when decompression
      // failed.
      if (out != nullptr) _listener->free_buffer(out);
      return;
    }
    // The buffer is released on the next line, so SetSavedState must not hold on to this pointer.
    _sync.SetSavedState(event.generation, frame, reinterpret_cast<const char*>(out), int(out_size));
    _listener->free_buffer(out);
  } else {
    _sync.SetSavedState(event.generation, frame, reinterpret_cast<const char*>(event.data.data()),
                        int(event.data.size()));
  }
  _have_game_state = true;
  _sync.SetStartGeneration(event.generation);
  // Comes after SetSavedState, because the simulation goes back to the state stored there.
  _sync.AdjustSimulation(frame);
  // The queues still waiting for their first input end at the frame before
  // the start (or at the state's frame): they carry the state's generation
  // from here. Without it the first input would read as a new generation,
  // padded from that generation's first frame on, and that padding ends the
  // prediction of the start frame as if it had come true: an input that
  // differs from the prediction would then never roll the frame back.
  for (int i = 0; i < _num_players; ++i) {
    const int last = _sync.Queue(i).GetLastAddedFrame();
    // For a start at 300 these queues end at 299, which matches a state of frame 300 as well as
    // one of frame 299. Queues that end elsewhere keep the generation they have.
    if (last == frame || last == frame - 1) _sync.SetLastAddedGenerationForFrame(i, event.generation, last);
  }
}

void Peer2PeerBackend::SendGameState() {
  while (!_state_requests.empty()) {
    const int frame = *_state_requests.begin();
    // The set is ordered, so if its lowest frame is not saved yet, no later one is either. All of
    // them wait for another call.
    if (frame > _sync.GetLastSavedFrameNumber()) return;
    // Removed before the attempt, so a frame that is gone or does not compress is dropped instead
    // of being tried again on every call.
    _state_requests.erase(_state_requests.begin());
    const SavedFrame* found = _sync.FindSavedState(frame);
    if (found == nullptr) {
      Log("Not answering the state request for frame %d: it is no longer saved.\n", frame);
      continue;
    }
    const SavedFrame& saved = *found;
    unsigned char* out = nullptr;
    unsigned out_size = 0;
    if (!_listener->compress_game_state(saved.state, unsigned(saved.state_size), out, out_size) ||
        out == nullptr) {
      Log("Not answering the state request for frame %d: the state did not compress.\n", frame);
      if (out != nullptr) _listener->free_buffer(out);
      continue;
    }
    // The relay message has a fixed number of slices of a fixed size, and a larger state does not
    // fit.
    if (out_size > kMaxCompressedStateSize) {
      Log("Not answering the state request for frame %d: %u compressed bytes.\n", frame, out_size);
    } else {
      _relay->SendGameState(frame, saved.generation, out, int(out_size), true);
    }
    _listener->free_buffer(out);
  }
}

// Reports at most one frame per call. The frame must be both confirmed and saved, since the
// checksum is looked up in the saved states.
void Peer2PeerBackend::ReportChecksum(int confirmed) {
  if (!_report_checksums) return;
  // A reference, so the steps below move the member itself.
  int& next = _next_checksum_frame;
  if (next > confirmed || next > _sync.GetLastSavedFrameNumber()) return;
  int checksum = 0;
  if (_sync.TryGetChecksum(next, checksum)) {
    Log("Report checksum of confirmed frame: %i, checksum: %i.\n", next, checksum);
    _relay->SendChecksumReport(next, uint32_t(checksum));
  }
  // The schedule advances even when no checksum was found. With a generation that began at 100,
  // frames up to 110 are taken one by one; 110 % 60 is 50, so the next is 120, then 180. Multiples
  // of 60 let players who joined at different times report the same frames.
  if (next < _sync.GetCurrentGeneration() + kChecksumEveryFrameAfterGeneration) {
    next += 1;
  } else {
    next += kChecksumInterval - next % kChecksumInterval;
  }
}

int Peer2PeerBackend::CalculateAdaptiveFrameDelay() const {
  std::vector<PeerLatency> peers;
  bool have_players = false;
  for (int i = 0; i < _num_players; ++i) {
    const UdpProtocol& endpoint = _endpoints[size_t(i)];
    if (endpoint.is_local) continue;
    // Set before the connection check, so that remote players who are not connected yet can be
    // told apart from having no remote players at all.
    have_players = true;
    if (!endpoint.IsConnected()) continue;
    PeerLatency latency;
    latency.round_trip_ms = endpoint.RoundTripTime();
    latency.remote_frame_delay = endpoint.RemoteFrameDelay();
    peers.push_back(latency);
  }
  // Qualified because this method hides the free function of the same name.
  return rollback_session::CalculateAdaptiveFrameDelay(int(_relay->AveragePing()), have_players, peers);
}

SessionResult Peer2PeerBackend::StartGame() {
  // In a running game no request is sent, yet the caller still gets Ok.
  if (_synchronizing) _relay->SendStartGameRequest(GetConnectedPeers());
  return Ok;
}

SessionResult Peer2PeerBackend::SendChatMsg(const char* text, int recipient) {
  _relay->SendChatMsg(text, recipient);
  return Ok;
}

SessionResult Peer2PeerBackend::SetPlayerPrefs(char* data, unsigned size) {
  if (!_use_prefs) return NotAllowedNow;
  // Once the game runs, preferences are dropped with Ok, before their size is looked at.
  if (!_synchronizing) return Ok;
  if (size > unsigned(kMaxPrefsBytes)) return PrefsTooLarge;
  _relay->SetPlayerPrefs(data, size);
  return Ok;
}

// Rates are measured between two snapshots. The first call only takes one, and calls less than 500
// ms after it leave `stats` and the snapshot alone, so the interval keeps growing until it is long
// enough.
void Peer2PeerBackend::UpdateStats(Stats& stats) {
  if (_num_players == 0) return;
  const uint32_t now = RollbackPlatform::GetCurrentTimeMS();
  if (!_stats_started) {
    _stats_started = true;
  } else if (now - _stats_time >= 500) {
    const uint32_t elapsed = now - _stats_time;
    // Bits per millisecond equal kilobits per second: 12500 bytes in 1000 ms give 100. The
    // unsigned difference stays right when the counter wraps, and elapsed is at least 500 here, so
    // the division is never by zero.
    stats.kbps_sent = int32_t((uint32_t(_udp.bytes_sent) - _stats_bytes_sent) * 8 / elapsed);
    stats.kbps_received = int32_t((uint32_t(_udp.bytes_received) - _stats_bytes_received) * 8 / elapsed);
    stats.packets_sent_per_second =
        int32_t((uint32_t(_udp.packets_sent) - _stats_packets_sent) * 1000 / elapsed);
    stats.packets_received_per_second =
        int32_t((uint32_t(_udp.packets_received) - _stats_packets_received) * 1000 / elapsed);
    stats.frame_rate = _frame_rate.GetAverage();
    stats.rollback_frames = _sync.GetFramesRolledBack();
    stats.prediction_barrier_hits = _sync.GetPredictionBarrierHits();
    stats.frame_delay = _local_player >= 0 ? _sync.GetFrameDelay(_local_player) : 0;
    stats.wait_frames = _total_wait_frames;
    stats.relay_round_trip = int32_t(_relay->AveragePing());
    stats.local_player = _local_player;
    stats.peers.clear();
    for (int i = 0; i < _num_players; ++i) {
      const UdpProtocol& endpoint = _endpoints[size_t(i)];
      // Leaves out the local seat, whose endpoint has no socket owner.
      if (!endpoint.HasSocketOwner()) continue;
      PeerStats peer;
      peer.queue = i;
      peer.local_frame_advantage = endpoint.LocalFrameAdvantage();
      peer.round_trip_ms = endpoint.RoundTripTime();
      peer.frame_rate = endpoint.RemoteFrameRate();
      peer.frame_delay = endpoint.RemoteFrameDelay();
      stats.peers.push_back(peer);
    }
    stats.peer_count = int32_t(stats.peers.size());
  } else {
    return;
  }
  // Reached on the first call and after each measurement, so the next interval starts from these
  // counters.
  _stats_bytes_sent = uint32_t(_udp.bytes_sent);
  _stats_bytes_received = uint32_t(_udp.bytes_received);
  _stats_packets_sent = uint32_t(_udp.packets_sent);
  _stats_packets_received = uint32_t(_udp.packets_received);
  _stats_time = now;
}

}  // namespace rollback_session
