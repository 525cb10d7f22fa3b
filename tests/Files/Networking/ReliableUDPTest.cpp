// Reliable datagrams between two pool sockets through a relay in the test
// that can drop, duplicate, flip and cut what passes, on a test clock.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Support/CRC32.h"
#include "Platform/Timing.h"
#include "tests/Files/Networking/NetworkEventSupport.h"

namespace nettest {
namespace {

// Checks the reliable datagram layer by sending from one pool socket to a relay socket owned by
// the test, which decides what reaches the receiving pool socket and in what state. Timers run on
// a manual clock, so a test advances the time and then runs a networking pass to make a resend or
// an acknowledgement due. Acknowledgements come back to the relay too, since the receiver sees it
// as the peer, and a test has to pass them on by hand. Events and console lines gathered by the
// base fixture show what was delivered or discarded.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Time stands still unless a test advances it or something sleeps, and a sleep returns at once
// with the time moved on. Resend checks therefore need no real waiting.
class ManualClock : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1000000;
};

class ReliableUDPTest : public NetworkPassTest {
 protected:
  void SetUp() override {
    NetworkPassTest::SetUp();
    // The clock is installed before Timing_Init so that the timing code starts from the manual
    // time, not the real one.
    Timing_SetClock(&m_clock);
    Timing_Init();
    m_relay = RawUdpSocket(&m_relayPort);
    m_sender = MakeUdp(&m_senderPort);
    m_receiver = MakeUdp(&m_receiverPort);
    g_SocketPool[m_sender].socket->m_bReliable = true;
    g_SocketPool[m_receiver].socket->m_bReliable = true;
  }
  void TearDown() override {
    close(m_relay);
    NetworkPassTest::TearDown();
    // m_clock dies with the fixture, so the timing code must let go of its address here. The base
    // teardown comes first and still runs on the manual clock.
    Timing_SetClock(nullptr);
    Timing_Init();
  }

