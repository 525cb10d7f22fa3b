// The peer endpoint's connection on the in-memory bus and the virtual clock:
// the handshake and its retries, magic and sequence filtering, silence
// detection, shutdown, quality reports and the frame advantage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/UdpProtocol.h"
#include "tests/Files/Multiplayer/Session/LogCapture.h"
#include "tests/Files/Multiplayer/Session/PeerFixture.h"

namespace {

using namespace rollback_session;
using rollback_test::LogCapture;
using rollback_test::MemoryBus;
using rollback_test::ScriptedPeer;
using rollback_test::SeededRandom;
using rollback_test::TestOwner;
using rollback_test::VirtualClock;
using PeerEvent = UdpProtocol::Event;

using rollback_test::HasLine;
using rollback_test::kEndpointPort;
using rollback_test::kPeerPort;
using PeerEndpointTest = rollback_test::PeerEndpointFixture;

TEST_F(PeerEndpointTest, FullHandshakeGivesEventsInOrder) {
  LogCapture log;
  Synchronise();
  std::vector<std::string> seen;
  for (const PeerEvent& e : owner.events) {
    if (e.type == PeerEvent::Synchronizing)
      seen.push_back("Synchronizing " + std::to_string(e.total) + "," + std::to_string(e.count));
    else
      seen.push_back(std::to_string(int(e.type)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "Synchronizing 5,1", "Synchronizing 5,2",
                                            "Synchronizing 5,3", "Synchronizing 5,4", "2"}));
  EXPECT_TRUE(owner.endpoint.IsConnected());
  EXPECT_TRUE(HasLine(log, "Checking sync state (5 round trips remaining).\n"));
  EXPECT_TRUE(HasLine(log, "Synchronized!\n"));
  EXPECT_TRUE(HasLine(log, "Queuing event (event: Synchronized).\n"));
  EXPECT_NE(owner.endpoint.Magic(), 0);
}

TEST_F(PeerEndpointTest, SyncRetriesAfter2000MsWithANewValue) {
  LogCapture log;
  owner.endpoint.Synchronize();
  std::vector<UdpMsg> first = peer.Drain();
  ASSERT_EQ(first.size(), 1u);
  const uint32_t oldValue = first[0].sync_request.random_request;
  Step(2000);  // at 2000 ms: not yet
  EXPECT_TRUE(peer.Drain().empty());
  Step(1);  // 2001 ms
  EXPECT_TRUE(HasLine(log, "No luck syncing after 2000 ms... Re-queueing sync packet.\n"));
  std::vector<UdpMsg> retry = peer.Drain();
  ASSERT_EQ(retry.size(), 1u);
  const uint32_t newValue = retry[0].sync_request.random_request;
  EXPECT_NE(newValue, oldValue);

  // A late reply to the first request no longer counts.
  UdpMsg stale(UdpMsg::SyncReply);
  stale.sync_reply.random_reply = oldValue;
  peer.Send(stale);
  Step();
  EXPECT_TRUE(HasLine(log, "sync reply " + std::to_string(oldValue) + " != " + std::to_string(newValue) +
                               ".  Keep looking...\n"));
  EXPECT_FALSE(owner.endpoint.IsConnected());
  EXPECT_TRUE(owner.events.empty());
}

TEST_F(PeerEndpointTest, ARequestOfTheOtherSideIsAnsweredAndStartsOursAtOnce) {
  // The other side's first request is answered, and the endpoint's own
  // request follows in the same poll (its request time went back to 0), not
  // 2000 ms after the last retry.
  owner.endpoint.Synchronize();
  peer.Drain();
  Step(2100);
  peer.Drain();  // the retry of 2001 ms
  Step(500);
  EXPECT_TRUE(peer.Drain().empty());
  UdpMsg request(UdpMsg::SyncRequest);
  request.sync_request.random_request = 777;
  peer.Send(request);
  Step();
  std::vector<UdpMsg> out = peer.Drain();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].hdr.type, UdpMsg::SyncReply);
  EXPECT_EQ(out[0].sync_reply.random_reply, 777u);
  EXPECT_EQ(out[1].hdr.type, UdpMsg::SyncRequest);
  // A second request is answered only.
  peer.Send(request);
  Step();
  out = peer.Drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].hdr.type, UdpMsg::SyncReply);
}

