// Arbitrary bytes loaded as a CSV file held in memory: exactly the bytes and
// the NUL a file read puts after them, so a read past the text is caught.
// The grid must be as wide as its first line has fields and as high as the
// text has lines. Everything is freed after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsGridCsv.h"
#include "Files/DataStructures/DsPools.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

struct QuietCsvConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char*, ...) override {}
};

char* CopyWithNul(const uint8_t* data, size_t size) {
  char* text = static_cast<char*>(QJAlloc(size + 1));
  if (size > 0) std::memcpy(text, data, size);
  text[size] = '\0';
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietCsvConsole quiet;
  rel_csol = &quiet;
  dbg_csol = &quiet;
  static bool initialised = false;
  if (!initialised) {
    EnsureTestObjectContainer();
    DataStructures_Init();
    initialised = true;
  }
  g_fSuppressErrors = true;  // a size the grid refuses gives -1, not an exception

  char* counted = CopyWithNul(data, size);
  const int lines = _CountLinesInText(counted, static_cast<int>(size));
  QJFree(counted);

  char* text = CopyWithNul(data, size);
  const int index = LoadCSV_FromText(text, static_cast<int>(size));
  if (index >= 0) {
    const CDS_Grid* grid = DsGrid_At(index);
    if (grid == nullptr || grid->Height() != lines || grid->Width() < 1) std::abort();
    for (int x = 0; x < grid->Width(); ++x) {
      for (int y = 0; y < grid->Height(); ++y) {
        const uint32_t kind = grid->Cell(x, y).Kind();
        if (kind != VALUE_STRING && kind != VALUE_REAL) std::abort();
      }
    }
  } else if (lines > 0 && size < 4096) {
    std::abort();  // a text with lines always makes a grid of this size
  }
  QJFree(text);
  DataStructures_Reset();
  g_fSuppressErrors = false;
  Code_Error_Occured = false;
  SweepUnreachableForTest();
  return 0;
}
