// Arbitrary bytes as a game data file: the ROOM chunk is the first chunk of
// a file starting "FORM" (as the seeds, written by the game-data writer, do)
// or else the whole file. Every record, list and text offset is checked
// against the file. The last byte picks the file version. Whatever loaded is
// then duplicated, which decodes its tile data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/room/RoomFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu) return 0;
  room_fuzz::Begin();
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  if (room_fuzz::LoadRoomChunkInput(image)) {
    const int loaded = Room_Number();
    for (int i = 0; i < loaded; ++i) Room_Duplicate(i);
  }
  room_fuzz::End();
  return 0;
}
