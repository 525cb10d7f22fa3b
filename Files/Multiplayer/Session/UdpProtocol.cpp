// The connection half of the peer endpoint: message queues and their test
// hooks, the sync handshake, the periodic timers, silence detection and the
// quality reports. The input half is UdpProtocolInput.cpp.
#include "Files/Multiplayer/Session/UdpProtocol.h"

#include <arpa/inet.h>

#include <cstring>

#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/Udp.h"

namespace rollback_session {

namespace {

uint32_t Now() { return RollbackPlatform::GetCurrentTimeMS(); }

// A random number of 16 bits or fewer; the source answers 0 to RAND_MAX.
uint32_t Random16() { return uint32_t(RollbackPlatform::Random()) & 0xFFFFu; }

// Folds negative values without overflow: -1 becomes 0 and the smallest int becomes the largest,
// where plain negation would overflow. The callers need a non-negative value for their modulo.
uint32_t RandomNonNegative() {
  const int value = RollbackPlatform::Random();
  return value < 0 ? uint32_t(-(value + 1)) : uint32_t(value);
}

void ResetInput(GameInput& input) { input.init(nullptr, 1); }

}  // namespace

UdpProtocol::UdpProtocol() {
  // The delay feeds GetJitter, and the percentage below is the chance that PumpSendQueue holds a
  // message back to send it out of order.
  SetSendLatency(RollbackPlatform::GetConfigInt("zelp_network_delay"));
  _oop_percent = RollbackPlatform::GetConfigInt("zelp_oop_percent");
  ResetInput(_last_received_input);
  ResetInput(_last_sent_input);
  ResetInput(_last_acked_input);
}

UdpProtocol::~UdpProtocol() = default;

// `ip` is stored as given and so must already be in network byte order, while `port` is converted
// here. The pointers are kept, not copied from, so their targets must outlive this endpoint's use
// of them.
void UdpProtocol::Init(Udp* udp, Poll& poll, int queue, uint32_t ip, uint16_t port,
                       ConnectStatus* local_connect_status, int* join_frames, uint32_t relay_session_id) {
  _udp = udp;
  _queue = queue;
  _local_connect_status = local_connect_status;
  _join_frames = join_frames;
  _relay_session_id = relay_session_id;
  _peer_addr = {};
  _peer_addr.sin_family = AF_INET;
  _peer_addr.sin_addr.s_addr = ip;
  _peer_addr.sin_port = htons(port);
  // Zero is left out because a _remote_magic of 0 stands for a peer whose magic is not known yet.
  do {
    _magic = uint16_t(Random16());
  } while (_magic == 0);
  poll.RegisterLoop(this);
}

// Starts the handshake from the full number of round trips; each matching reply in OnSyncReply
// takes one off. Without a Udp, before Init or after the shutdown, it does nothing.
void UdpProtocol::Synchronize() {
  if (_udp == nullptr) return;
  _current_state = Syncing;
  _roundtrips_remaining = kNumSyncPackets;
  _sync_request_seen = false;
  SendSyncRequest();
}

void UdpProtocol::SendSyncRequest() {
  // Every request, retries included, draws a new number, and only the latest is remembered. A late
  // reply to an earlier request is therefore normally not counted as a round trip.
  _sync_random = Random16();
  auto msg = std::make_unique<UdpMsg>(UdpMsg::SyncRequest);
  msg->sync_request.random_request = _sync_random;
  SendMsg(std::move(msg));
  // OnLoopPoll measures the retry interval from here.
  _sync_request_time = Now();
}

bool UdpProtocol::GetEvent(Event& out) {
  if (_event_queue.empty()) return false;
  out = _event_queue.front();
  _event_queue.pop_front();
  return true;
}

bool UdpProtocol::HandlesMsg(const sockaddr_in& from, const UdpMsg& msg) const {
  if (_udp == nullptr) return false;
  const bool fromPeer =
      from.sin_addr.s_addr == _peer_addr.sin_addr.s_addr && from.sin_port == _peer_addr.sin_port;
  // Through a relay every endpoint's peer is the relay, and byte 0 says for
  // whom the datagram is; anyone else who learnt the session id and a magic
  // must not be able to speak for a player. A spectator's queue (1000 + i)
  // never fits the byte, so its endpoint goes by the address alone.
  if (_relay_session_id != 0 && _queue < kSpectatorQueueBase) {
    // A session id of 0x1203, for example, is meant for queue 3.
    return fromPeer && int(msg.hdr.relay_session_id & 0xFFu) == _queue;
  }
  return fromPeer;
}

void UdpProtocol::OnMsg(const UdpMsg& msg, int len) {
  // Without a simulated delay the message is handled inside this call. Otherwise it is copied,
  // because the caller's message need not live until PumpReceiveQueue gets to it.
  if (_send_latency < 1) {
    HandleMsg(msg, len);
    return;
  }
  QueueEntry entry;
  entry.queue_time = Now() + uint32_t(GetJitter());
  entry.dest_addr = _peer_addr;
  entry.msg = std::make_unique<UdpMsg>(msg);
  _receive_queue.push_back(std::move(entry));
}

// Keeps the Udp for a grace period, so that messages still queued can leave through OnLoopPoll,
// which drops it once _shutdown_time has passed. No event is queued here.
void UdpProtocol::Disconnect() {
  _connected = false;
  _current_state = Disconnected;
  _shutdown_time = Now() + kShutdownTimerMs;
}

void UdpProtocol::GetNetworkStats(NetworkStats& stats) const {
  // This length counts the inputs in _pending_output, not the messages in _send_queue.
  stats.send_queue_length = int32_t(_pending_output.size());
  stats.round_trip_ms = _round_trip_time;
  stats.kbps_sent = _kbps_sent;
  stats.local_frame_advantage = _local_frame_advantage;
}

// Clears queues, statistics, inputs and events, but leaves the state, the Udp, the peer's address
// and both magics as they are. Synchronize is what starts a handshake.
void UdpProtocol::Reset() {
  ClearSendQueue();
  ClearReceiveQueue();
  _oo_packet = {};
  _connected = false;
  _start_frame = -1;
  _round_trip_time = 0;
  _packets_sent = 0;
  _bytes_sent = 0;
  _kbps_sent = 0;
  _stats_start_time = 0;
  for (ConnectStatus& status : _peer_connect_status) status = ConnectStatus{};
  _local_frame_advantage = 0;
  local_frame_rate = 60;
  _remote_frame_rate = 60;
  _local_frame_delay = 0;
  _remote_frame_delay = 0;
  _pending_output.clear();
  ResetInput(_last_received_input);
  ResetInput(_last_sent_input);
  ResetInput(_last_acked_input);
  _last_new_input_time = 0;
  _last_send_time = 0;
  _last_recv_time = 0;
  _sync_request_time = 0;
  _shutdown_time = 0;
  _peer_synchronizing = false;
  _peer_ran = false;
  _disconnect_event_sent = false;
  _disconnect_notify_sent = false;
  _next_send_seq = 0;
  _last_recv_seq = 0;
  _timesync = decltype(_timesync)();
  _event_queue.clear();
}

void UdpProtocol::QueueEvent(const Event& event) {
  if (event.type == Event::Synchronized) Log("%s (event: Synchronized).\n", "Queuing event");
  _event_queue.push_back(event);
}

int UdpProtocol::GetJitter() {
  if (_send_latency <= 0) return 0;
  const uint64_t latency = uint64_t(_send_latency);
  // Gives about two thirds to four thirds of the latency: 100 ms yields 66 to 132. The 64-bit sum
  // cannot overflow, and the early return above keeps the modulo from dividing by zero.
  return int(((latency + RandomNonNegative() % latency) * 2) / 3);
}

void UdpProtocol::ClearSendQueue() { _send_queue.clear(); }
void UdpProtocol::ClearReceiveQueue() { _receive_queue.clear(); }

// --- Sending ------------------------------------------------------------

void UdpProtocol::SendMsg(std::unique_ptr<UdpMsg> msg) {
  LogMsg("send", *msg);
  const uint32_t now = Now();
  _packets_sent += 1;
  // Any message counts as a sign of life to the peer, so this also puts off the next keep-alive.
  _last_send_time = now;
  _bytes_sent += msg->Size();
  // Magic and sequence are set on queueing, so the numbers follow the order of the SendMsg calls
  // even if a message is later held back. The sequence wraps from 65535 to 0, which the receiver's
  // 16-bit difference allows for.
  msg->hdr.magic = _magic;
  msg->hdr.sequence = _next_send_seq++;
  QueueEntry entry;
  entry.queue_time = now;
  entry.dest_addr = _peer_addr;
  entry.msg = std::move(msg);
  _send_queue.push_back(std::move(entry));
  // With no delay or reordering configured, the message leaves within this call.
  PumpSendQueue();
}

void UdpProtocol::Transmit(const UdpMsg& msg, const sockaddr_in& dest) {
  uint8_t datagram[UdpMsg::kMaxDatagramSize];
  const int length = msg.Write(datagram);
  UdpMsg::StampTransmission(datagram, _relay_session_id, _queue);
  // After the shutdown there is no Udp left and the message is dropped.
  if (_udp == nullptr) return;
  _udp->SendTo(reinterpret_cast<const char*>(datagram), length, 0, reinterpret_cast<const sockaddr*>(&dest),
               sizeof dest);
}

// Only the front entry is examined, so one that is still waiting also holds back those behind it
// and keeps them in order.
void UdpProtocol::PumpSendQueue() {
  while (!_send_queue.empty()) {
    QueueEntry& entry = _send_queue.front();
    if (_send_latency != 0) {
      // The jitter is drawn anew on each pump. With a latency of 100, a message queued at 1000
      // cannot leave before 1066 and is free to leave from 1132 on.
      const uint32_t jitter = uint32_t(GetJitter());
      if (Now() < entry.queue_time + jitter) break;
    }
    // One message at a time can be held back; while _oo_packet is occupied, all others go out
    // normally and overtake it.
    if (_oop_percent != 0 && _oo_packet.msg == nullptr && int(RandomNonNegative() % 100) < _oop_percent) {
      // From 0 to 999 ms without latency, from 0 to 1999 ms with a latency of 100.
      const int delay = int(RandomNonNegative() % (uint64_t(_send_latency) * 10 + 1000));
      Log("creating rogue oop (seq: %d  delay: %d)\n", entry.msg->hdr.sequence, delay);
      _oo_packet.send_time = Now() + uint32_t(delay);
      _oo_packet.dest_addr = entry.dest_addr;
      _oo_packet.msg = std::move(entry.msg);
    } else {
      ROLLBACK_ASSERT(entry.dest_addr.sin_addr.s_addr);
      Transmit(*entry.msg, entry.dest_addr);
    }
    // Both branches are finished with the entry; a held-back one has already had its message moved
    // out.
    _send_queue.pop_front();
  }
  if (_oo_packet.msg != nullptr && _oo_packet.send_time < Now()) {
    Log("sending rogue oop!");
    Transmit(*_oo_packet.msg, _oo_packet.dest_addr);
    _oo_packet.msg.reset();
  }
}

void UdpProtocol::PumpReceiveQueue() {
  // The jitter is already part of queue_time, added once by OnMsg, unlike in the send queue.
  while (!_receive_queue.empty() && Now() >= _receive_queue.front().queue_time) {
    // Taken off the queue first: handling may queue more.
    QueueEntry entry = std::move(_receive_queue.front());
    _receive_queue.pop_front();
    HandleMsg(*entry.msg, entry.msg->Size());
  }
}

// --- Receiving ----------------------------------------------------------

void UdpProtocol::HandleMsg(const UdpMsg& msg, int len) {
  const int type = msg.hdr.type;
  // The two sync messages skip both checks: the peer's magic is only learnt when the handshake
  // completes, so until then there is nothing to compare with.
  if (type != UdpMsg::SyncRequest && type != UdpMsg::SyncReply) {
    if (msg.hdr.magic != _remote_magic) {
      LogMsg("recv rejecting", msg);
      return;
    }
    // The 16-bit difference survives the wrap: after 65535, number 1 gives 2 and is accepted.
    // After 10, number 8 gives 65534, which is above 0x8000, and is dropped as old. A repeated
    // number gives 0 and passes.
    const uint16_t skipped = uint16_t(msg.hdr.sequence - _last_recv_seq);
    if (skipped > 0x8000) {
      Log("dropping out of order packet (seq: %d, last seq:%d)\n", msg.hdr.sequence, _last_recv_seq);
      return;
    }
  }
  _last_recv_seq = msg.hdr.sequence;
  LogMsg("recv", msg);
  bool handled = false;
  switch (type) {
    case UdpMsg::Invalid:
      handled = OnInvalid(msg, len);
      break;
    case UdpMsg::SyncRequest:
      handled = OnSyncRequest(msg, len);
      break;
    case UdpMsg::SyncReply:
      handled = OnSyncReply(msg, len);
      break;
    case UdpMsg::Input:
      handled = OnInput(msg, len);
      break;
    case UdpMsg::QualityReport:
      handled = OnQualityReport(msg, len);
      break;
    case UdpMsg::QualityReply:
      handled = OnQualityReply(msg, len);
      break;
    case UdpMsg::KeepAlive:
      handled = OnKeepAlive(msg, len);
      break;
    case UdpMsg::InputAck:
      handled = OnInputAck(msg, len);
      break;
    default:
      return;
  }
  // A message its handler refuses does not refresh _last_recv_time, so it cannot keep a silent
  // peer from timing out.
  if (!handled) return;
  _last_recv_time = Now();
  // Only a running endpoint sends anything but the two sync messages.
  if (type != UdpMsg::SyncRequest && type != UdpMsg::SyncReply) {
    _peer_synchronizing = false;
    _peer_ran = true;
  }
  // Pairs each NetworkInterrupted with one NetworkResumed, and clearing the flag lets a later
  // silence be reported again.
  if (_disconnect_notify_sent && _current_state == Running) {
    QueueEvent(Event(Event::NetworkResumed));
    _disconnect_notify_sent = false;
  }
}

bool UdpProtocol::OnInvalid(const UdpMsg&, int) { return false; }

bool UdpProtocol::OnKeepAlive(const UdpMsg&, int) { return true; }

// Answers in every state except Disconnected: an endpoint that is already running must go on
// replying, or a peer still in its handshake could not finish.
bool UdpProtocol::OnSyncRequest(const UdpMsg& msg, int) {
  if (_current_state == Disconnected) {
    Log("Ignoring sync request as current_state is Disconnected.\n");
    return false;
  }
  // Until our own handshake completes, _remote_magic is 0 and any magic is answered.
  if (_remote_magic != 0 && msg.hdr.magic != _remote_magic) {
    Log("Ignoring sync request from unknown endpoint (%d != %d).\n", msg.hdr.magic, _remote_magic);
    return false;
  }
  auto reply = std::make_unique<UdpMsg>(UdpMsg::SyncReply);
  reply->sync_reply.random_reply = msg.sync_request.random_request;
  SendMsg(std::move(reply));
  // A duplicated or late sync request of a peer already running (sync
  // requests skip the sequence check) must not stop its silence being timed.
  if (!_peer_ran) _peer_synchronizing = true;
  if (_current_state == Syncing && !_sync_request_seen) {
    // Answer the other side's handshake with our own at the next poll.
    _sync_request_seen = true;
    // A time of 0 makes the retry interval count as long expired. The flag limits this to once per
    // handshake; otherwise each request of the peer would replace _sync_random and make the reply
    // under way worthless.
    _sync_request_time = 0;
  }
  return true;
}

bool UdpProtocol::OnSyncReply(const UdpMsg& msg, int) {
  if (_current_state != Syncing) {
    Log("Ignoring SyncReply while not synching.\n");
    // A late reply from the known peer changes nothing here, but still counts as a sign of life.
    return msg.hdr.magic == _remote_magic;
  }
  if (msg.sync_reply.random_reply != _sync_random) {
    Log("sync reply %d != %d.  Keep looking...\n", int(msg.sync_reply.random_reply), int(_sync_random));
    return false;
  }
  // Queued on the first matching reply, so Connected comes before the Synchronizing and
  // Synchronized events.
  if (!_connected) {
    QueueEvent(Event(Event::Connected));
    _connected = true;
  }
  Log("Checking sync state (%d round trips remaining).\n", int(_roundtrips_remaining));
  const uint32_t before = _roundtrips_remaining;
  _roundtrips_remaining -= 1;
  if (_roundtrips_remaining == 0) {
    Log("Synchronized!\n");
    QueueEvent(Event(Event::Synchronized));
    _current_state = Running;
    _last_received_input.frame = -1;
    // From here on HandleMsg accepts this magic alone for everything but sync messages.
    _remote_magic = msg.hdr.magic;
    // The running timers start from what the handshake left: the first
    // quality report and resend go out at once (or, for the resend, from
    // 1 ms when a request of the other side was seen), the first statistics
    // follow the last sync value.
    const uint32_t lastRandom = _sync_random;
    const bool seen = _sync_request_seen;
    _last_quality_report_time = 0;
    _last_network_stats_time = lastRandom;
    _last_input_recv_time = seen ? 1 : 0;
  } else {
    Event event(Event::Synchronizing);
    event.total = kNumSyncPackets;
    // Counts finished round trips from 1: if the total were 5, then 5 remaining gives 1 and 2
    // remaining gives 4. The last trip queues Synchronized instead.
    event.count = kNumSyncPackets + 1 - int(before);
    QueueEvent(event);
    // The next round trip starts at once rather than waiting for the retry timer.
    SendSyncRequest();
  }
  return true;
}

bool UdpProtocol::OnQualityReport(const UdpMsg& msg, int) {
  auto reply = std::make_unique<UdpMsg>(UdpMsg::QualityReply);
  // The time is the peer's own and goes back unchanged, so the peer measures the round trip on one
  // clock and the two machines' clocks need not agree.
  reply->quality_reply.pong = msg.quality_report.send_time;
  SendMsg(std::move(reply));
  _remote_frame_rate = msg.quality_report.frame_rate;
  _remote_frame_delay = msg.quality_report.frame_delay;
  return true;
}

bool UdpProtocol::OnQualityReply(const UdpMsg& msg, int) {
  // The unsigned difference stays right when the millisecond counter wraps between report and
  // reply.
  _round_trip_time = int(Now() - msg.quality_reply.pong);
  return true;
}

// --- Timers -------------------------------------------------------------

bool UdpProtocol::OnLoopPoll() {
  if (_udp == nullptr) return true;
  // Delivering first lets a delayed message that is now due refresh _last_recv_time before the
  // silence tests below.
  PumpReceiveQueue();
  PumpSendQueue();
  const uint32_t now = Now();
  switch (_current_state) {
    case Syncing:
      // Makes up for a lost request or a lost reply alike, as either leaves the round trip open.
      if (_sync_request_time + kSyncRetryIntervalMs < now) {
        Log("No luck syncing after %d ms... Re-queueing sync packet.\n", int(kSyncRetryIntervalMs));
        SendSyncRequest();
      }
      break;
    case Synchronized:
      Log("Synchronized.\n");
      break;
    case Running: {
      if (_last_input_recv_time == 0 || _last_input_recv_time + kRunningRetryIntervalMs < now) {
        Log("Haven't exchanged packets in a while (last received:%d  last sent:%d).  Resending.\n",
            _last_received_input.frame, _last_sent_input.frame);
        SendPendingOutput();
        // Restarts the interval, so that without new input the resends are spaced out instead of
        // going out on every poll.
        _last_input_recv_time = now;
      }
      if (_last_quality_report_time == 0 || _last_quality_report_time + kQualityReportIntervalMs < now) {
        auto msg = std::make_unique<UdpMsg>(UdpMsg::QualityReport);
        // Only the low 8 bits travel, so frame rate and delay must lie between -128 and 127 to
        // arrive unchanged.
        msg->quality_report.frame_rate = int8_t(uint8_t(local_frame_rate & 0xFF));
        msg->quality_report.frame_delay = int8_t(uint8_t(_local_frame_delay & 0xFF));
        msg->quality_report.send_time = now;
        SendMsg(std::move(msg));
        _last_quality_report_time = now;
      }
      if (_last_network_stats_time == 0 || _last_network_stats_time + kNetworkStatsIntervalMs < now) {
        UpdateNetworkStats();
        _last_network_stats_time = now;
      }
      // Needed only when nothing else went out for the interval, as SendMsg moves _last_send_time
      // for every message.
      if (_last_send_time != 0 && _last_send_time + kKeepAliveIntervalMs < now) {
        Log("Sending keep alive packet\n");
        SendMsg(std::make_unique<UdpMsg>(UdpMsg::KeepAlive));
      }
      // A peer still in its handshake with us retries only every 2 s, and
      // until it runs this endpoint is its only way in: timing it out here
      // would lock it out for good (a disconnected endpoint refuses its sync
      // requests), and the players who already run with it would wait for
      // its inputs for ever. Its silence is timed from its first running
      // message on; until then it is left alone, as while both sides are
      // still synchronising.
      if (_disconnect_timeout != 0 && !_peer_synchronizing) {
        if (_disconnect_notify_start != 0 && !_disconnect_notify_sent &&
            _last_recv_time + uint32_t(_disconnect_notify_start) < now) {
          Log("Endpoint has stopped receiving packets for %d ms.  Sending notification.\n",
              _disconnect_notify_start);
          Event event(Event::NetworkInterrupted);
          // Tells the listener how much time is left: with a timeout of 5000 ms and a notice after
          // 1500 ms, the event carries 3500.
          event.disconnect_timeout = _disconnect_timeout - _disconnect_notify_start;
          QueueEvent(event);
          _disconnect_notify_sent = true;
        }
        // Only reports the timeout. The endpoint stays Running until Disconnect is called, and the
        // flag keeps the event from being queued on every poll until then.
        if (_last_recv_time + uint32_t(_disconnect_timeout) < now && !_disconnect_event_sent) {
          Log("Endpoint has stopped receiving packets for %d ms.  Disconnecting.\n", _disconnect_timeout);
          QueueEvent(Event(Event::Disconnected));
          _disconnect_event_sent = true;
        }
      }
      break;
    }
    case Disconnected:
      if (_shutdown_time < now) {
        Log("Shutting down udp connection.\n");
        // Without the Udp, polling returns at once, HandlesMsg refuses every datagram and
        // Synchronize does nothing.
        _udp = nullptr;
        _shutdown_time = 0;
      }
      break;
  }
  return true;
}

void UdpProtocol::UpdateNetworkStats() {
  const uint32_t now = Now();
  // The first call starts the clock, so its elapsed time is 0 and the rates stay 0 instead of
  // being divided by zero. Later calls average over the whole time since then, not over the last
  // interval.
  if (_stats_start_time == 0) _stats_start_time = now;
  const uint32_t elapsed = now - _stats_start_time;
  const double total = double(_bytes_sent) + double(kUdpHeaderSize) * double(_packets_sent);
  double kbps = 0;
  double packetsPerSecond = 0;
  if (elapsed != 0) {
    const double seconds = double(elapsed) / 1000.0;
    // Kilobytes per second, UDP headers included: 10240 bytes in 2 seconds give 5. The stored
    // figure drops the fraction.
    kbps = total / seconds / 1024.0;
    packetsPerSecond = double(_packets_sent) * 1000.0 / double(elapsed);
  }
  _kbps_sent = int(kbps);
  // Header bytes as a percentage of the message bytes, not of the total, so small messages can
  // bring it above 100.
  const double overhead =
      _bytes_sent == 0 ? 0.0 : 100.0 * double(kUdpHeaderSize) * double(_packets_sent) / double(_bytes_sent);
  Log("Network Stats -- Bandwidth: %.2f KBps   Packets Sent: %5d (%.2f pps)   KB Sent: %.2f    UDP Overhead: "
      "%.2f %%.\n",
      kbps, _packets_sent, packetsPerSecond, total / 1024.0, overhead);
}

void UdpProtocol::LogMsg(const char* prefix, const UdpMsg& msg) const {
  switch (msg.hdr.type) {
    case UdpMsg::SyncRequest:
      Log("%s sync-request (%d).\n", prefix, int(msg.sync_request.random_request));
      break;
    case UdpMsg::SyncReply:
      Log("%s sync-reply (%d).\n", prefix, int(msg.sync_reply.random_reply));
      break;
    case UdpMsg::Input:
      Log("%s game-compressed-input (%d, %d) (+ %d bits).\n", prefix, msg.input.generation,
          msg.input.start_frame, int(msg.input.num_bits));
      break;
    case UdpMsg::QualityReport:
      Log("%s quality report.\n", prefix);
      break;
    case UdpMsg::QualityReply:
      Log("%s quality reply.\n", prefix);
      break;
    case UdpMsg::KeepAlive:
      Log("%s keep alive.\n", prefix);
      break;
    case UdpMsg::InputAck:
      Log("%s input ack.\n", prefix);
      break;
    default:
      break;
  }
}

}  // namespace rollback_session
