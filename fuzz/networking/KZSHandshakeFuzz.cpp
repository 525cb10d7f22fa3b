// Runs the client side of the handshake against fuzzed server bytes arriving
// in pieces: the greeting, then the reply. It ends done, failed or still
// waiting, never reading past what came, whatever the bytes.
//
// Input: byte 0 = piece size (0: one piece); byte 1 bit 0 = put the right
// greeting first, bit 1 = the server's end closes after the bytes; then the
// server's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Networking/KZSProtocol.h"
#include "fuzz/networking/NetworkFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  netfuzz::QuietOnce();
  netfuzz::PairedSocket paired(eSocketType_tcp);
  qjSocket& client = paired.socket;
  client.m_bHandshakeWanted = client.m_bHandshakeRequested = true;
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[1] & 1) != 0) bytes = std::string(kKZSGreeting, kKZSGreetingSize) + bytes;
  const size_t piece = data[0] == 0 ? bytes.size() + 1 : data[0];
  int result = client.ProcessKZSHandshake();
  for (size_t at = 0; result == 1 && at <= bytes.size(); at += piece) {
    const std::string chunk = bytes.substr(at, piece);
    if (!chunk.empty() && write(paired.Far(), chunk.data(), chunk.size()) < 0) break;
    if (at + piece > bytes.size() && (data[1] & 2) != 0) shutdown(paired.Far(), SHUT_WR);
    for (int step = 0; step < 3 && result == 1; ++step) result = client.ProcessKZSHandshake();
    paired.Drain();
  }
  return 0;
}
