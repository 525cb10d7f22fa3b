// A running peer endpoint (synchronised, the far end's magic known, local
// inputs pending) fed a sequence of operations read from the input: received
// datagrams (their magic optionally set to the far end's, so they get past
// the first check), clock steps with polls, local inputs, new generations
// and frame-delay updates. Checks: nothing asserts, the events stay
// well-formed (inputs of 1 to 30 bytes with nothing past their size,
// consecutive frames within a generation, interruptions carrying the time
// left, at most one disconnection, a resumption only after an
// interruption), pending inputs stay a chain, and every datagram the
// endpoint sends reads back, with fewer than 4096 input bits.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpMsg.h"
#include "Files/Multiplayer/Session/UdpProtocol.h"

namespace {

using namespace rollback_session;

// Aborting makes the fuzzer keep the input as a failure, and unlike assert it still works with
// NDEBUG. The condition is evaluated once, so it may have a side effect, as the disconnection
// count in EventChecker does.
#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

constexpr uint16_t kFarMagic = 0x4242;
constexpr uint16_t kFarPort = 9002;
constexpr int kTimeout = 5000;
constexpr int kNotify = 750;

class StepClock : public IRollbackClock {
 public:
  // Time moves only when ms is changed, so an input replays alike. It starts at 100 seconds; ms
  // 1234 gives 101 s and 234000000 ns, which keeps tv_nsec under one second.
  timespec Now() override {
    timespec t = {};
    t.tv_sec = time_t(100 + ms / 1000);
    t.tv_nsec = long(ms % 1000) * 1000000L;
    return t;
  }
  uint64_t ms = 0;
};

class FixedRandom : public IRollbackRandom {
 public:
  // A linear congruential step that wraps modulo 2^32. Dropping the lowest bit leaves 31 bits, so
  // the result is never negative: from state 1 the first value is 551763795.
  int Next() override {
    state = state * 1103515245u + 12345u;
    return int((state >> 1) & 0x7FFFFFFF);
  }
  uint32_t state = 1;
};

// Keeps what the endpoint sends; nothing comes in through it.
class CaptureSocket : public UdpSocket {
 public:
  CaptureSocket() : UdpSocket(NoSocket{}) {}
  void Send(const char* data, int len, int, const sockaddr*, socklen_t) override {
    sent.emplace_back(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + len);
  }
  int Receive(uint8_t*, sockaddr_in&, int) override { return -1; }
  std::vector<std::vector<uint8_t>> sent;
};

class NoCallbacks : public Udp::Callbacks {
 public:
  void OnMsg(sockaddr_in&, const uint8_t*, int) override {}
};

// Reads the input front to back; zeros once it runs out.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  // An operation cut short by the end of the input still runs, with zero arguments. The position
  // never passes size, which the subtraction in the datagram case relies on.
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

struct EventChecker {
  bool haveInput = false;
  GameInput lastInput;
  int disconnects = 0;
  bool interrupted = false;