TEST_F(PeerEndpointTest, ForeignMagicsAreRefusedAfterSynchronisation) {
  Synchronise();
  LogCapture log;
  ScriptedPeer stranger{bus, kPeerPort, kEndpointPort, 0x1111};
  UdpMsg request(UdpMsg::SyncRequest);
  request.sync_request.random_request = 5;
  stranger.Send(request);
  Step();
  EXPECT_TRUE(HasLine(log, "Ignoring sync request from unknown endpoint (4369 != 16962).\n"));
  for (const UdpMsg& m : peer.Drain()) EXPECT_NE(m.hdr.type, UdpMsg::SyncReply);

  stranger.Send(UdpMsg(UdpMsg::KeepAlive));
  Step();
  EXPECT_TRUE(HasLine(log, "recv rejecting keep alive.\n"));
  UdpMsg report(UdpMsg::QualityReport);
  report.quality_report.frame_rate = 1;
  stranger.Send(report);
  Step();
  EXPECT_TRUE(HasLine(log, "recv rejecting quality report.\n"));
  EXPECT_EQ(owner.endpoint.RemoteFrameRate(), 60);
}

TEST_F(PeerEndpointTest, SequenceWindow) {
  Synchronise();
  struct Row {
    const char* what;
    int last;
    int next;
    bool taken;
  };
  const Row rows[] = {
      {"one behind", 10, 9, false},       {"a repeat", 10, 10, true},         {"wrap to 0", 65535, 0, true},
      {"half way ahead", 0, 32768, true}, {"past half way", 0, 32769, false}, {"next", 10, 11, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Walk the sequence to row.last in steps the window takes.
    int at = owner.endpoint.LastReceivedSequence();
    while (at != row.last) {
      const int gap = (row.last - at + 65536) % 65536;
      at = (at + std::min(gap, 0x4000)) % 65536;
      SendKeepAlive(at);
      Step();
    }
    ASSERT_EQ(owner.endpoint.LastReceivedSequence(), row.last);
    LogCapture log;
    SendKeepAlive(row.next);
    Step();
    EXPECT_EQ(owner.endpoint.LastReceivedSequence(), row.taken ? row.next : row.last);
    const std::string dropped = "dropping out of order packet (seq: " + std::to_string(row.next) +
                                ", last seq:" + std::to_string(row.last) + ")\n";
    EXPECT_EQ(HasLine(log, dropped), !row.taken);
  }
}

TEST_F(PeerEndpointTest, SilenceInterruptsThenDisconnectsOnce) {
  owner.endpoint.SetDisconnectTimeout(5000);
  owner.endpoint.SetDisconnectNotifyStart(750);
  Synchronise();
  const uint32_t lastHandled = clock.Ms();  // the last sync reply
  owner.events.clear();
  LogCapture log;
  while (clock.Ms() < lastHandled + 750) Step();
  EXPECT_TRUE(owner.events.empty());
  Step();  // 751 ms
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0].type, PeerEvent::NetworkInterrupted);
  EXPECT_EQ(owner.events[0].disconnect_timeout, 4250);
  EXPECT_TRUE(HasLine(log, "Endpoint has stopped receiving packets for 750 ms.  Sending notification.\n"));
  while (clock.Ms() < lastHandled + 5000) Step();
  EXPECT_EQ(owner.events.size(), 1u);
  Step();  // 5001 ms
  ASSERT_EQ(owner.events.size(), 2u);
  EXPECT_EQ(owner.events[1].type, PeerEvent::Disconnected);
  EXPECT_TRUE(HasLine(log, "Endpoint has stopped receiving packets for 5000 ms.  Disconnecting.\n"));
  for (int i = 0; i < 3000; i++) Step();
  EXPECT_EQ(owner.Take(PeerEvent::Disconnected).size(), 1u);
}

TEST_F(PeerEndpointTest, TrafficAfterAnInterruptionResumes) {
  owner.endpoint.SetDisconnectTimeout(5000);
  owner.endpoint.SetDisconnectNotifyStart(750);
  Synchronise();
  owner.events.clear();
  for (int i = 0; i < 1000; i++) Step();
  ASSERT_EQ(owner.Take(PeerEvent::NetworkInterrupted).size(), 1u);
  SendKeepAlive();
  Step();
  ASSERT_EQ(owner.Take(PeerEvent::NetworkResumed).size(), 1u);
  // Silence counts again from that message: a second interruption, no
  // disconnection at the first silence's 5000 ms.
  for (int i = 0; i < 4500; i++) Step();
  EXPECT_EQ(owner.Take(PeerEvent::NetworkInterrupted).size(), 2u);
  EXPECT_TRUE(owner.Take(PeerEvent::Disconnected).empty());
}

