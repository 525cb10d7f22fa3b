// Reading a saved cameras block from outside bytes: no crash, no leak, no
// huge table from a forged count or id; a block that loads writes back to a
// block that loads to the same cameras.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CameraManager_Reset();
  g_CM.CreateCamera();
  IBuffer input(static_cast<int>(size), eBuffer_Format_Fixed, 1);
  if (size > 0) std::memcpy(input.Data(), data, size);
  CCamera* before = g_CM.GetCamera(0);
  if (!g_CM.DeSerialize(&input)) {
    if (g_CM.GetCamera(0) != before) std::abort();  // a refused block changes nothing
  } else {
    IBuffer first(64, eBuffer_Format_Grow, 1);
    g_CM.Serialize(&first);
    first.Seek(eBuffer_Start, 0);
    if (!g_CM.DeSerialize(&first)) std::abort();
    IBuffer second(64, eBuffer_Format_Grow, 1);
    g_CM.Serialize(&second);
    if (first.Position() != second.Position() ||
        std::memcmp(first.Data(), second.Data(), static_cast<size_t>(second.Position())) != 0) {
      std::abort();
    }
  }
  CameraManager_Reset();
  return 0;
}
