// Hands fuzzed datagrams to the reliable-datagram filter, with and without a
// right checksum, from a few senders. What it delivers lies inside the
// datagram; acknowledgements only shrink the resend list (a full ring of pending ids
// adds its own acknowledgement).
//
// Input: byte 0 bit 0 = fill in the right checksum, bits 1-2 = sender port;
// then the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Support/CRC32.h"
#include "fuzz/networking/NetworkFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  netfuzz::QuietOnce();
  std::vector<uint8_t> datagram(data + 1, data + size);
  if ((data[0] & 1) != 0 && datagram.size() >= 4) {
    WriteWordLE(datagram.data(), CalcCRC(reinterpret_cast<const char*>(datagram.data()) + 4,
                                         static_cast<int>(datagram.size() - 4)));
  }
  const int port = 1000 + ((data[0] >> 1) & 3);
  const int before = RelyPendingResends();
  const int offset =
      RelyFilterIncomingPacket(3, datagram.data(), static_cast<int>(datagram.size()), "127.0.0.1", port);
  if (offset > static_cast<int>(datagram.size())) std::abort();
  if (RelyPendingResends() > 1000) RelyReset();  // first sends to a socket that is not there stay listed
  // Only a full ring of pending ids sends (and keeps) an acknowledgement.
  if (RelyPendingResends() > before + 1) std::abort();
  if (RelyClientCount(3) > kRelyMaxClientsPerSocket) std::abort();
  return 0;
}
