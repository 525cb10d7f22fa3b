// The session's socket and its owner on real 127.0.0.1 sockets: opening and
// binding with their log lines, the split of relay from peer datagrams with
// their lengths, the traffic counters, and a burst from another process
// through the impairment proxy program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpMsg.h"
#include "tests/Files/Multiplayer/Session/LogCapture.h"
#include "tests/Files/Multiplayer/Session/LoopbackUdp.h"
#include "tests/Files/Multiplayer/Session/proxy/ImpairmentProxy.h"

// Datagrams reach the tests only through Poll::Pump: a pumped Udp reads its socket and calls a
// Recorder, which keeps a copy of each delivery for the test to check afterwards. Sockets are
// opened on port 0, so a test must read the real port back before anything can be sent to it. The
// burst test adds two processes, a forked sender and the spawned proxy, and keeps pumping and
// answering until the proxy's counters agree with those of Udp. The Udp counters, the recorded
// deliveries and the proxy's statistics are three views of the same traffic and are compared with
// one another.
extern char** environ;

namespace {

using namespace rollback_session;
using rollback_test::LogCapture;
using rollback_test::Loopback;
using rollback_test::LoopbackUdp;
using Bytes = std::vector<uint8_t>;

// The monotonic clock keeps timeouts right when the wall clock is set. Parts of a millisecond are
// dropped: 2 s and 1999999 ns give 2001.
uint64_t NowMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// Returns the port in host byte order. If getsockname fails, the zeroed address makes the result
// 0.
uint16_t BoundPort(int fd) {
  sockaddr_in local = {};
  socklen_t length = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  return ntohs(local.sin_port);
}

// What the owner handed to the callbacks, in order.
struct Delivery {
  bool relay = false;
  int len = 0;
  uint16_t from = 0;
  Bytes bytes;  // peer datagrams
  // Stays -1 for a peer datagram, which has no relay type.
  int type = -1;
  UdpRelayMsg::StateResponsePayload state;  // relay state responses
};

class Recorder : public Udp::Callbacks {
 public:
  void OnMsg(sockaddr_in& from, const uint8_t* data, int len) override {
    Delivery d;
    d.len = len;
    d.from = ntohs(from.sin_port);
    // The bytes are copied so that the record does not depend on the buffer after the callback
    // returns.
    d.bytes.assign(data, data + len);
    deliveries.push_back(d);
  }
  void OnRelayMsg(sockaddr_in& from, UdpRelayMsg* msg, int len) override {
    Delivery d;
    d.relay = true;
    d.len = len;
    d.from = ntohs(from.sin_port);
    d.type = msg->hdr.type;
    // Copied whatever the type is, so a test may read it only where it knows that a state response
    // was sent.
    d.state = msg->state_response;
    deliveries.push_back(d);
  }
  std::vector<Delivery> deliveries;
};

// Polls until `count` deliveries arrived or `timeout_ms` passed.
void PollFor(Poll& poll, const Recorder& recorder, size_t count, int timeout_ms = 3000) {
  const uint64_t start = NowMs();
  // A timeout ends the loop without any report, so callers must check the number of deliveries
  // before indexing them.
  while (recorder.deliveries.size() < count && NowMs() - start < uint64_t(timeout_ms)) {
    poll.Pump();
    usleep(1000);
  }
}

// Serializes into a buffer of full capacity, then cuts it to the position that Write reached, so
// the result has the exact datagram length.
Bytes RelayBytes(const UdpRelayMsg& msg) {
  Bytes out(UdpRelayMsg::kDatagramCapacity);
  Buffer buf;
  buf.m_pData = out.data();
  buf.m_Size = uint32_t(out.size());
  msg.Write(buf);
  out.resize(buf.m_Position);
  return out;
}

TEST(UdpSocket, OpeningLogsTheBoundPort) {
  LogCapture log;
  const int fd = CreateSocket(0);
  ASSERT_GE(fd, 0);
  const uint16_t port = BoundPort(fd);
  EXPECT_NE(port, 0);
  EXPECT_EQ(log.All(), "UDP bound to port " + std::to_string(port) + ".\n");
  // Pumping relies on this: a blocking socket would halt the test at the first receive with
  // nothing queued.
  EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  int reuse = 0;
  socklen_t length = sizeof reuse;
  getsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, &length);
  EXPECT_EQ(reuse, 1);
  close(fd);
}

