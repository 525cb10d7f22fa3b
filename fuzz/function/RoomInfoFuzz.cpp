// Arbitrary bytes as a game data file whose ROOM chunk is loaded as the room
// fuzz target loads it (the chunk is the first of a file starting "FORM",
// else the whole file; the last byte picks the file version), then every
// loaded room is described by room_get_info, tiles included, with the flags
// of the second-to-last byte. The tile cells of the data file are decoded
// without reading past the file or writing past the map.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "fuzz/room/RoomFuzzSupport.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

int Setup() {
  EnsureTestObjectContainer();  // the struct prototype must outlive the sweeps
  InitResourceFunctions();
  return Function_FindBuiltin("room_get_info");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int roomGetInfo = Setup();
  if (size < 2 || size > 0xFFFFFFFFu) return 0;
  room_fuzz::Begin();
  std::vector<uint8_t> image(data, data + size);
  const uint8_t flags = data[size - 2];
  if (room_fuzz::LoadRoomChunkInput(image)) {
    for (int room = 0; room < Room_Number(); ++room) {
      QJRValue arguments[6];
      arguments[0] = QJRValue(double(room));
      for (int i = 1; i < 6; ++i) arguments[i] = QJRValue(((flags >> (i - 1)) & 1) == 0);
      RValue* pointers[6];
      for (int i = 0; i < 6; ++i) pointers[i] = &arguments[i];
      QJRValue result;
      try {
        QJKZL_CallLegacyFunction(nullptr, nullptr, result, 6, roomGetInfo, pointers);
      } catch (const QJKZLException&) {
      }
    }
  }
  room_fuzz::End();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
