// Arbitrary text read by every structure's text reader, in the current
// layouts, with the old-format flag, and (for maps) as legacy map text. What
// is accepted is written again and read back. Everything is freed after each
// input so memory stays flat however long the fuzzer runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

struct QuietConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char*, ...) override {}
};

template <typename Structure>
void ReadAndRewrite(const char* text, bool oldFormat) {
  Structure structure;
  if (!structure.ReadFromString(text, oldFormat)) return;
  const char* written = nullptr;
  structure.WriteToString(written);
  Structure again;
  again.ReadFromString(written, false);
  MemoryManager::Free(const_cast<char*>(written));
}

// Grids have no default size: they start 1 x 1.
void ReadAndRewriteGrid(const char* text, bool oldFormat) {
  CDS_Grid grid(1, 1);
  if (!grid.ReadFromString(text, oldFormat)) return;
  const char* written = nullptr;
  grid.WriteToString(written);
  CDS_Grid again(1, 1);
  if (!again.ReadFromString(written, false) || again.Width() != grid.Width() ||
      again.Height() != grid.Height())
    __builtin_trap();
  MemoryManager::Free(const_cast<char*>(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static QuietConsole quiet;
  rel_csol = &quiet;
  dbg_csol = &quiet;
  static bool initialised = false;
  if (!initialised) {
    EnsureTestObjectContainer();
    DataStructures_Init();
    initialised = true;
  }
  // A map key read from text that cannot be hashed (a record whose number
  // conversion fails) is a script error, as ds_map_read raises it to a
  // script: recorded here rather than thrown out of the fuzzer.
  g_fSuppressErrors = true;
  const bool oldFormat = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ReadAndRewrite<CDS_List>(text.c_str(), oldFormat);
  ReadAndRewrite<CDS_Map>(text.c_str(), oldFormat);
  ReadAndRewrite<CDS_Stack>(text.c_str(), oldFormat);
  ReadAndRewrite<CDS_Queue>(text.c_str(), oldFormat);
  ReadAndRewrite<CDS_Priority>(text.c_str(), oldFormat);
  ReadAndRewriteGrid(text.c_str(), oldFormat);
  g_fSuppressErrors = false;
  Code_Error_Occured = false;
  SweepUnreachableForTest();
  return 0;
}