TEST_F(PeerEndpointTest, TimeoutZeroDetectsNothing) {
  owner.endpoint.SetDisconnectTimeout(0);
  owner.endpoint.SetDisconnectNotifyStart(750);
  Synchronise();
  owner.events.clear();
  for (int i = 0; i < 100; i++) Step(100);
  EXPECT_TRUE(owner.events.empty());
}

TEST_F(PeerEndpointTest, DisconnectShutsDown5000MsLater) {
  Synchronise();
  LogCapture log;
  owner.endpoint.Disconnect();
  EXPECT_FALSE(owner.endpoint.IsConnected());
  const uint32_t at = clock.Ms();
  // Refused from now on: sync requests, and inputs are no longer sent.
  UdpMsg request(UdpMsg::SyncRequest);
  peer.Send(request);
  Step();
  EXPECT_TRUE(HasLine(log, "Ignoring sync request as current_state is Disconnected.\n"));
  GameInput input;
  input.init(nullptr, 2);
  input.frame = 0;
  owner.endpoint.SendInput(input);
  EXPECT_TRUE(owner.endpoint.PendingOutput().empty());
  while (clock.Ms() < at + 5000) Step();
  EXPECT_TRUE(owner.endpoint.HasSocketOwner());
  Step();
  EXPECT_TRUE(HasLine(log, "Shutting down udp connection.\n"));
  EXPECT_FALSE(owner.endpoint.HasSocketOwner());
  EXPECT_FALSE(owner.endpoint.HandlesMsg(rollback_test::BusAddress(kPeerPort), UdpMsg(UdpMsg::KeepAlive)));
}

