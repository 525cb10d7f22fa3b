// Cuts fuzzed bytes into messages the way a server's connection or a client
// socket does, in every connection state, and hands datagrams to a datagram
// server's packet handler. Whatever arrives, every message lies inside the
// bytes given (or the socket's own accumulator) and no claimed size is
// reserved.
//
// Input: byte 0 = socket kind (0 TCP, 1 UDP) | raw flag (bit 2) | owned by a
// server (bit 3) | state in bits 4-6; byte 1 = piece size (0: one piece);
// then the peer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Networking/qjServer.h"
#include "fuzz/networking/NetworkFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  netfuzz::QuietOnce();
  const bool datagram = (data[0] & 1) != 0;
  netfuzz::PairedSocket paired(datagram ? eSocketType_udp : eSocketType_tcp);
  qjSocket& socket = paired.socket;
  qjServer server(false);
  server.m_Kind = datagram ? 1 : 0;
  socket.m_bRaw = (data[0] & 4) != 0;
  if ((data[0] & 8) != 0) socket.m_pOwner = &server;
  socket.m_State = (data[0] >> 4) & 7;
  const size_t piece = data[1] == 0 ? size : data[1];
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  for (size_t at = 0; at < bytes.size() && !socket.m_bDropRequested; at += piece) {
    const std::string chunk = bytes.substr(at, piece);
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(chunk.data());
    const uint8_t* end = cursor + chunk.size();
    const uint8_t* message = nullptr;
    int length = 0;
    while (socket.UnpackKZS(cursor, end, message, length)) {
      if (length < 0) std::abort();
      volatile uint8_t touch = 0;
      for (int i = 0; i < length; ++i) touch = touch ^ message[i];
      if (datagram) server.ProcessDataPacket(&socket, message, length, 0);
    }
    paired.Drain();
  }
  socket.m_pOwner = nullptr;
  netfuzz::ForgetEvents();
  return 0;
}
