// Arbitrary bytes as an "OBJT" chunk: the first byte picks the format
// version (5 to 15), the rest is the chunk's data inside a game image.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"

namespace {
void NoEvent(CInstance*, CInstance*) {}
// Code entries 0 to 7 answer; higher ones are refused like unbound code.
QJCompiledFunction g_table[8];
bool Ready() {
  MemoryManager::Init();
  g_fInhibitDefaultOutput = true;
  g_fSuppressErrors = true;
  for (auto& entry : g_table)
    entry = {"kzl_Object_fuzz_Event", reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(&NoEvent)),
             nullptr};
  QJC_StubSetFunctionTable(g_table, 8);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Ready();
  (void)ready;
  if (size < 1 || size > (1u << 20)) return 0;
  const uint32_t chunkSize = uint32_t(size - 1);
  std::vector<uint8_t> image(16 + chunkSize);
  std::memcpy(image.data(), "FORM", 4);
  const uint32_t rest = 8 + chunkSize;
  std::memcpy(image.data() + 4, &rest, 4);
  std::memcpy(image.data() + 8, "OBJT", 4);
  std::memcpy(image.data() + 12, &chunkSize, 4);
  if (chunkSize > 0) std::memcpy(image.data() + 16, data + 1, chunkSize);
  g_wadVersion = 5 + data[0] % 11;
  Wad_SetImage(image.data(), uint32_t(image.size()));
  Object_Init();
  if (Object_Load(image.data() + 16, chunkSize, image.data())) {
    std::vector<int> listed;
    Object_List(listed);
    for (int index : listed) {
      CObjectKZ* object = Object_Data(index);
      object->GetEventRecursive(EVENT_COLLISION, 0);
      object->IsDecendentOf(0);
      Object_Name(index);
    }
  }
  FINALIZE_Object_Main();
  Wad_SetImage(nullptr, 0);
  return 0;
}
