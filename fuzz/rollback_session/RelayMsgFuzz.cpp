// A received relay datagram parsed by UdpRelayMsg::Read from a buffer
// exactly as long as the datagram (a read past it stops the run). Checks:
// the position never passes the length, and the parsed message written and
// read again writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/UdpRelayMsg.h"

namespace {

using rollback_session::UdpRelayMsg;

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

std::vector<uint8_t> Written(const UdpRelayMsg& msg) {
  std::vector<uint8_t> out(UdpRelayMsg::kDatagramCapacity);
  Buffer buf;
  buf.m_pData = out.data();
  buf.m_Size = uint32_t(out.size());
  msg.Write(buf);
  out.resize(buf.m_Position);
  return out;
}

std::unique_ptr<UdpRelayMsg> Parsed(const std::vector<uint8_t>& bytes) {
  auto exact = std::make_unique<uint8_t[]>(bytes.size() + 1);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  Buffer buf;
  buf.m_pData = exact.get();
  buf.m_Size = uint32_t(bytes.size());
  auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::Invalid);
  msg->Read(buf);
  FUZZ_CHECK(buf.m_Position <= bytes.size());
  return msg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UdpRelayMsg::kDatagramCapacity) size = UdpRelayMsg::kDatagramCapacity;  // what a receive holds
  const auto first = Parsed(std::vector<uint8_t>(data, data + size));
  FUZZ_CHECK(first->connection_rejected.message[UdpRelayMsg::kTextSize] == '\0');
  FUZZ_CHECK(first->chat_msg.content[UdpRelayMsg::kChatContentSize] == '\0');
  const std::vector<uint8_t> written = Written(*first);
  const auto second = Parsed(written);
  FUZZ_CHECK(Written(*second) == written);
  return 0;
}