// Address reuse lets UDP sockets share a port only if each of them asked for it. The holder did
// not, so the bind in CreateSocket fails even though that socket sets the option.
TEST(UdpSocket, APortHeldWithoutAddressReuseCannotBeBound) {
  const int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in any = {};
  any.sin_family = AF_INET;
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  const uint16_t port = BoundPort(holder);
  LogCapture log;
  EXPECT_EQ(CreateSocket(port), -1);
  EXPECT_EQ(log.All(), "UDP could not bind to port " + std::to_string(port) + ".\n");

  // The socket object goes on without a descriptor: sends fail and are
  // logged, receives find nothing.
  log.Clear();
  UdpSocket failed(port);
  EXPECT_EQ(failed.Descriptor(), -1);
  const sockaddr_in to = Loopback(9);
  failed.Send("x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // The constructor logs the failed bind first, then the one Send logs both its error and its
  // usual line. The error line is compared only by its start, because its end depends on the
  // system error.
  ASSERT_EQ(log.Lines().size(), 3u) << log.All();
  EXPECT_EQ(log.Lines()[1].rfind("unknown error in sendto (erro: -1  wsaerr: ", 0), 0u);
  EXPECT_EQ(log.Lines()[2], "sent packet length 1 to 127.0.0.1:9 (ret:-1).\n");
  uint8_t buf[8];
  sockaddr_in from = {};
  EXPECT_EQ(failed.Receive(buf, from, sizeof buf), -1);
  // The holder must keep the port until here, since both bind attempts above have to fail.
  close(holder);
}

TEST(UdpSocket, TheOwnerSplitsRelayFromPeerDatagrams) {
  Poll poll;
  Recorder recorder;
  // Declared after poll and recorder so that it is destroyed before them, as it holds pointers to
  // both.
  Udp udp;
  udp.InitSocket(0, &poll, &recorder);
  ASSERT_NE(udp.Socket()->Descriptor(), -1);
  const uint16_t port = BoundPort(udp.Socket()->Descriptor());
  LoopbackUdp sender;

  UdpRelayMsg state(UdpRelayMsg::StateResponse);
  state.state_response.slice_count = 2;
  state.state_response.length = 3;
  // This is the last byte within the length of 3, so a payload cut short by even one byte would be
  // noticed.
  state.state_response.data[2] = 0x5A;
  const Bytes stateBytes = RelayBytes(state);
  // Each row holds the bytes to send and the relay flag, length and type expected back. Eight
  // bytes of magic are enough to count as relay, with type 0 expected as no type byte follows.
  // Rows are matched to deliveries by index, so their order matters.
  const struct {
    Bytes bytes;
    bool relay;
    int len;
    int type;
  } rows[] = {
      {Bytes(7, 1), false, 7, -1},                                  // short of any header
      {Bytes{'p', 'm', 'l', 'r', 'e', 'l', 'a', 'y'}, true, 8, 0},  // the magic alone
      {Bytes{'p', 'm', 'l', 'r', 'e', 'l', 'a'}, false, 7, -1},     // almost the magic
      {Bytes{}, false, 0, -1},                                      // empty
      {stateBytes, true, int(stateBytes.size()), UdpRelayMsg::StateResponse},
      {Bytes(1500, 0x33), false, Udp::kReceiveBufferSize, -1},  // cut by the receive buffer
  };
  int bytes = 0;
  for (const auto& row : rows) {
    ASSERT_TRUE(sender.SendTo(port, row.bytes));
    // Adds the expected length, not the sent one: the 1500-byte row counts only as much as the
    // receive buffer holds.
    bytes += row.len;
  }
  PollFor(poll, recorder, std::size(rows));
  ASSERT_EQ(recorder.deliveries.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const Delivery& d = recorder.deliveries[i];
    EXPECT_EQ(d.relay, rows[i].relay);
    EXPECT_EQ(d.len, rows[i].len);
    EXPECT_EQ(d.from, sender.Port());
    if (d.relay) {
      EXPECT_EQ(d.type, rows[i].type);
    } else {
      // For the cut row this compares the first row.len bytes, so what is delivered must be the
      // head of the datagram.
      EXPECT_EQ(d.bytes, Bytes(rows[i].bytes.begin(), rows[i].bytes.begin() + rows[i].len));
    }
  }
  // Index 4 is the state response row; adding a row before it moves this index.
  EXPECT_EQ(recorder.deliveries[4].state.slice_count, 2);
  EXPECT_EQ(recorder.deliveries[4].state.data[2], 0x5A);
  EXPECT_EQ(udp.packets_received, int(std::size(rows)));
  EXPECT_EQ(udp.bytes_received, bytes);

  // Sending counts and logs.
  LogCapture log;
  UdpMsg keepAlive(UdpMsg::KeepAlive);
  uint8_t datagram[UdpMsg::kMaxDatagramSize];
  const int length = keepAlive.Write(datagram);
  const sockaddr_in to = Loopback(sender.Port());
  udp.SendTo(reinterpret_cast<const char*>(datagram), length, 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
  EXPECT_EQ(udp.packets_sent, 1);
  // Only the datagram's own 12 bytes count, without IP or UDP headers.
  EXPECT_EQ(udp.bytes_sent, 12);
  EXPECT_EQ(log.All(),
            "sent packet length 12 to 127.0.0.1:" + std::to_string(sender.Port()) + " (ret:12).\n");
  Bytes got;
  ASSERT_TRUE(sender.Receive(got, 2000));
  EXPECT_EQ(got, Bytes(datagram, datagram + 12));
}

// The proxy program, started with the given options; its ports read from
// its first line.
class ProxyProcess {
 public:
  // Any failure here leaves the ports at 0, which is how the caller learns that the proxy did not
  // start.
  explicit ProxyProcess(const std::vector<std::string>& options) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words = {IMPAIRMENT_PROXY_EXE};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must be complete before this loop and
    // unchanged until the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a proxy that exits early gives end of file at once
    // instead of a wait for the poll timeout.
    close(out[1]);
    _out = out[0];
    std::string line;
    char c = 0;
    pollfd waiting = {_out, POLLIN, 0};
    // Reads byte by byte up to the newline. The 5 seconds limit each wait, not the whole line.
    while (line.find('\n') == std::string::npos && poll(&waiting, 1, 5000) > 0 && read(_out, &c, 1) == 1)
      line += c;
    unsigned listen = 0;
    unsigned control = 0;
    if (std::sscanf(line.c_str(), "listening %u control %u", &listen, &control) == 2) {
      _listen = uint16_t(listen);
      _control = uint16_t(control);
    }
  }
  // Asks the proxy to quit and gives it about 2 seconds, 200 waits of 10 ms, before killing it.
  // Either way the process is reaped.
  ~ProxyProcess() {
    if (_pid > 0) {
      _controller.SendText(_control, "quit");
      int status = 0;
      for (int i = 0; i < 200 && waitpid(_pid, &status, WNOHANG) == 0; ++i) usleep(10000);
      // If the loop has already reaped the process, waitpid returns -1 here, not 0, and the kill
      // is skipped.
      if (waitpid(_pid, &status, WNOHANG) == 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &status, 0);
      }
    }
    if (_out >= 0) close(_out);
  }
  // A copy would quit and reap the same process and close the same descriptor a second time.
  ProxyProcess(const ProxyProcess&) = delete;
  ProxyProcess& operator=(const ProxyProcess&) = delete;

  uint16_t ListenPort() const { return _listen; }
  // The counters are a snapshot, so traffic still on its way shows up only in a later call.
  bool Stats(udpproxy::Counters& up, udpproxy::Counters& down) const {
    _controller.SendText(_control, "stats");
    return udpproxy::ParseStats(_controller.ReceiveText(2000), up, down);
  }

 private:
  pid_t _pid = -1;
  int _out = -1;
  uint16_t _listen = 0;
  uint16_t _control = 0;
  LoopbackUdp _controller;
};

