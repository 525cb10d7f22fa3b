// A saved layer from outside bytes, read into a room as a game load does
// it: no crash, no leak, no allocation beyond the input from a forged count
// or tilemap size; a refused form leaves the room without a layer, and a
// read layer writes back to a form of the same length (elements of a kind
// come back in the opposite order) that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "fuzz/room/RoomFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  room_fuzz::Begin();
  {
    CRoom room;
    IBuffer input(static_cast<int>(size), eBuffer_Format_Fixed, 1);
    if (size > 0) std::memcpy(input.Data(), data, size);
    if (!CLayerManager::DeSerializeLayer(&room, &input)) {
      if (room.m_LayerCount != 0) std::abort();
    } else {
      // Written again and read into another room, it writes as many bytes.
      IBuffer first(64, eBuffer_Format_Grow, 1);
      room.m_pLayersFirst->Serialize(&first);
      CRoom again;
      first.Seek(eBuffer_Start, 0);
      if (!CLayerManager::DeSerializeLayer(&again, &first)) std::abort();
      IBuffer second(64, eBuffer_Format_Grow, 1);
      again.m_pLayersFirst->Serialize(&second);
      if (first.Position() != second.Position()) std::abort();
      CLayerManager::CleanRoomLayers(&again);
    }
    CLayerManager::CleanRoomLayers(&room);
    CLayerManager::ForgetScriptInstance();
  }
  room_fuzz::End();
  return 0;
}
