// The deterministic world for peer endpoint cases: a virtual clock and a
// seeded random source installed into the library, an in-memory datagram bus
// behind UdpSocket with scripted loss, duplication, reordering and delay on
// that clock, a test owner that plays the backend for one endpoint, and a
// scripted peer that reads what an endpoint sends and answers with
// hand-made messages.
#pragma once

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Files/Multiplayer/Session/ConnectStatus.h"
#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpMsg.h"
#include "Files/Multiplayer/Session/UdpProtocol.h"
#include "Files/Multiplayer/Session/UdpSocket.h"

namespace rollback_test {

// Milliseconds that only move when a case moves them. Installed on
// construction (GetCurrentTimeMS reads 0 then), removed on destruction.
class VirtualClock : public rollback_session::IRollbackClock {
 public:
  VirtualClock() { rollback_session::RollbackPlatform::SetClock(this); }
  ~VirtualClock() override { rollback_session::RollbackPlatform::SetClock(nullptr); }
  timespec Now() override {
    timespec t = {};
    t.tv_sec = time_t(1000 + _ms / 1000);
    t.tv_nsec = long(_ms % 1000) * 1000000L;
    return t;
  }
  void Advance(uint64_t ms) { _ms += ms; }
  uint32_t Ms() const { return rollback_session::RollbackPlatform::GetCurrentTimeMS(); }

 private:
  uint64_t _ms = 0;
};

class SeededRandom : public rollback_session::IRollbackRandom {
 public:
  explicit SeededRandom(uint32_t seed) : _engine(seed) {
    rollback_session::RollbackPlatform::SetRandom(this);
  }
  ~SeededRandom() override { rollback_session::RollbackPlatform::SetRandom(nullptr); }
  int Next() override { return int(_engine() & 0x7FFFFFFF); }

 private:
  std::mt19937 _engine;
};

inline sockaddr_in BusAddress(uint16_t port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// What the bus does to the datagrams of one direction.
struct BusImpairment {
  double loss = 0;
  double duplicate = 0;
  double reorder = 0;  // an extra 0 to 3 x delay_ms, so later ones overtake it
  uint32_t delay_ms = 0;
  uint32_t jitter_ms = 0;  // plus or minus
};

class MemoryBus {
 public:
  explicit MemoryBus(uint32_t seed = 7) : _random(seed) {}

  struct Datagram {
    uint64_t due = 0;
    uint64_t order = 0;
    sockaddr_in from = {};
    uint16_t to = 0;
    std::vector<uint8_t> bytes;
  };

  // Impairment of the datagrams sent from `from_port`.
  void Impair(uint16_t from_port, const BusImpairment& impairment) { _impairment[from_port] = impairment; }
  // While set, every datagram from or to the port is dropped.
  void Blackhole(uint16_t port, bool on) { _blackholed[port] = on; }
  // A case's own say over every datagram: false drops it.
  std::function<bool(uint16_t from_port, uint16_t to_port, const std::vector<uint8_t>& bytes)> filter;

  void Send(uint32_t now, uint16_t from_port, const uint8_t* data, int len, uint16_t to_port) {
    sent += 1;
    std::vector<uint8_t> bytes(data, data + len);
    if (_blackholed[from_port] || _blackholed[to_port]) return;
    if (filter && !filter(from_port, to_port, bytes)) return;
    const BusImpairment& imp = _impairment[from_port];
    if (Chance(imp.loss)) {
      lost += 1;
      return;
    }
    const int copies = Chance(imp.duplicate) ? 2 : 1;
    duplicated += uint64_t(copies - 1);
    for (int c = 0; c < copies; c++) {
      Datagram d;
      int64_t delay = imp.delay_ms;
      if (imp.jitter_ms != 0) delay += int64_t(_random() % (2 * imp.jitter_ms + 1)) - int64_t(imp.jitter_ms);
      if (Chance(imp.reorder)) {
        delay += int64_t(_random() % (3 * imp.delay_ms + 1));
        reordered += 1;
      }
      d.due = uint64_t(now) + uint64_t(std::max<int64_t>(delay, 0));
      d.order = _order++;
      d.from = BusAddress(from_port);
      d.to = to_port;
      d.bytes = bytes;
      _inFlight.push_back(std::move(d));
    }
  }

  // The next due datagram for `port`, oldest due first; false when none.
  bool Receive(uint32_t now, uint16_t port, Datagram& out) {
    auto best = _inFlight.end();
    for (auto it = _inFlight.begin(); it != _inFlight.end(); ++it) {
      if (it->to != port || it->due > now) continue;
      if (best == _inFlight.end() || it->due < best->due || (it->due == best->due && it->order < best->order))
        best = it;
    }
    if (best == _inFlight.end()) return false;
    out = std::move(*best);
    _inFlight.erase(best);
    return true;
  }

  bool Empty() const { return _inFlight.empty(); }
  uint64_t sent = 0;
  uint64_t lost = 0;
  uint64_t duplicated = 0;
  uint64_t reordered = 0;

 private:
  bool Chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(_random) < p; }

  std::mt19937_64 _random;
  std::vector<Datagram> _inFlight;
  uint64_t _order = 0;
  std::map<uint16_t, BusImpairment> _impairment;
  std::map<uint16_t, bool> _blackholed;
};

// An endpoint's socket on the bus.
class BusSocket : public rollback_session::UdpSocket {
 public:
  BusSocket(MemoryBus& bus, uint16_t port) : UdpSocket(NoSocket{}), _bus(bus), _port(port) {}
  void Send(const char* data, int len, int, const sockaddr* to, socklen_t) override {
    const auto* destination = reinterpret_cast<const sockaddr_in*>(to);
    _bus.Send(rollback_session::RollbackPlatform::GetCurrentTimeMS(), _port,
              reinterpret_cast<const uint8_t*>(data), len, ntohs(destination->sin_port));
  }
  int Receive(uint8_t* buf, sockaddr_in& from, int size) override {
    MemoryBus::Datagram d;
    if (!_bus.Receive(rollback_session::RollbackPlatform::GetCurrentTimeMS(), _port, d)) return -1;
    const int len = std::min(int(d.bytes.size()), size);
    std::copy(d.bytes.begin(), d.bytes.begin() + len, buf);
    from = d.from;
    return len;
  }

