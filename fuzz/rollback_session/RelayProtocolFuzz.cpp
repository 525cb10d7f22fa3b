// The relay connection fed a sequence of relay datagrams as they would
// arrive, with the clock moving between them. Each record: one byte of
// milliseconds to advance, one byte of length, then that many datagram bytes
// (read as a relay message of exactly that length). Checks: nothing reads or
// writes out of bounds; a game state event never holds more than the slices
// can carry; events come out of a queue that is drained every step.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpRelayProtocol.h"

namespace {

using namespace rollback_session;

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

class FuzzClock : public IRollbackClock {
 public:
  timespec Now() override {
    timespec t = {};
    t.tv_sec = time_t(100 + ms / 1000);
    t.tv_nsec = long(ms % 1000) * 1000000L;
    return t;
  }
  uint64_t ms = 0;
};

class NoCallbacks : public Udp::Callbacks {
 public:
  void OnMsg(sockaddr_in&, const uint8_t*, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzClock clock;
  RollbackPlatform::SetClock(&clock);
  {
    Poll poll;
    NoCallbacks callbacks;
    Udp udp;  // no socket: what is sent goes nowhere
    udp.Init(&poll, &callbacks);
    UdpRelayProtocol relay(&udp, 0x1234, 0x0100007F, 9000, 7, size % 2 == 0);
    poll.RegisterLoop(&relay);
    if (size > 0 && data[0] == 'L') relay.SetExtraLatency(50);
    size_t at = 0;
    UdpRelayProtocol::Event event;
    while (at + 2 <= size) {
      clock.ms += data[at];
      const size_t length = data[at + 1] * 5u;
      at += 2;
      const size_t take = length < size - at ? length : size - at;
      std::vector<uint8_t> bytes(data + at, data + at + take);
      at += take;
      auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::Invalid);
      Buffer buf;
      buf.m_pData = bytes.data();
      buf.m_Size = uint32_t(bytes.size());
      msg->Read(buf);
      relay.OnMsg(*msg);
      poll.Pump();
      while (relay.GetEvent(event)) {
        FUZZ_CHECK(int(event.type) >= 0 && int(event.type) <= 12);
        FUZZ_CHECK(event.data.size() <= size_t(UdpRelayProtocol::kMaxGameStateSize));
        FUZZ_CHECK(event.message[UdpRelayMsg::kTextSize] == '\0');
        FUZZ_CHECK(event.content[UdpRelayMsg::kChatContentSize] == '\0');
      }
    }
    // Sending works from whatever state the sequence left.
    const uint8_t state[1500] = {};
    FUZZ_CHECK(relay.SendGameState(1, 0, state, int(sizeof state), true));
    relay.SendChatMsg("x", -1);
    poll.Pump();
  }
  RollbackPlatform::SetClock(nullptr);
  return 0;
}
