// Feeds a WebSocket client the bytes of a peer, cut into fuzzed pieces: first
// as the answer to its upgrade, then (once upgraded) as frames. A valid 101
// can be put in front so that the frame reader is reached often. Whatever
// arrives, the client ends connected, failed or closed, hands out messages
// within the limit and never reads past what it was given.
//
// Input: byte 0 = piece size (0: one piece), byte 1 bit 0 = put a valid 101
// first, bit 1 = the stream ends after the bytes; then the peer's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/WebSocketHandshake.h"
#include "Files/Networking/WebSocketURL.h"
#include "Files/Networking/WebSocketUtil.h"
#include "tests/Files/Networking/ScriptedStream.h"

namespace {

constexpr size_t kFuzzMessageLimit = 1 << 20;

void ZeroBytes(uint8_t* out, size_t count) { std::memset(out, 0, count); }

std::string SwitchingProtocols() {
  const uint8_t key[16] = {};
  return "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " +
         WebSocketKey_Accept(WebSocketKey_Encode(key, sizeof key)) + "\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const bool once = [] {
    g_fInhibitDefaultOutput = true;
    WebSocketUtil::SetRandomSourceForTest(ZeroBytes);
    RawWebSocketClient::SetMessageLimitForTest(kFuzzMessageLimit);
    return true;
  }();
  (void)once;
  const size_t piece = data[0];
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[1] & 1) != 0) bytes = SwitchingProtocols() + bytes;
  auto stream = std::make_unique<nettest::ScriptedStream>();
  nettest::ScriptedStream* peer = stream.get();
  for (size_t at = 0; at < bytes.size(); at += piece == 0 ? bytes.size() : piece) {
    peer->pieces.push_back(bytes.substr(at, piece == 0 ? bytes.size() : piece));
  }
  peer->ended = (data[1] & 2) != 0;
  RawWebSocketClient client(1, WebSocketURL("ws://fuzz/", WebSocketURL::WS), std::move(stream), nullptr);
  const size_t calls = peer->pieces.size() + 2;
  int result = kWSConnecting;
  for (size_t call = 0; call < calls && result == kWSConnecting; ++call) result = client.ProcessConnection();
  if (result != kWSConnected) return 0;
  for (size_t call = 0; call < calls * 2 + 2 && !client.ConnectionClosed(); ++call) {
    const uint8_t* message = nullptr;
    int length = -1;
    bool text = false;
    if (!client.ReceiveMessage(&message, &length, &text)) continue;
    if (message == nullptr || length < 0 || static_cast<size_t>(length) > kFuzzMessageLimit) std::abort();
    if (length > 0 && (message[0] | message[length - 1]) == 0x100) std::abort();  // touches both ends
  }
  return 0;
}
