// The common end of the game-level suites' tear-downs: frees what their
// set-up loaded, so the next case of the same process starts from empty
// tables. Each suite resets its own module's state around this call.
#pragma once

#include "Files/Code/CodeUnit.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"

namespace runner_test {

// Instances and their pending lists, the objects' event lists and the
// objects, the code entries, the compiled-code table, the game image and the
// header fields.
inline void FreeGameTables() {
  CInstance::ms_markedCount = 0;
  FINALIZE_Instance_Class();
  g_InstanceChangeArray.Clear();
  g_InstanceActivateDeactive.Clear();
  g_InstanceChangeDepth.Clear();
  FINALIZE_Object_Lists();
  FINALIZE_Object_Main();
  Code_FreeEntries();
  QJC_StubSetFunctionTable(nullptr, 0);
  Wad_SetImage(nullptr, 0);
  HeaderFields_Reset();
}

}  // namespace runner_test
