// Calls the string, Base64 and digest built-ins through the registry with
// arbitrary bytes (malformed UTF-8 leads at the very end included), arbitrary
// positions and counts, and arbitrary argument counts, as compiled code could.
// Script errors are expected answers; anything the sanitizers see is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "Files/Function/Quja/TextDigests.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

std::vector<int> Targets() {
  EnsureTestObjectContainer();
  AddStringConversionFunction();
  AddStringFunctions();
  InitTextDigestFunctions();
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) {
    const std::string name = the_functions[i].f_name;
    // The file digests would read the working folder: their paths are tested elsewhere.
    if (name != "md5_file" && name != "sha1_file") targets.push_back(i);
  }
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  CallBuiltinWithInput(targets, data, size, [](Input& input) { return Argument(input, 0); });
  return 0;
}