TEST_F(PeerEndpointTest, QualityReportsMeasureTheRoundTripAndCarrySignedBytes) {
  owner.endpoint.local_frame_rate = 250;  // goes out as the byte FA, read as -6
  owner.endpoint.SetLocalFrameDelay(0, -2);
  Synchronise();
  // The first running poll sent a report.
  UdpMsg report;
  bool found = false;
  for (const UdpMsg& m : peer.Drain()) {
    if (m.hdr.type == UdpMsg::QualityReport) {
      report = m;
      found = true;
    }
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(report.quality_report.frame_rate, -6);
  EXPECT_EQ(report.quality_report.frame_delay, -2);
  clock.Advance(80);
  UdpMsg reply(UdpMsg::QualityReply);
  reply.quality_reply.pong = report.quality_report.send_time;
  peer.Send(reply);
  owner.Pump();
  EXPECT_EQ(owner.endpoint.RoundTripTime(), 80);

  UdpMsg theirs(UdpMsg::QualityReport);
  theirs.quality_report.frame_rate = -3;
  theirs.quality_report.frame_delay = 127;
  theirs.quality_report.send_time = 4242;
  peer.Send(theirs);
  Step();
  EXPECT_EQ(owner.endpoint.RemoteFrameRate(), -3);
  EXPECT_EQ(owner.endpoint.RemoteFrameDelay(), 127);
  bool echoed = false;
  for (const UdpMsg& m : peer.Drain())
    if (m.hdr.type == UdpMsg::QualityReply && m.quality_reply.pong == 4242) echoed = true;
  EXPECT_TRUE(echoed);
}

TEST_F(PeerEndpointTest, FrameAdvantageFollowsTheFormulaOnceAnInputArrived) {
  Synchronise();
  // Round trip 80 ms.
  UdpMsg reply(UdpMsg::QualityReply);
  reply.quality_reply.pong = clock.Ms() - 80;
  peer.Send(reply);
  owner.Pump();
  ASSERT_EQ(owner.endpoint.RoundTripTime(), 80);
  owner.endpoint.SetLocalFrameDelay(20, 2);
  EXPECT_EQ(owner.endpoint.LocalFrameAdvantage(), 0);  // no input yet

  // Frames 0 to 10 arrive, unchanged input (1 bit each).
  UdpMsg input(UdpMsg::Input);
  input.input.generation = 0;
  input.input.start_frame = 0;
  input.input.input_size = 2;
  input.input.num_bits = 11;
  input.input.ack_frame = -1;
  input.input.ack_generation = -1;
  peer.Send(input);
  Step();
  ASSERT_EQ(owner.endpoint.LastReceivedFrame(), 10);
  clock.Advance(100);
  owner.endpoint.SetLocalFrameDelay(20, 2);
  // half 40: 20 + 40*60/1000 - (10 + (100 + 40)*60/1000) = 20 + 2 - 18.
  EXPECT_EQ(owner.endpoint.LocalFrameAdvantage(), 4);
  EXPECT_EQ(owner.endpoint.LocalFrameDelay(), 2);
  NetworkStats stats;
  owner.endpoint.GetNetworkStats(stats);
  EXPECT_EQ(stats.round_trip_ms, 80);
  EXPECT_EQ(stats.local_frame_advantage, 4);
}

TEST_F(PeerEndpointTest, RelayRoutingNeedsTheQueueByteAndTheRelayAddress) {
  TestOwner player{bus, 7101, 7200, 2, 0xABCD01};
  TestOwner spectator{bus, 7102, 7200, 1003, 0xABCD01};
  UdpMsg msg(UdpMsg::KeepAlive);
  struct Row {
    const char* what;
    uint32_t byte0;
    uint16_t from_port;
    bool player;
    bool spectator;
  };
  const Row rows[] = {
      {"byte 0 names the player, from the relay", 2, 7200, true, true},
      {"byte 0 names another queue", 3, 7200, false, true},
      {"right byte from a stranger", 2, 7300, false, false},
      {"byte 0 of a spectator datagram (0)", 0, 7200, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    msg.hdr.relay_session_id = 0xABCD00 | row.byte0;
    EXPECT_EQ(player.endpoint.HandlesMsg(rollback_test::BusAddress(row.from_port), msg), row.player);
    EXPECT_EQ(spectator.endpoint.HandlesMsg(rollback_test::BusAddress(row.from_port), msg), row.spectator);
  }
  // Without a relay the address and port decide.
  EXPECT_TRUE(owner.endpoint.HandlesMsg(rollback_test::BusAddress(kPeerPort), msg));
  EXPECT_FALSE(owner.endpoint.HandlesMsg(rollback_test::BusAddress(kPeerPort + 5), msg));
}

TEST_F(PeerEndpointTest, DatagramsCarryTheRelayIdAndQueueByte) {
  TestOwner relayed{bus, 7103, 7200, 1003, 0x01020304};
  relayed.endpoint.Synchronize();
  MemoryBus::Datagram d;
  clock.Advance(1);
  ASSERT_TRUE(bus.Receive(clock.Ms(), 7200, d));
  ASSERT_GE(d.bytes.size(), 12u);
  EXPECT_EQ(d.bytes[0], 0x04);
  EXPECT_EQ(d.bytes[3], 0x01);
  EXPECT_EQ(d.bytes[4], 235);  // 1003 & 0xFF
}

TEST_F(PeerEndpointTest, ResetForgetsTheConnectionButKeepsItsIdentity) {
  owner.endpoint.SetDisconnectTimeout(5000);
  Synchronise();
  const uint16_t magic = owner.endpoint.Magic();
  GameInput input;
  input.init(nullptr, 2);
  input.frame = 0;
  input.generation = 0;
  owner.endpoint.SendInput(input);
  ASSERT_EQ(owner.endpoint.PendingOutput().size(), 1u);
  owner.endpoint.Reset();
  EXPECT_TRUE(owner.endpoint.PendingOutput().empty());
  EXPECT_FALSE(owner.endpoint.IsConnected());
  EXPECT_EQ(owner.endpoint.Magic(), magic);
  EXPECT_EQ(owner.endpoint.NextSendSequence(), 0);
  EXPECT_EQ(owner.endpoint.LastReceivedFrame(), -1);
  // A new handshake reconnects (the remote magic is kept, and is the same peer).
  Synchronise();
  EXPECT_TRUE(owner.endpoint.IsConnected());
}

TEST_F(PeerEndpointTest, TestHookSettingsComeFromTheEnvironment) {
  setenv("zelp_network_delay", "40", 1);
  setenv("zelp_oop_percent", "7", 1);
  UdpProtocol configured;
  unsetenv("zelp_network_delay");
  unsetenv("zelp_oop_percent");
  EXPECT_EQ(configured.SendLatency(), 40);
  EXPECT_EQ(configured.OopPercent(), 7);
  UdpProtocol plain;
  EXPECT_EQ(plain.SendLatency(), 0);
  EXPECT_EQ(plain.OopPercent(), 0);
}

TEST_F(PeerEndpointTest, ANegativeLatencySettingIsNone) {
  // -100 would make the out-of-order hook divide by zero.
  setenv("zelp_network_delay", "-100", 1);
  setenv("zelp_oop_percent", "100", 1);
  TestOwner hooked{bus, 7301, 7302};
  unsetenv("zelp_network_delay");
  unsetenv("zelp_oop_percent");
  EXPECT_EQ(hooked.endpoint.SendLatency(), 0);
  LogCapture log;
  hooked.endpoint.Synchronize();
  for (int i = 0; i < 1100; i++) {
    clock.Advance(1);
    hooked.Pump();
  }
  EXPECT_TRUE(HasLine(log, "sending rogue oop!"));
}

// Two endpoints, where one finishes its handshake long before the other: the
// bus drops every sync reply of `a`, so `a` runs while `b` still retries its
// sync requests every 2 s. Then, for longer than the silence time-out,
// nothing of `b`'s reaches `a`. `a` must not time `b` out for that: a timed
// out endpoint refuses `b`'s sync requests, so `b` could never finish. Once
// the window ends `b` finishes, and from then on its silence is timed.
TEST(PeerEndpointHandshake, APeerStillInItsHandshakeIsNotTimedOut) {
  struct Row {
    const char* what;
    bool both_ways;  // also drop `a`'s datagrams to `b`
  };
  const Row rows[] = {{"b's sync requests lost", false}, {"both directions lost", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    VirtualClock clock;
    SeededRandom random{4321};
    MemoryBus bus{11};
    TestOwner a{bus, 7401, 7402, 1};
    TestOwner b{bus, 7402, 7401, 0};
    for (TestOwner* side : {&a, &b}) {
      side->endpoint.SetDisconnectTimeout(5000);
      side->endpoint.SetDisconnectNotifyStart(750);
    }
    enum class Drop { AsReplies, Window, Nothing };
    Drop drop = Drop::AsReplies;
    std::vector<uint8_t> first_sync_request;  // b's, sent again late below
    bus.filter = [&](uint16_t from, uint16_t, const std::vector<uint8_t>& bytes) {
      UdpMsg msg;
      const bool read = UdpMsg::Read(bytes.data(), int(bytes.size()), msg);
      if (read && from == 7402 && msg.hdr.type == UdpMsg::SyncRequest && first_sync_request.empty())
        first_sync_request = bytes;
      if (drop == Drop::Nothing) return true;
      if (drop == Drop::Window) return from == 7401 && !row.both_ways;
      return !(from == 7401 && read && msg.hdr.type == UdpMsg::SyncReply);
    };
    // Plays the backend: a Disconnected event disconnects the endpoint.
    auto pump = [&](int ms) {
      for (int i = 0; i < ms; i++) {
        clock.Advance(1);
        for (TestOwner* side : {&a, &b}) {
          const size_t before = side->events.size();
          side->Pump();
          for (size_t e = before; e < side->events.size(); e++)
            if (side->events[e].type == PeerEvent::Disconnected) side->endpoint.Disconnect();
        }
      }
    };
    a.endpoint.Synchronize();
    b.endpoint.Synchronize();
    for (int i = 0; i < 100 && !a.endpoint.IsRunning(); i++) pump(1);
    ASSERT_TRUE(a.endpoint.IsRunning());
    ASSERT_EQ(b.endpoint.CurrentState(), UdpProtocol::Syncing);
    pump(3000);  // b retries; a answers (into the void) and runs on
    ASSERT_EQ(b.endpoint.CurrentState(), UdpProtocol::Syncing);

    drop = Drop::Window;
    pump(12000);
    EXPECT_TRUE(a.Take(PeerEvent::Disconnected).empty());
    EXPECT_TRUE(a.Take(PeerEvent::NetworkInterrupted).empty());
    EXPECT_EQ(a.endpoint.CurrentState(), UdpProtocol::Running);

    drop = Drop::Nothing;
    for (int i = 0; i < 20000 && !b.endpoint.IsRunning(); i++) pump(1);
    ASSERT_TRUE(b.endpoint.IsRunning()) << "b was locked out";
    pump(1000);
    for (TestOwner* side : {&a, &b}) {
      EXPECT_TRUE(side->Take(PeerEvent::Disconnected).empty());
      EXPECT_TRUE(side->Take(PeerEvent::NetworkInterrupted).empty());
    }

    // Both run: silence is timed again, on both sides, also after a late
    // duplicate of b's first sync request reaches a.
    ASSERT_FALSE(first_sync_request.empty());
    bus.Send(RollbackPlatform::GetCurrentTimeMS(), 7402, first_sync_request.data(),
             int(first_sync_request.size()), 7401);
    a.Pump();  // a takes it before anything newer of b's arrives
    bus.Blackhole(7402, true);
    pump(5200);
    for (TestOwner* side : {&a, &b}) {
      EXPECT_EQ(side->Take(PeerEvent::NetworkInterrupted).size(), 1u);
      EXPECT_EQ(side->Take(PeerEvent::Disconnected).size(), 1u);
    }
  }
}

}  // namespace
