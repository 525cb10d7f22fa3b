// A typed console line, any bytes: split into words in place and each word
// converted to a value; nothing is run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/DebugOverlay/ConsoleCommand.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  // An exact-size, unterminated copy: the splitter must stop at the size.
  std::vector<char> line(data, data + size);
  if (line.empty()) return 0;
  for (char* word : Console_SplitWords(line.data(), int(line.size()))) {
    RValue value;
    RValue_SetUndefined(&value);
    Console_ConvertWord(&value, word);
    FREE_RValue(&value);
  }
  SweepUnreachableForTest();
  return 0;
}