// A child process sends `count` datagrams, peer and relay mixed, to `port`.
pid_t SendBurstFromChild(uint16_t port, int count) {
  const pid_t child = fork();
  // The parent also returns here when fork fails, with -1, so the caller checks for a positive
  // value.
  if (child != 0) return child;
  LoopbackUdp sender;
  for (int n = 0; n < count; ++n) {
    Bytes bytes;
    // Every third datagram is relay, 100 of 300. As n is then a multiple of 3, the types are 1, 4,
    // 7, 10, 13 and 16.
    if (n % 3 == 0) {
      bytes = RelayBytes(UdpRelayMsg(UdpRelayMsg::Type(1 + n % 18)));
    } else {
      // Sizes run from 13 to 71 bytes. One repeated byte can never spell the relay magic, so these
      // stay peer datagrams.
      bytes.assign(size_t(12 + n % 60), uint8_t(n));
    }
    sender.SendTo(port, bytes);
    // In rounds small enough for the socket buffers on the way, even when
    // the receiving process is not scheduled for a while.
    if (n % 20 == 19) usleep(20000);
  }
  // Returning would carry the child on into the test body, where the ProxyProcess destructor would
  // stop the parent's proxy. _exit also skips exit handlers and the flushing of output buffers
  // copied from the parent.
  _exit(0);
}

