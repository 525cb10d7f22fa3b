/*
 * Follows a remote game. DoPoll pumps the socket, packets arrive in OnMsg and pass through _host,
 * and PollHostEvents turns the resulting events into listener events or stores their inputs in the
 * ring. SyncInput takes them out again by frame number. The listener hears GameRunning once, and
 * before that SyncInput answers StillSynchronizing. Local input is accepted and dropped.
 */
#include "Files/Multiplayer/Session/SpectatorBackend.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Files/Multiplayer/Session/Address.h"
#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {

SpectatorBackend::SpectatorBackend(SessionListener* listener, uint16_t local_port, int num_players,
                                   int input_size, const char* host_address, uint16_t host_port)
    : _listener(listener),
      _input_size(input_size),
      _num_players(num_players),
      _msg(std::make_unique<UdpMsg>()) {
  // An unfilled slot carries NullFrame, so SyncInput does not take it for a received frame 0.
  for (GameInput& input : _inputs) input.frame = GameInput::NullFrame;
  _udp.InitSocket(local_port, &_poll, this);
  uint32_t host_ip = 0;
  if (host_address == nullptr || !ParseAddress(host_address, host_ip)) {
    Log("Failed to parse host address %s\n", host_address != nullptr ? host_address : "(null)");
  }
  _host.Init(&_udp, _poll, 0, host_ip, host_port, nullptr, nullptr, 0);
  _host.Synchronize();
}

SpectatorBackend::~SpectatorBackend() = default;

SessionResult SpectatorBackend::DoPoll() {
  _poll.Pump();
  PollHostEvents();
  return Ok;
}

void SpectatorBackend::PollHostEvents() {
  UdpProtocol::Event event;
  while (_host.GetEvent(event)) {
    Event out;
    out.player = 0;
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
        // A repeated Synchronized event is swallowed. The flag falls only after both events are
        // raised, so a listener that calls SyncInput from inside them still gets
        // StillSynchronizing.
        if (_synchronizing) {
          out.code = SynchronizedWithPlayer;
          Raise(out);
          Event running;
          running.code = GameRunning;
          Raise(running);
          _synchronizing = false;
        }
        break;
      case UdpProtocol::Event::Input: {
        _host.SendInputAck();
        const GameInput& input = event.input;
        // The host's input; a negative frame has no slot.
        if (input.frame < 0) {
          Log("Ignoring host input for frame %d.\n", input.frame);
          break;
        }
        // Frame 70 goes to slot 6 and replaces frame 6, read or not.
        _inputs[input.frame % kInputRing] = input;
        break;
      }
      case UdpProtocol::Event::Disconnected:
        out.code = DisconnectedFromPlayer;
        Raise(out);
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
}

SessionResult SpectatorBackend::AddPlayer(Player&, int&) { return Unsupported; }

SessionResult SpectatorBackend::AddLocalInput(int, void*, int) { return Ok; }

SessionResult SpectatorBackend::SyncInput(void* values, int size, int& disconnect_flags) {
  if (_synchronizing) return StillSynchronizing;
  const GameInput& input = _inputs[_next_input_to_send % kInputRing];
  // With frame 70 due, slot 6 still holding frame 6 means it has not arrived. With frame 6 due,
  // finding 70 there means it is lost. Neither case moves the counter, so the next call asks for
  // the same frame.
  if (input.frame < _next_input_to_send) return PredictionBarrier;
  if (input.frame > _next_input_to_send) return Failure;
  const int bytes = _input_size * _num_players;
  // The caller's buffer must hold every player's input.
  if (values == nullptr || size < bytes) {
    Log("SyncInput buffer of %d bytes is below the %d the inputs need.\n", size, bytes);
    return Failure;
  }
  std::memset(values, 0, size_t(bytes));
  // A received input may be shorter than expected; the bytes it lacks stay zero from the memset.
  std::memcpy(values, input.bits, size_t(std::clamp(std::min(bytes, input.size), 0, kGameInputMaxBytes)));
  disconnect_flags = 0;
  ++_next_input_to_send;
  return Ok;
}

SessionResult SpectatorBackend::IncrementFrame() {
  // SyncInput has already moved the counter on, hence the minus one; nothing is advanced here.
  Log("End of frame (%d)...\n", _next_input_to_send - 1);
  DoPoll();
  PollHostEvents();
  return Ok;
}

void SpectatorBackend::OnMsg(sockaddr_in& from, const uint8_t* data, int len) {
  // Each packet is decoded into the one _msg buffer, so its contents last only until the next
  // packet.
  if (!UdpMsg::Read(data, len, *_msg)) return;
  if (_host.HandlesMsg(from, *_msg)) _host.OnMsg(*_msg, len);
}

void SpectatorBackend::Raise(Event& event) {
  if (_listener != nullptr) _listener->on_event(event);
}

SessionResult SpectatorBackend::DisconnectPlayer(int) { return Unsupported; }
SessionResult SpectatorBackend::GetNetworkStats(NetworkStats&, int) { return Unsupported; }

}  // namespace rollback_session
