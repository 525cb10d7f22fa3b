// A received datagram as the session's socket owner hands it on: through
// the owner's receive loop over a socket that yields the bytes once, then
// the peer message's length checks and header, and for an input message the
// whole-chain check and the decoding with and without applying. Checks: a
// message that reads back writes the same bytes; a chain the check accepts
// decodes to exactly its bit count both ways, and its decoded inputs survive
// being encoded and decoded again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Multiplayer/Session/InputCompression.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpMsg.h"

namespace {

using namespace rollback_session;
namespace gic = GameInputCompressor;

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

class OnceSocket : public UdpSocket {
 public:
  OnceSocket(const uint8_t* data, size_t size) : UdpSocket(NoSocket{}), _data(data), _size(size) {}
  void Send(const char*, int, int, const sockaddr*, socklen_t) override {}
  int Receive(uint8_t* buf, sockaddr_in& from, int size) override {
    if (_done) return -1;
    _done = true;
    from = {};
    const int len = int(_size < size_t(size) ? _size : size_t(size));
    if (len > 0) std::memcpy(buf, _data, size_t(len));
    return len;
  }

 private:
  const uint8_t* _data;
  size_t _size;
  bool _done = false;
};

void CheckChain(const UdpMsg::InputPayload& input) {
  const int count = gic::CheckInputChain(input.bits, input.num_bits, input.input_size);
  if (count <= 0) return;
  BitVectorReader applying(input.bits, input.num_bits);
  BitVectorReader skipping(input.bits, input.num_bits);
  GameInput decoded;
  decoded.init(nullptr, input.input_size);
  std::vector<GameInput> chain;
  for (int i = 0; i < count; ++i) {
    GameInput skipped = decoded;
    FUZZ_CHECK(gic::DecodeGameInput(skipped, skipping, false));
    FUZZ_CHECK(std::memcmp(skipped.bits, decoded.bits, sizeof decoded.bits) == 0);
    FUZZ_CHECK(gic::DecodeGameInput(decoded, applying, true));
    FUZZ_CHECK(skipping.Offset() == applying.Offset());
    chain.push_back(decoded);
  }
  FUZZ_CHECK(applying.Offset() == input.num_bits);

  // Encoded again (each choosing its own cheapest form) and decoded: the same inputs.
  std::vector<uint8_t> bytes(size_t(count) * 32 + 8, 0);
  BitVectorWriter w(bytes.data(), bytes.size() * 8);
  GameInput base;
  base.init(nullptr, input.input_size);
  for (const GameInput& one : chain) {
    gic::EncodeGameInput(one, base, w);
    base = one;
  }
  FUZZ_CHECK(gic::CheckInputChain(bytes.data(), w.Offset(), input.input_size) == count);
  BitVectorReader again(bytes.data(), w.Offset());
  GameInput redecoded;
  redecoded.init(nullptr, input.input_size);
  for (const GameInput& one : chain) {
    FUZZ_CHECK(gic::DecodeGameInput(redecoded, again, true));
    FUZZ_CHECK(std::memcmp(redecoded.bits, one.bits, size_t(input.input_size)) == 0);
  }
}

class Receiver : public Udp::Callbacks {
 public:
  void OnMsg(sockaddr_in&, const uint8_t* data, int len) override {
    UdpMsg msg;
    if (!UdpMsg::Read(data, len, msg)) return;
    if (msg.hdr.type < UdpMsg::SyncRequest || msg.hdr.type > UdpMsg::InputAck) return;
    FUZZ_CHECK(len >= msg.Size());
    std::vector<uint8_t> again(UdpMsg::kMaxDatagramSize);
    const int size = msg.Write(again.data());
    std::vector<uint8_t> original(data, data + size);
    if (msg.hdr.type == UdpMsg::SyncRequest) {
      std::memset(original.data() + 16, 0, 3);  // reserved, ignored on receipt, sent as 0
    }
    if (msg.hdr.type == UdpMsg::InputAck) original[19] &= 0x7F;  // bit 31 of the frame word is not read
    if (msg.hdr.type == UdpMsg::Input && (msg.input.num_bits & 7u) != 0) {
      original.back() &= uint8_t((1u << (msg.input.num_bits & 7u)) - 1u);  // the unused tail goes out as 0
    }
    FUZZ_CHECK(std::memcmp(again.data(), original.data(), size_t(size)) == 0);
    if (msg.hdr.type == UdpMsg::Input) CheckChain(msg.input);
  }
  void OnRelayMsg(sockaddr_in&, UdpRelayMsg* msg, int len) override {
    FUZZ_CHECK(msg != nullptr && len >= UdpRelayMsg::kMagicSize);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Receiver receiver;
  Udp udp;
  udp.Init(nullptr, &receiver);
  udp.SetSocket(std::make_unique<OnceSocket>(data, size));
  udp.OnLoopPoll();
  FUZZ_CHECK(udp.packets_received == 1);
  return 0;
}
