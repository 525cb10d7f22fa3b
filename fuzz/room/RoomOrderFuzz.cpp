// Arbitrary bytes as the header chunk, read as the room order under every
// header format byte: the order never runs past the header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Room/RoomList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> header(data, data + size);
  for (int format = 0; format < 256; ++format) {
    if (header.size() > 1) header[1] = uint8_t(format);
    if (Room_LoadOrder(header.data(), uint32_t(header.size()))) {
      Room_First();
      Room_Next(Room_Last());
    }
  }
  Room_LoadOrder(nullptr, 0);
  return 0;
}
