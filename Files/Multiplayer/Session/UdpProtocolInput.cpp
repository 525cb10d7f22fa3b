// The input half of the peer endpoint: every input message repeats all
// pending local inputs of the oldest pending generation, delta-coded against
// the last acknowledged one, so a lost datagram costs only time. Received
// messages are checked whole before anything in them is used; each new
// frame becomes an Input event, and the acknowledgements they carry trim
// the pending inputs.
#include <climits>
#include <cstring>

#include "Files/Multiplayer/Session/InputCompression.h"
#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/UdpProtocol.h"

namespace rollback_session {

namespace {

uint32_t ClockMs() { return RollbackPlatform::GetCurrentTimeMS(); }

// The writer may run past the message's bound by one input: the bits area
// holds far more, and the input that crossed the bound is left out.
constexpr uint64_t kWriterCapacityBits = uint64_t(UdpMsg::kBitsCapacity) * 8;

}  // namespace

void UdpProtocol::SendInput(const GameInput& input) {
  if (_udp == nullptr || _current_state != Running || input.frame < _start_frame) return;
  _timesync.add_local_frames_ahead(input, _local_frame_advantage);
  _pending_output.push_back(input);
  SendPendingOutput();
}

void UdpProtocol::SendPendingOutput() {
  auto msg = std::make_unique<UdpMsg>(UdpMsg::Input);
  UdpMsg::InputPayload& payload = msg->input;
  payload.ack_generation = _last_received_input.generation;
  payload.ack_frame = _last_received_input.frame;
  if (!_pending_output.empty()) {
    const GameInput& first = _pending_output.front();
    GameInput base = _last_acked_input;
    ROLLBACK_ASSERT(base.frame == -1 || base.generation != first.generation ||
                    (base.frame + 1) == first.frame);
    // The first input of a new generation is coded against all-zero input.
    if (base.generation != first.generation) base.clear_bits();
    payload.generation = first.generation;
    payload.start_frame = first.frame;
    payload.input_size = uint8_t(first.size);
    BitVectorWriter writer(payload.bits, kWriterCapacityBits);
    for (const GameInput& pending : _pending_output) {
      if (pending.generation != first.generation) break;
      const uint32_t before = writer.Offset();
      GameInputCompressor::EncodeGameInput(pending, base, writer);
      // What does not fit below the bound follows once the receiver has
      // acknowledged what did.
      if (writer.Offset() >= uint32_t(UdpMsg::kMaxCompressedBits)) {
        payload.num_bits = uint16_t(before);
        break;
      }
      payload.num_bits = uint16_t(writer.Offset());
      _last_sent_input = pending;
      base = pending;
    }
  }
  payload.disconnect_requested = _current_state == Disconnected;
  // Without a table (an endpoint that carries no players) every entry goes out as zero.
  for (int i = 0; i < UdpMsg::kMaxPlayers; i++) {
    payload.peer_connect_status[i] =
        _local_connect_status != nullptr ? _local_connect_status[i] : ConnectStatus{false, 0, 0};
  }
  SendMsg(std::move(msg));
}

void UdpProtocol::SendInputAck() {
  auto msg = std::make_unique<UdpMsg>(UdpMsg::InputAck);
  msg->input_ack.ack_generation = _last_received_input.generation;
  msg->input_ack.ack_frame = _last_received_input.frame;
  SendMsg(std::move(msg));
}

bool UdpProtocol::InputMessageIsSound(const UdpMsg& msg, int& count) const {
  const UdpMsg::InputPayload& input = msg.input;
  count = 0;
  if (input.num_bits == 0) return true;
  if (input.start_frame < _start_frame) {
    Log("Discarding input message: start frame %d is before the connection's first frame %d.\n",
        input.start_frame, _start_frame);
    return false;
  }
  count = GameInputCompressor::CheckInputChain(input.bits, input.num_bits, input.input_size);
  if (count < 0) {
    Log("Discarding input message: its %d bits of %d-byte inputs do not decode.\n", int(input.num_bits),
        int(input.input_size));
    return false;
  }
  if (input.start_frame > INT_MAX - count) {
    Log("Discarding input message: frames from %d run past the last frame number.\n", input.start_frame);
    return false;
  }
  if (input.generation == _last_received_input.generation &&
      input.start_frame > _last_received_input.frame + 1) {
    Log("Discarding input message: frame %d does not follow the last received frame %d.\n", input.start_frame,
        _last_received_input.frame);
    return false;
  }
  return true;
}

void UdpProtocol::MergeConnectStatus(const ConnectStatus (&remote)[UdpMsg::kMaxPlayers]) {
  for (int i = 0; i < UdpMsg::kMaxPlayers; i++) {
    ConnectStatus& local = _peer_connect_status[i];
    const ConnectStatus& r = remote[i];
    // A player who has not joined yet cannot be marked gone by the other side.
    if (_join_frames == nullptr || _join_frames[i] <= local.last_frame) local.disconnected |= r.disconnected;
    if (r.generation > local.generation) {
      local.generation = r.generation;
      local.last_frame = r.last_frame;
    } else if (r.last_frame > local.last_frame) {
      local.last_frame = r.last_frame;
    }
  }
}

bool UdpProtocol::OnInput(const UdpMsg& msg, int) {
  const UdpMsg::InputPayload& input = msg.input;
  int count = 0;
  // A message that breaks the protocol is dropped whole: none of its
  // frames, statuses or acknowledgements are taken, and it does not count
  // as traffic.
  if (!InputMessageIsSound(msg, count)) return false;

  if (input.disconnect_requested) {
    if (_current_state != Disconnected && !_disconnect_event_sent) {
      Log("Disconnecting endpoint on remote request.\n");
      QueueEvent(Event(Event::Disconnected));
      _disconnect_event_sent = true;
    }
  } else {
    MergeConnectStatus(input.peer_connect_status);
  }

  if (input.num_bits != 0) {
    if (_last_received_input.size != input.input_size) {
      _last_received_input.size = input.input_size;
      std::memset(_last_received_input.bits + input.input_size, 0,
                  size_t(kGameInputMaxBytes - input.input_size));
    }
    if (input.generation != _last_received_input.generation) {
      _last_received_input.generation = input.generation;
      _last_received_input.frame = input.start_frame - 1;
      _last_received_input.clear_bits();
    }
    const int previousFrame = _last_received_input.frame;
    BitVectorReader reader(input.bits, input.num_bits);
    int current = input.start_frame;
    for (int i = 0; i < count; i++, current++) {
      const bool useInput = current == _last_received_input.frame + 1;
      if (!useInput) {
        Log("Skipping past frame:(%d, %d) current is (%d, %d).\n", input.generation, current,
            _last_received_input.generation, _last_received_input.frame);
      }
      GameInputCompressor::DecodeGameInput(_last_received_input, reader, useInput);
      if (!useInput) continue;
      _last_received_input.frame = current;
      _last_input_recv_time = ClockMs();
      char desc[1024];
      _last_received_input.desc(desc, sizeof desc, true);
      Log("Sending frame (%d, %d) to queue %d (%s).\n", _last_received_input.generation,
          _last_received_input.frame, _queue, desc);
      Event event(Event::Input);
      event.input = _last_received_input;
      QueueEvent(event);
    }
    ROLLBACK_ASSERT(_last_received_input.frame >= previousFrame);
    if (_last_received_input.frame != previousFrame) _last_new_input_time = ClockMs();
  }

  DropAckedInputs(input.ack_generation, input.ack_frame);
  return true;
}

bool UdpProtocol::OnInputAck(const UdpMsg& msg, int) {
  DropAckedInputs(msg.input_ack.ack_generation, msg.input_ack.ack_frame);
  return true;
}

void UdpProtocol::DropAckedInputs(int generation, int frame) {
  while (!_pending_output.empty()) {
    const GameInput& oldest = _pending_output.front();
    if (!(oldest.generation < generation || (oldest.generation == generation && oldest.frame <= frame)))
      break;
    Log("Throwing away acked pending output frame (%d, %d)\n", oldest.generation, oldest.frame);
    _last_acked_input = oldest;
    _pending_output.pop_front();
  }
}

void UdpProtocol::SetLocalFrameDelay(int local_frame, int frame_delay) {
  _local_frame_delay = frame_delay;
  if (_last_new_input_time == 0) return;
  // In 64 bits: the round trip and the peer's frame rate come from the peer.
  const int64_t half = int64_t(_round_trip_time) / 2;
  const int64_t sinceNewInput = int64_t(uint32_t(ClockMs() - _last_new_input_time));
  const int64_t remoteFrame =
      int64_t(_last_received_input.frame) + ((sinceNewInput + half) * _remote_frame_rate) / 1000;
  const int64_t advantage = int64_t(local_frame) + (half * 60) / 1000 - remoteFrame;
  _local_frame_advantage = int(advantage);
}

int UdpProtocol::RecommendFrameDelay() { return _timesync.recommend_frame_wait_duration(false); }

void UdpProtocol::OnNewGeneration(int generation) {
  Log("OnNewGeneration generation: %d.\n", generation);
  for (auto it = _pending_output.begin(); it != _pending_output.end();) {
    if (it->generation == generation) break;
    if (it->frame >= generation) {
      Log("Throwing away old generation pending output frame (%d, %d)\n", it->generation, it->frame);
      it = _pending_output.erase(it);
    } else {
      ++it;
    }
  }
  // The next input of the new generation is coded against zero input. Inputs
  // of the old generation that still wait keep their chain: the receiver
  // decodes them against the old generation's last frame it holds.
  if (_pending_output.empty() || _pending_output.front().generation == generation)
    _last_acked_input.clear_bits();
}

void UdpProtocol::SetStartState(int frame) {
  _last_sent_input.frame = frame - 1;
  _last_received_input.frame = frame - 1;
  _last_acked_input.frame = frame - 1;
  _start_frame = frame;
}

void UdpProtocol::ResetPeerConnectStatus(int player) {
  if (player < 0 || player >= UdpMsg::kMaxPlayers) return;
  _peer_connect_status[player] = ConnectStatus{};
}

bool UdpProtocol::GetPeerConnectStatus(int player, int* frame) const {
  if (player < 0 || player >= UdpMsg::kMaxPlayers) return false;
  *frame = _peer_connect_status[player].last_frame;
  return !_peer_connect_status[player].disconnected;
}

}  // namespace rollback_session