  int MakeUdp(int* port) {
    // The lock is held from taking the slot until the socket is stored in it, so no other holder
    // of the mutex sees the slot half set up.
    SOCKET_AutoMutex lock;
    const int id = AllocSocket();
    auto* socket = new qjSocket(eSocketType_udp);
    socket->m_id = id;
    socket->AllocateBuffer(65536);
    socket->CreateSocket();
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    const sockaddr_in6 address = qjSocket::BindAddress(0);
    socket->Bind(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    sockaddr_in6 bound{};
    socklen_t length = sizeof bound;
    getsockname(socket->sock, reinterpret_cast<sockaddr*>(&bound), &length);
    *port = ntohs(bound.sin6_port);
    g_SocketPool[id].socket = socket;
    return id;
  }

  // The next datagram the relay got, empty after a short wait.
  std::string RelayReceive(int timeoutMs = 500) {
    // This wait is in real time and does not move the manual clock. An empty result can mean a
    // time-out, a failed read or an empty datagram.
    pollfd entry{m_relay, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) <= 0) return {};
    char bytes[65536];
    const ssize_t got = recv(m_relay, bytes, sizeof bytes, 0);
    return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
  }
  void RelaySend(const std::string& bytes, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Sending from m_relay makes the relay's address the one the receiver answers, which is how
    // the tests catch its acknowledgements.
    sendto(m_relay, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // The result counts the payload alone, without the 12-byte head: "one" gives 3.
  int SendReliable(const std::string& payload) {
    return RelySendReliable(m_sender, "127.0.0.1", m_relayPort,
                            reinterpret_cast<const uint8_t*>(payload.data()),
                            static_cast<int>(payload.size()));
  }
  // Only moves the time, for example 0.2 adds 200000 microseconds; nothing is resent until
  // ProcessNetworking runs.
  void Advance(double seconds) { m_clock.now += static_cast<int64_t>(seconds * 1e6); }

  ManualClock m_clock;
  int m_relay = -1;
  int m_relayPort = 0;
  int m_sender = -1;
  int m_senderPort = 0;
  int m_receiver = -1;
  int m_receiverPort = 0;
};

TEST_F(ReliableUDPTest, DatagramsOfEachKindHaveTheirGoldenBytes) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  const uint8_t ids[] = {1, 0, 0, 0, 2, 0, 0, 0};
  // Checksums: Python's zlib.crc32(bytes[4:]) ^ 0xFFFFFFFF.
  EXPECT_EQ(Hex(RelyBuildDatagram(kRelyUnreliable, 0, abc, 3)), "51b8f6a800000000616263");
  // The checksum takes bytes 0 to 3, the kind is byte 4 and the id is the little-endian word at
  // byte 8, so the payload starts at 12. The unreliable kind above has no id and its payload
  // starts at 8.
  EXPECT_EQ(Hex(RelyBuildDatagram(kRelyReliable, 7, abc, 3)), "8d37345a0100000007000000616263");
  EXPECT_EQ(Hex(RelyBuildDatagram(kRelyAck, 9, ids, 8)), "4d63ee6f02000000090000000100000002000000");
}

TEST_F(ReliableUDPTest, ADroppedDatagramIsResentAfterTheResendTimeOnePerPass) {
  EXPECT_EQ(SendReliable("one"), 3);
  EXPECT_EQ(SendReliable("two"), 3);
  const std::string first = RelayReceive();
  EXPECT_EQ(first.substr(4, 1), std::string(1, '\x01'));
  EXPECT_EQ(first.substr(12), "one");
  EXPECT_EQ(RelayReceive().substr(12), "two");  // both dropped by the relay
  // The resend time is 3.0 seconds by default: at 2.9 nothing may go out, and the further 0.2
  // makes both datagrams overdue at 3.1.
  Advance(2.9);
  ProcessNetworking();
  EXPECT_EQ(RelayReceive(50), "");
  Advance(0.2);
  ProcessNetworking();
  // The resend is the same bytes, id and checksum included, which lets a receiver recognise a
  // duplicate.
  EXPECT_EQ(RelayReceive(), first);
  EXPECT_EQ(RelayReceive(50), "") << "a second resend in the same pass";
  ProcessNetworking();
  EXPECT_EQ(RelayReceive().substr(12), "two");
}

TEST_F(ReliableUDPTest, TheReceiverDeliversOnceAcknowledgesAndDropsDuplicates) {
  SendReliable("payload");
  const std::string datagram = RelayReceive();
  RelaySend(datagram, m_receiverPort);
  RelaySend(datagram, m_receiverPort);  // duplicated on the way
  ASSERT_TRUE(PumpUntil([&] { return m_console.Has("Already received packet 1 from 127.0.0.1:"); }));
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(m_events[0].bytes, "payload");
  EXPECT_EQ(m_events[0]["id"], m_receiver);

  // The acknowledgement goes back to the sender of the datagram (the relay);
  // passed on, it ends the resends.
  Advance(1.1);
  ProcessNetworking();
  const std::string ack = RelayReceive();
  // A 12-byte head and at least one 4-byte id; the ids being acknowledged start at byte 12, while
  // the word at byte 8 is the acknowledgement's own id.
  ASSERT_GE(ack.size(), 16u);
  EXPECT_EQ(ack[4], 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(ack.data());
  EXPECT_EQ(ReadWordLE(bytes + 12), 1u);
  EXPECT_EQ(RelyPendingResends(), 2);  // the datagram and the acknowledgement
  RelaySend(ack, m_senderPort);
  // Only the datagram is settled by this. The receiver's acknowledgement stays pending, as it is
  // itself resent until acknowledged.
  ASSERT_TRUE(PumpUntil([] { return RelyPendingResends() == 1; }));

  // A lost acknowledgement: the resend is a duplicate, acknowledged again.
  RelaySend(datagram, m_receiverPort);
  // The first and last places of the text differ only once the line has been printed a second
  // time.
  ASSERT_TRUE(PumpUntil([&] {
    return m_console.Text().find("Already received packet 1") !=
           m_console.Text().rfind("Already received packet 1");
  }));
  // The two advances add up to 2.2 seconds, past the 1.0-second acknowledgement time but short of
  // the 3.0-second resend time.
  Advance(1.1);
  ProcessNetworking();
  // The sender acknowledges the acknowledgement it got (id 2) meanwhile.
  const auto acknowledges = [](const std::string& bytes, uint32_t id) {
    return bytes.size() >= 16 && bytes[4] == 2 &&
           ReadWordLE(reinterpret_cast<const uint8_t*>(bytes.data()) + 12) == id;
  };
  std::string again = RelayReceive();
  while (!again.empty() && !acknowledges(again, 1)) again = RelayReceive();
  EXPECT_TRUE(acknowledges(again, 1));
  EXPECT_EQ(m_events.size(), 1u);
}

// With its checksum made right again, so that only the damage meant is
// found.
std::string Resealed(std::string datagram) {
  // The checksum covers everything after its own four bytes, so the datagram must be at least that
  // long; for 19 bytes it runs over the last 15.
  WriteWordLE(reinterpret_cast<uint8_t*>(datagram.data()),
              CalcCRC(datagram.data() + 4, static_cast<int>(datagram.size() - 4)));
  return datagram;
}

TEST_F(ReliableUDPTest, DamagedAndShortDatagramsAreDiscardedWithALine) {
  SendReliable("payload");
  const std::string datagram = RelayReceive();
  // 12 bytes of head and 7 of payload; the cuts and offsets below rely on this layout.
  ASSERT_EQ(datagram.size(), 19u);
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  std::string flipped = datagram;
  // Byte 13 is the second payload byte, so 'a' becomes 'A'. The old checksum is kept on purpose,
  // since the mismatch is what this case tests.
  flipped[13] ^= 0x20;
  std::string unknown = datagram;
  unknown[4] = 5;
  // The cuts fall on either side of the 8-byte common head: 6 bytes are too few for it, while 9
  // and 11 bytes have it but end before the 4-byte id is complete at 12. Those two are resealed,
  // or the checksum test would reject them first.
  const Case cases[] = {
      {"flipped byte", flipped, "RELY: crc on incoming packet from 127.0.0.1:"},
      {"shorter than any head", datagram.substr(0, 6), "(too short).  discarding!"},
      {"reliable without its id", Resealed(datagram.substr(0, 9)), "(too short).  discarding!"},
      {"acknowledgement without its id", Resealed(datagram.substr(0, 4) + '\x02' + datagram.substr(5, 6)),
       "(too short).  discarding!"},
      {"unknown kind", Resealed(unknown), "(unknown type).  discarding!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases expect the same text, so each one searches only what was printed after this
    // point.
    const size_t mark = m_console.Text().size();
    const auto added = [&] { return m_console.Text().substr(mark); };
    RelaySend(c.bytes, m_receiverPort);
    EXPECT_TRUE(PumpUntil([&] { return added().find(c.line) != std::string::npos; }));
    Settle(20);
    const std::string lines = added();
    // Equal positions mean the word occurs at most once. Two missing results would be equal as
    // well, so the search for the expected line above is still needed.
    EXPECT_EQ(lines.find("discarding"), lines.rfind("discarding")) << lines;  // one line, the one meant
  }
  Settle(50);
  EXPECT_TRUE(m_events.empty());
  EXPECT_EQ(RelyClientCount(m_receiver), 0);  // nothing was recorded
}

TEST_F(ReliableUDPTest, ConfigKeysIgnoreLetterCaseAndValuesOutOfRange) {
  struct Case {
    const char* key;
    const char* value;
    double resend;
    double ack;
  };
  // The rows build on each other, because an accepted value stays in force. 45 leaves the default
  // 3.0, 0.5 replaces it, and the later 11, -1 and "soon" change nothing.
  const Case cases[] = {
      {"RESEND_TIME", "45", 3.0, 1.0},   {"resend_time", "0.5", 0.5, 1.0}, {"Ack_Send_Time", "2", 0.5, 2.0},
      {"ack_send_time", "11", 0.5, 2.0}, {"resend_time", "-1", 0.5, 2.0},  {"resend_time", "soon", 0.5, 2.0},
      {"other", "1", 0.5, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    RelyConfig(c.key, c.value);
    EXPECT_EQ(RelyResendTime(), c.resend);
    EXPECT_EQ(RelyAckSendTime(), c.ack);
  }
  SendReliable("quick");
  RelayReceive();
  // 0.6 seconds is past the configured 0.5 but far below the default 3.0, so a resend here shows
  // that the setting is really used.
  Advance(0.6);
  ProcessNetworking();
  EXPECT_EQ(RelayReceive().substr(12), "quick");
}

// A socket keeps records of at most 4096 senders: the oldest goes, so its
// next datagram counts as new while the newest sender's repeat is a duplicate.
TEST_F(ReliableUDPTest, SendersPerSocketAreBoundedOldestFirst) {
  // Ports 1 to 4097 stand for 4097 different senders, one more than fits, so adding the last
  // pushes out port 1. The id is 7 throughout, which leaves the port as the only difference.
  for (int port = 1; port <= kRelyMaxClientsPerSocket + 1; ++port) {
    ASSERT_TRUE(RelyAckAdd(m_receiver, "192.0.2.1", port, 7));
  }
  EXPECT_EQ(RelyClientCount(m_receiver), kRelyMaxClientsPerSocket);
  // False means the id was already recorded for that sender. Port 1 is asked about second because
  // adding it again pushes out another record.
  EXPECT_FALSE(RelyAckAdd(m_receiver, "192.0.2.1", kRelyMaxClientsPerSocket + 1, 7));
  EXPECT_TRUE(RelyAckAdd(m_receiver, "192.0.2.1", 1, 7));
  EXPECT_EQ(RelyClientCount(m_sender), 0);
}

// An empty datagram has no pending bytes to report, yet is taken off the
// queue without an event, and what follows it still arrives.
TEST_F(ReliableUDPTest, AnEmptyDatagramPostsNothingAndBlocksNothing) {
  for (const bool reliable : {false, true}) {
    SCOPED_TRACE(reliable ? "reliable" : "plain");
    m_events.clear();
    g_SocketPool[m_receiver].socket->m_bReliable = reliable;
    const std::string after = "after the empty one";
    // A reliable socket expects a head even on unreliable data, while a plain one hands on the
    // bytes as they are. The same text is therefore sent sealed in one round and bare in the
    // other.
    const std::vector<uint8_t> sealed = RelyBuildDatagram(
        kRelyUnreliable, 0, reinterpret_cast<const uint8_t*>(after.data()), static_cast<int>(after.size()));
    RelaySend("", m_receiverPort);
    RelaySend(reliable ? std::string(sealed.begin(), sealed.end()) : after, m_receiverPort);
    ASSERT_EQ(Pump(1).size(), 1u);
    EXPECT_EQ(m_events[0].bytes, after);
    // Leaves time for a late event from the empty datagram to show up before the events are
    // counted again.
    Settle(30);
    EXPECT_EQ(m_events.size(), 1u);
  }
  EXPECT_FALSE(m_console.Has("discarding"));
  EXPECT_FALSE(m_console.Has("didn't like it"));
}

TEST_F(ReliableUDPTest, AFreedSocketTakesItsSendersAndResendsWithIt) {
  SendReliable("x");
  // Delivery makes the receiver record the relay as a sender, and the sender's datagram stays
  // pending because no acknowledgement is passed back. Both kinds of state thus exist before the
  // sockets are freed.
  RelaySend(RelayReceive(), m_receiverPort);
  ASSERT_TRUE(PumpUntil([&] { return m_events.size() == 1; }));
  EXPECT_EQ(RelyClientCount(m_receiver), 1);
  FreeSocket(m_receiver);
  FreeSocket(m_sender);
  EXPECT_EQ(RelyClientCount(m_receiver), 0);
  EXPECT_EQ(RelyPendingResends(), 0);
}

}  // namespace
}  // namespace nettest
