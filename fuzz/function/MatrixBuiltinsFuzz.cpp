// The matrix builders, multiply, inverse, matrix_transform_vertex and the
// matrix stack called through the registry with fuzzed counts and values:
// NaN, infinities, short and long arrays, arrays of other kinds. Script
// errors are answers; a read past an array or anything else the sanitizers
// see is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/3D/ThreeDBuiltins.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

// A matrix-like array: 0-20 elements, mostly reals (NaN and infinities
// among them), now and then another kind.
QJRValue MatrixArgument(Input& input) {
  if (input.Byte() % 3 != 0) return Argument(input, 0);
  const int count = input.Byte() % 21;
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count);
  for (int i = 0; i < count; ++i) {
    QJRValue element = input.Byte() % 8 == 0 ? Argument(input, 1) : QJRValue(input.Number());
    RValue_Assign(&array->m_Array[i], &element);
  }
  QJRValue value;
  value.kind = VALUE_ARRAY;
  value.pRefArray = array;
  return value;
}

std::vector<int> Targets() {
  Init3DFunctions();
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) {
    // The renderer's matrices and the lights are the null back end's; the
    // builders and the stack are what this target is about.
    if (std::strncmp(the_functions[i].f_name, "matrix_", 7) == 0) targets.push_back(i);
  }
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  CallBuiltinWithInput(targets, data, size, MatrixArgument);
  return 0;
}
