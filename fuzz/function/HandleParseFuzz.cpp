// handle_parse on arbitrary text: it never raises, and whatever the text it
// answers undefined or a handle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Function/Math/TypeBuiltins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int index = [] {
    AddInt64PtrHandleFunctions();
    return Function_FindBuiltin("handle_parse");
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] % 2 == 0) text = "ref " + text;  // reach past the prefix check often
  QJRValue argument(text.c_str());
  RValue* pointers[] = {&argument};
  QJRValue result;
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, 1, index, pointers);
  if (result.kind != VALUE_UNDEFINED && result.kind != VALUE_REF) std::abort();
  NurseryReset();
  return 0;
}