 private:
  MemoryBus& _bus;
  uint16_t _port;
};

// Plays the backend for one endpoint: owns the Udp, the connect-status table
// and the join frames, routes datagrams through HandlesMsg and keeps every
// event it drained.
class TestOwner : public rollback_session::Udp::Callbacks {
 public:
  TestOwner(MemoryBus& bus, uint16_t port, uint16_t peer_port, int queue = 1, uint32_t relay_session_id = 0)
      : port(port) {
    udp.Init(&poll, this);
    udp.SetSocket(std::make_unique<BusSocket>(bus, port));
    endpoint.Init(&udp, poll, queue, htonl(INADDR_LOOPBACK), peer_port, connect_status, join_frames,
                  relay_session_id);
  }

  void OnMsg(sockaddr_in& from, const uint8_t* data, int len) override {
    if (!rollback_session::UdpMsg::Read(data, len, *_msg)) return;
    if (endpoint.HandlesMsg(from, *_msg)) endpoint.OnMsg(*_msg, len);
  }

  // One poll, then every new event into `events`.
  void Pump() {
    poll.Pump();
    rollback_session::UdpProtocol::Event e;
    while (endpoint.GetEvent(e)) events.push_back(e);
  }

  std::vector<rollback_session::UdpProtocol::Event> Take(
      rollback_session::UdpProtocol::Event::Type type) const {
    std::vector<rollback_session::UdpProtocol::Event> out;
    for (const auto& e : events)
      if (e.type == type) out.push_back(e);
    return out;
  }

  uint16_t port;
  rollback_session::Poll poll;
  rollback_session::Udp udp;
  rollback_session::UdpProtocol endpoint;
  rollback_session::ConnectStatus connect_status[4];
  int join_frames[4] = {0, 0, 0, 0};
  std::vector<rollback_session::UdpProtocol::Event> events;

 private:
  std::unique_ptr<rollback_session::UdpMsg> _msg = std::make_unique<rollback_session::UdpMsg>();
};

// The far end, written by hand: it reads what an endpoint sent and sends
// crafted messages with its own magic and sequence numbers.
class ScriptedPeer {
 public:
  ScriptedPeer(MemoryBus& bus, uint16_t port, uint16_t endpoint_port, uint16_t magic = 0x4242)
      : _bus(bus), _port(port), _endpointPort(endpoint_port), magic(magic) {}

  // Every datagram the endpoint sent that has arrived, read.
  std::vector<rollback_session::UdpMsg> Drain() {
    std::vector<rollback_session::UdpMsg> out;
    MemoryBus::Datagram d;
    while (_bus.Receive(rollback_session::RollbackPlatform::GetCurrentTimeMS(), _port, d)) {
      rollback_session::UdpMsg msg;
      if (rollback_session::UdpMsg::Read(d.bytes.data(), int(d.bytes.size()), msg)) out.push_back(msg);
    }
    return out;
  }

  // Sends `msg` with the peer's magic and the next sequence number (unless
  // `sequence` names one).
  void Send(rollback_session::UdpMsg msg, int sequence = -1) {
    msg.hdr.magic = magic;
    msg.hdr.sequence = sequence >= 0 ? uint16_t(sequence) : next_sequence++;
    uint8_t bytes[rollback_session::UdpMsg::kMaxDatagramSize];
    const int len = msg.Write(bytes);
    _bus.Send(rollback_session::RollbackPlatform::GetCurrentTimeMS(), _port, bytes, len, _endpointPort);
  }

  MemoryBus& _bus;
  uint16_t _port;
  uint16_t _endpointPort;
  uint16_t magic;
  uint16_t next_sequence = 1;
};

}  // namespace rollback_test
