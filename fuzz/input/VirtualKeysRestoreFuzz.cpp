// Virtual keys restored from any bytes of a saved game state: a refused state
// leaves the table as it was, an accepted one holds at most 128 keys, and a
// step over the restored keys (whatever codes and buttons they carry) stays
// inside the input state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Files/Buffer/IBuffer.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/VirtualKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VirtualKeys_Create();
  IBuffer buffer(int(size) + 1, eBuffer_Format_Grow, 1);
  if (size > 0) buffer.Write(data, 1, size);
  buffer.Seek(eBuffer_Start, 0);
  const bool accepted = VirtualKeys_DeSerialise(&buffer);
  if (VirtualKeys_Count() > kVirtualKeySlots) std::abort();
  if (!accepted && VirtualKeys_Count() != kVirtualKeySlots) std::abort();
  for (int i = 0; i < kInputPointerEvents; ++i) {
    IO_PointerEvents()[i].state = -1;
    IO_PointerEvents()[i].x = int32_t(i * 37 % 500) - 100;
    IO_PointerEvents()[i].y = int32_t(i * 53 % 500) - 100;
  }
  ProcessVirtualKeys();
  ProcessVirtualKeys();
  VirtualKeys_Free();
  InputState_Reset();
  return 0;
}
