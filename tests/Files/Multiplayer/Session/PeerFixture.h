// A running-endpoint fixture for the peer endpoint cases: one endpoint
// played by a test owner, the hand-written far end, the virtual clock and a
// seeded random source.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/Files/Multiplayer/Session/LogCapture.h"
#include "tests/Files/Multiplayer/Session/PeerHarness.h"

namespace rollback_test {

constexpr uint16_t kEndpointPort = 7001;
constexpr uint16_t kPeerPort = 7002;

inline bool HasLine(const LogCapture& log, const std::string& line) {
  for (const std::string& l : log.Lines())
    if (l == line) return true;
  return false;
}

// One endpoint and the hand-written far end.
struct PeerWorld {
  VirtualClock clock;
  SeededRandom random{1234};
  MemoryBus bus;
  TestOwner owner{bus, kEndpointPort, kPeerPort};
  ScriptedPeer peer{bus, kPeerPort, kEndpointPort};

  void Step(uint32_t ms = 1) {
    clock.Advance(ms);
    owner.Pump();
  }

  // Answers every sync request the endpoint sent.
  void AnswerSyncRequests() {
    for (const rollback_session::UdpMsg& m : peer.Drain()) {
      if (m.hdr.type != rollback_session::UdpMsg::SyncRequest) continue;
      rollback_session::UdpMsg reply(rollback_session::UdpMsg::SyncReply);
      reply.sync_reply.random_reply = m.sync_request.random_request;
      peer.Send(reply);
    }
  }

  // The whole handshake, one round trip per millisecond.
  void Synchronise() {
    owner.endpoint.Synchronize();
    for (int i = 0; i < 100 && !owner.endpoint.IsRunning(); i++) {
      AnswerSyncRequests();
      Step();
    }
    ASSERT_TRUE(owner.endpoint.IsRunning());
    ASSERT_EQ(owner.endpoint.RemoteMagic(), peer.magic);
  }

  void SendKeepAlive(int sequence = -1) {
    peer.Send(rollback_session::UdpMsg(rollback_session::UdpMsg::KeepAlive), sequence);
  }
};

class PeerEndpointFixture : public ::testing::Test, public PeerWorld {};

}  // namespace rollback_test
