// A saved room record from outside bytes, read into a fresh room as a game
// load stages it: no crash, no leak, no allocation beyond the input from a
// forged count; a refused record adds no instance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/VariableNames.h"
#include "fuzz/room/RoomFuzzSupport.h"

namespace {
bool Ready() {
  Object_Init();
  Object_Add();
  Object_Add();
  g_subFunctionsOption = true;
  for (const char* name : {"a", "b", "c"}) Code_Variable_FindAlloc_Slot_From_Name(nullptr, name);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Ready();
  (void)ready;
  if (size > (1u << 20)) return 0;
  room_fuzz::Begin();
  {
    CRoom room;
    IBuffer input(static_cast<int>(size), eBuffer_Format_Fixed, 1);
    if (size > 0) std::memcpy(input.Data(), data, size);
    const bool read = room.DeSerialise(&input, false);
    if (!read && (room.m_Active.count() != 0 || room.m_Deactive.count() != 0)) std::abort();
    if (read) {
      IBuffer again(64, eBuffer_Format_Grow, 1);
      for (CInstance* instance = room.m_Active.first(); instance != nullptr;
           instance = instance->m_pRoomNext) {
        instance->i_flags &= ~INSTANCE_BBOX_DIRTY;
      }
      room.m_physicsWorld = false;
      room.Serialise(&again);
    }
    for (CInstanceRoomList* list : {&room.m_Active, &room.m_Deactive}) {
      while (CInstance* instance = list->first()) {
        list->Remove(instance);
        delete instance;
      }
    }
    CLayerManager::CleanRoomLayers(&room);
    CLayerManager::ForgetScriptInstance();
  }
  room_fuzz::End();
  return 0;
}
