// Arbitrary bytes as a file whose first word is the offset of a layer list
// in it; the layers built are then copied into another room (decoding tile
// data) and given their run-time side.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/room/RoomFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  room_fuzz::Begin();
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  {
    CRoom source;
    CRoom copy;
    uint8_t* list = nullptr;
    if (size >= 4 && Wad_Pointer(ReadU32LE(data), 4, list)) CLayerManager::BuildRoomLayers(&source, list);
    CLayerManager::DuplicateRoomLayers(&copy, &source);
    CLayerManager::BuildRoomLayerRuntimeData(&copy);
    CLayerManager::CleanRoomLayerRuntimeData(&copy);
  }
  room_fuzz::End();
  return 0;
}
