// Arbitrary bytes as an instance's saved record, read into a live instance,
// then written out again.
#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/InstanceSavedForm.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/VariableNames.h"
#include "tests/common/SavedFormBuffer.h"

namespace {
bool Ready() {
  MemoryManager::Init();
  g_fInhibitDefaultOutput = true;
  g_fSuppressErrors = true;
  Object_Init();
  Object_Add();
  Object_Add();
  g_subFunctionsOption = true;
  // A few known variables, so slot checks pass for some inputs.
  for (const char* name : {"a", "b", "c"}) Code_Variable_FindAlloc_Slot_From_Name(nullptr, name);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Ready();
  (void)ready;
  SavedFormBuffer reader(data, size);
  CInstance* instance = CInstance::Alloc(0, 0, 100000, 0, true);
  instance->DeSerialise(&reader, true);
  instance->i_flags &= ~INSTANCE_BBOX_DIRTY;
  SavedFormBuffer writer;
  instance->Serialise(&writer);
  delete instance;
  return 0;
}
