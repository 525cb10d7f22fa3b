// Feeds a WebSocket server's accepted connection fuzzed bytes in pieces: the
// upgrade request first (raw or not), then frames, through the same steps a
// read takes. Whatever arrives, the connection ends upgraded, dropped or
// waiting, messages stay within the limit, and nothing a frame claims is
// reserved before its bytes are there.
//
// Input: byte 0 = piece size (0: one piece); byte 1 bit 0 = raw server,
// bit 1 = put a valid upgrade request first; then the peer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/qjServer.h"
#include "fuzz/networking/NetworkFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  netfuzz::QuietOnce();
  netfuzz::PairedSocket paired(eSocketType_ws);
  qjSocket& connection = paired.socket;
  qjServer server((data[1] & 1) != 0);
  server.m_Kind = eSocketType_ws;
  connection.m_pOwner = &server;
  connection.m_State = 4;
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[1] & 2) != 0) {
    bytes =
        "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
        "dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n" +
        bytes;
  }
  const size_t piece = data[0] == 0 ? bytes.size() : data[0];
  for (size_t at = 0; at < bytes.size() && !connection.m_bDropRequested; at += piece) {
    std::string chunk = bytes.substr(at, piece);
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(chunk.data());
    const uint8_t* end = cursor + chunk.size();
    const uint8_t* frame = nullptr;
    int frameLength = 0;
    bool text = false;
    while (!connection.m_bDropRequested && connection.UnpackWS(cursor, end, frame, frameLength, text)) {
      if (frameLength < 0 || frameLength > kMaxNetworkMessageBytes) std::abort();
      const uint8_t* inner = frame;
      const uint8_t* innerEnd = frame + frameLength;
      const uint8_t* message = nullptr;
      int length = 0;
      while (!connection.m_bDropRequested && connection.UnpackKZS(inner, innerEnd, message, length)) {
        server.ProcessDataPacket(&connection, message, length, text ? 2 : 1);
      }
    }
    paired.Drain();
  }
  connection.m_pOwner = nullptr;
  netfuzz::ForgetEvents();
  return 0;
}