  void Check(const UdpProtocol::Event& e) {
    switch (e.type) {
      case UdpProtocol::Event::Input: {
        FUZZ_CHECK(e.input.size >= 1 && e.input.size <= kGameInputMaxBytes);
        for (int i = e.input.size; i < kGameInputMaxBytes; i++) FUZZ_CHECK(e.input.bits[i] == 0);
        // The first input has nothing to follow, and a new generation may start at any frame;
        // within one, frame 7 must come right after 6.
        if (haveInput && lastInput.generation == e.input.generation)
          FUZZ_CHECK(e.input.frame == lastInput.frame + 1);
        lastInput = e.input;
        haveInput = true;
        break;
      }
      case UdpProtocol::Event::NetworkInterrupted:
        FUZZ_CHECK(!interrupted);
        // 5000 - 750 = 4250 ms must remain when the notice is raised.
        FUZZ_CHECK(e.disconnect_timeout == kTimeout - kNotify);
        interrupted = true;
        break;
      case UdpProtocol::Event::NetworkResumed:
        FUZZ_CHECK(interrupted);
        interrupted = false;
        break;
      case UdpProtocol::Event::Disconnected:
        // The count goes up inside the check, so a second disconnection makes it 2 and aborts.
        FUZZ_CHECK(++disconnects == 1);
        break;
      default:
        // The handshake is over: nothing else may come.
        FUZZ_CHECK(false);
    }
  }
};

void CheckSent(CaptureSocket& socket) {
  for (const std::vector<uint8_t>& bytes : socket.sent) {
    auto msg = std::make_unique<UdpMsg>();
    FUZZ_CHECK(UdpMsg::Read(bytes.data(), int(bytes.size()), *msg));
    FUZZ_CHECK(msg->hdr.magic != 0);
    if (msg->hdr.type == UdpMsg::Input) FUZZ_CHECK(msg->input.num_bits < UdpMsg::kMaxCompressedBits);
  }
  // Emptied so that each datagram is checked once, right after the operation that sent it.
  socket.sent.clear();
}

void CheckPending(const UdpProtocol& endpoint) {
  const GameInput* previous = nullptr;
  for (const GameInput& input : endpoint.PendingOutput()) {
    if (previous != nullptr && previous->generation == input.generation)
      FUZZ_CHECK(input.frame == previous->frame + 1);
    previous = &input;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StepClock clock;
  FixedRandom random;
  RollbackPlatform::SetClock(&clock);
  RollbackPlatform::SetRandom(&random);

  Poll poll;
  NoCallbacks callbacks;
  Udp udp;
  udp.Init(&poll, &callbacks);
  auto owned = std::make_unique<CaptureSocket>();
  // Ownership passes to udp below; this pointer stays usable for reading what was sent while udp
  // keeps the socket.
  CaptureSocket* socket = owned.get();
  udp.SetSocket(std::move(owned));
  ConnectStatus status[4];
  int joinFrames[4] = {0, 0, 0, 0};
  UdpProtocol endpoint;
  endpoint.Init(&udp, poll, 1, htonl(INADDR_LOOPBACK), kFarPort, status, joinFrames, 0);
  endpoint.SetDisconnectTimeout(kTimeout);
  endpoint.SetDisconnectNotifyStart(kNotify);

  // The handshake, answered by hand.
  auto msg = std::make_unique<UdpMsg>();
  endpoint.Synchronize();
  uint16_t farSequence = 1;
  // Ten rounds bound the exchange, so an endpoint that never starts running fails the check below
  // instead of looping for ever.
  for (int round = 0; round < 10 && !endpoint.IsRunning(); round++) {
    // The batch is taken out first because OnMsg may send again, which would grow the vector being
    // walked. Clearing makes the moved-from vector surely empty.
    std::vector<std::vector<uint8_t>> sent = std::move(socket->sent);
    socket->sent.clear();
    for (const std::vector<uint8_t>& bytes : sent) {
      FUZZ_CHECK(UdpMsg::Read(bytes.data(), int(bytes.size()), *msg));
      if (msg->hdr.type != UdpMsg::SyncRequest) continue;
      UdpMsg reply(UdpMsg::SyncReply);
      reply.hdr.magic = kFarMagic;
      reply.hdr.sequence = farSequence++;
      reply.sync_reply.random_reply = msg->sync_request.random_request;
      endpoint.OnMsg(reply, reply.Size());
    }
  }
  FUZZ_CHECK(endpoint.IsRunning());
  UdpProtocol::Event event;
  // Events left from the handshake are thrown away, since EventChecker aborts on types it does not
  // list.
  while (endpoint.GetEvent(event)) {
  }

  // Frames keep counting across generations; a generation is numbered by the first local frame in
  // it.
  int nextFrame = 0;
  int generation = 0;
  auto sendLocal = [&](uint8_t value) {
    GameInput input;
    const uint8_t bytes[2] = {value, uint8_t(value ^ 0x5A)};
    input.init(bytes, 2);
    input.generation = generation;
    input.frame = nextFrame++;
    endpoint.SendInput(input);
  };
  for (int i = 0; i < 4; i++) sendLocal(uint8_t(i));

  EventChecker checker;
  Reader in{data, size};
  std::vector<uint8_t> datagram;
  while (in.More()) {
    const uint8_t op = in.Byte();
    // Bit 7 of the same byte is the magic switch of the datagram case: 0x01 and 0x83 (131 % 5 = 1)
    // both pick that case, but only 0x83 sets the magic.
    switch (op % 5) {
      case 0:
        // One step is at most 255 * 8 = 2040 ms, so silence can bring the notice after a single
        // step, while the 5000 ms timeout takes at least three.
        clock.ms += uint64_t(in.Byte()) * 8;
        poll.Pump();
        break;
      case 1: {
        size_t len = size_t(in.Byte()) | (size_t(in.Byte()) << 8);
        // Allows up to 15 bytes more than the largest datagram, so oversized ones are tried too;
        // the next line cuts the length to what is left.
        len %= UdpMsg::kMaxDatagramSize + 16;
        if (len > in.size - in.at) len = in.size - in.at;
        datagram.assign(in.data + in.at, in.data + in.at + len);
        in.at += len;
        // The magic is written to bytes 5 and 6, low byte first, so the datagram needs at least 7
        // bytes.
        if ((op & 0x80) != 0 && datagram.size() >= 7) {
          datagram[5] = uint8_t(kFarMagic & 0xFF);
          datagram[6] = uint8_t(kFarMagic >> 8);
        }
        if (UdpMsg::Read(datagram.data(), int(datagram.size()), *msg))
          endpoint.OnMsg(*msg, int(datagram.size()));
        break;
      }
      case 2:
        sendLocal(in.Byte());
        break;
      case 3:
        // Updated along with the endpoint, so that the next local input carries the new generation
        // and is its first frame.
        generation = nextFrame;
        endpoint.OnNewGeneration(generation);
        break;
      default: {
        endpoint.SetLocalFrameDelay(nextFrame, in.Byte() % 8);
        FUZZ_CHECK(endpoint.RecommendFrameDelay() >= 0 && endpoint.RecommendFrameDelay() <= 9);
        NetworkStats stats;
        endpoint.GetNetworkStats(stats);
        break;
      }
    }
    while (endpoint.GetEvent(event)) checker.Check(event);
    CheckSent(*socket);
    CheckPending(endpoint);
  }

  // The clock and the random source die with this call, so the platform must not keep pointers to
  // them into the next run.
  RollbackPlatform::SetClock(nullptr);
  RollbackPlatform::SetRandom(nullptr);
  return 0;
}