TEST(UdpSocket, ABurstThroughTheProxyReachesTheCallbacksOncePerArrival) {
  Poll poll;
  Recorder recorder;
  Udp udp;
  udp.InitSocket(0, &poll, &recorder);
  const uint16_t port = BoundPort(udp.Socket()->Descriptor());
  ProxyProcess proxy({"--target", "127.0.0.1:" + std::to_string(port), "--seed", "11", "--up-duplicate",
                      "0.2", "--up-reorder", "0.2", "--up-truncate", "0.2", "--up-jitter", "3", "--down-loss",
                      "0.1"});
  ASSERT_NE(proxy.ListenPort(), 0) << "the proxy program did not start";

  constexpr int kCount = 300;
  const pid_t child = SendBurstFromChild(proxy.ListenPort(), kCount);
  ASSERT_GT(child, 0);
  // Drained all along, so the socket's buffer never overflows.
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    poll.Pump();
    usleep(500);
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Every arrival is answered with a 20-byte datagram to its sender (the
  // proxy), until the proxy has forwarded all it took and all has arrived.
  udpproxy::Counters up;
  udpproxy::Counters down;
  size_t answered = 0;
  const uint64_t start = NowMs();
  while (NowMs() - start < 15000) {
    poll.Pump();
    // A few at a time, so the proxy's socket buffer never overflows.
    for (int few = 0; few < 10 && answered < recorder.deliveries.size(); ++few, ++answered) {
      const sockaddr_in to = Loopback(recorder.deliveries[answered].from);
      const Bytes answer(20, 0xAB);
      udp.SendTo(reinterpret_cast<const char*>(answer.data()), int(answer.size()), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // Statistics are asked for only once every recorded delivery is answered, since the down side
    // cannot be settled before that.
    if (answered < recorder.deliveries.size()) {
      usleep(1000);
      continue;
    }
    ASSERT_TRUE(proxy.Stats(up, down));
    if (up.received == uint64_t(kCount) && up.forwarded == uint64_t(udp.packets_received) &&
        down.received == uint64_t(udp.packets_sent)) {
      usleep(100000);  // nothing more may come
      poll.Pump();
      ASSERT_TRUE(proxy.Stats(up, down));
      // Jitter and reordering can delay datagrams, so the match must still hold after the pause.
      // Otherwise the loop goes on and answers what came late.
      if (up.forwarded == uint64_t(udp.packets_received)) break;
    }
    usleep(5000);
  }
  // If the loop ran out of time, these checks report which counter fell short.
  EXPECT_EQ(up.received, uint64_t(kCount));
  // Without these three, the test could pass with no impairment having taken place.
  EXPECT_GT(up.duplicated, 0u);
  EXPECT_GT(up.reordered, 0u);
  EXPECT_GT(up.truncated, 0u);
  // The four counters are the proxy's.
  EXPECT_EQ(uint64_t(udp.packets_received), up.forwarded);
  EXPECT_EQ(uint64_t(udp.bytes_received), up.forwarded_bytes);
  // Compared with what the proxy received, not forwarded, because --down-loss drops answers after
  // they reach it.
  EXPECT_EQ(uint64_t(udp.packets_sent), down.received);
  EXPECT_EQ(uint64_t(udp.bytes_sent), down.received_bytes);
  // One callback per arrival, each with its length, each kind by its magic.
  ASSERT_EQ(recorder.deliveries.size(), size_t(udp.packets_received));
  int64_t lengths = 0;
  int relays = 0;
  for (const Delivery& d : recorder.deliveries) {
    lengths += d.len;
    if (d.relay) {
      ++relays;
      // Truncation may cut a relay datagram inside its magic. Cut to 7 bytes, it arrives as a peer
      // datagram, so the number of relays cannot be fixed at 100.
      EXPECT_GE(d.len, 8);
    } else {
      EXPECT_FALSE(UdpRelayMsg::HasMagic(d.bytes.data(), d.len));
      EXPECT_EQ(int(d.bytes.size()), d.len);
    }
  }
  EXPECT_EQ(lengths, udp.bytes_received);
  EXPECT_GT(relays, 0);
}

}  // namespace
