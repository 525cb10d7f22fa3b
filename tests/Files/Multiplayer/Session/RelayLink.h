// One relay connection on the in-memory bus with a hand-driven relay at the
// other end: the case reads what the connection sent (parsed, with the raw
// bytes) and answers with crafted relay messages.
#pragma once

#include <arpa/inet.h>

#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpRelayProtocol.h"
#include "tests/Files/Multiplayer/Session/PeerHarness.h"

namespace rollback_test {

struct SentRelayMsg {
  std::vector<uint8_t> bytes;
  std::unique_ptr<rollback_session::UdpRelayMsg> msg;
  uint32_t at = 0;  // arrival time at the relay
};

class RelayLink : public rollback_session::Udp::Callbacks {
 public:
  static constexpr uint16_t kRelayPort = 9100;
  static constexpr uint16_t kClientPort = 7100;
  static constexpr uint32_t kSessionId = 0x00ABCD00;

  explicit RelayLink(bool use_prefs = false, int64_t client_data = 0x1122334455667788)
      : random(5), relay(&udp, kSessionId, htonl(INADDR_LOOPBACK), kRelayPort, client_data, use_prefs) {
    udp.Init(&poll, this);
    udp.SetSocket(std::make_unique<BusSocket>(bus, kClientPort));
    poll.RegisterLoop(&relay);
  }

  void OnMsg(sockaddr_in&, const uint8_t*, int) override {}
  void OnRelayMsg(sockaddr_in& from, rollback_session::UdpRelayMsg* msg, int) override {
    if (relay.HandlesMsg(from)) relay.OnMsg(*msg);
  }

  void Pump() { poll.Pump(); }

  // Every datagram that reached the relay port so far.
  std::vector<SentRelayMsg> Drain() {
    std::vector<SentRelayMsg> out;
    MemoryBus::Datagram d;
    while (bus.Receive(clock.Ms(), kRelayPort, d)) {
      SentRelayMsg sent;
      sent.bytes = d.bytes;
      sent.at = clock.Ms();
      sent.msg = std::make_unique<rollback_session::UdpRelayMsg>();
      Buffer buf;
      buf.m_pData = sent.bytes.data();
      buf.m_Size = uint32_t(sent.bytes.size());
      sent.msg->Read(buf);
      out.push_back(std::move(sent));
    }
    return out;
  }

  // Drains and keeps only messages of `type`.
  std::vector<SentRelayMsg> DrainOf(int type) {
    std::vector<SentRelayMsg> out;
    for (auto& sent : Drain())
      if (sent.msg->hdr.type == type) out.push_back(std::move(sent));
    return out;
  }

  void Send(const rollback_session::UdpRelayMsg& msg, uint16_t from_port = kRelayPort) {
    std::vector<uint8_t> bytes(rollback_session::UdpRelayMsg::kDatagramCapacity);
    Buffer buf;
    buf.m_pData = bytes.data();
    buf.m_Size = uint32_t(bytes.size());
    msg.Write(buf);
    bus.Send(clock.Ms(), from_port, bytes.data(), int(buf.m_Position), kClientPort);
  }

  // A reliable message from the relay with the next id.
  void SendReliable(rollback_session::UdpRelayMsg msg) {
    msg.hdr.message_id = next_id++;
    Send(msg);
  }

  // Ping, pong after `rtt` ms, three times, then the room information; the
  // connection is then in RoomInfoReceived with its kConnected event queued.
  void Connect(uint32_t rtt = 20, int room_size = 2, int you = 0, int start_frame = -1, uint32_t active = 0) {
    for (int i = 0; i < 3; ++i) {
      Pump();
      auto pings = DrainOf(rollback_session::UdpRelayMsg::Ping);
      if (pings.empty()) return;
      clock.Advance(rtt);
      rollback_session::UdpRelayMsg pong(rollback_session::UdpRelayMsg::Pong);
      pong.ping.time = pings.back().msg->ping.time;
      Send(pong);
    }
    Pump();  // takes the third pong and sends the request-info
    for (auto& sent : Drain()) {
      if (sent.msg->hdr.type != rollback_session::UdpRelayMsg::RequestInfo) continue;
      rollback_session::UdpRelayMsg ack(rollback_session::UdpRelayMsg::MsgAck);
      ack.msg_ack.message_id = sent.msg->hdr.message_id;
      Send(ack);
    }
    rollback_session::UdpRelayMsg info(rollback_session::UdpRelayMsg::ResponseInfo);
    info.response_info.room_size = uint8_t(room_size);
    info.response_info.you = uint8_t(you);
    info.response_info.start_frame = start_frame;
    info.response_info.active_players = active;
    SendReliable(info);
    Pump();
  }

  std::vector<rollback_session::UdpRelayProtocol::Event> Events() {
    std::vector<rollback_session::UdpRelayProtocol::Event> out;
    rollback_session::UdpRelayProtocol::Event e;
    while (relay.GetEvent(e)) out.push_back(e);
    return out;
  }

  VirtualClock clock;
  SeededRandom random;
  MemoryBus bus;
  rollback_session::Poll poll;
  rollback_session::Udp udp;
  rollback_session::UdpRelayProtocol relay;
  uint32_t next_id = 100;
};

}  // namespace rollback_test
