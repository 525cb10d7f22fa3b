// Calls the type tests, type names, conversions, handle_parse, every array
// built-in (callbacks and comparators among them), the weak references and
// variable_clone through the registry with arbitrary argument
// counts and kinds (structs, method values, weak references and handles among
// them), as compiled code could. Script errors are expected answers; anything
// the sanitizers see is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/WeakRef.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Function/Math/TypeBuiltins.h"
#include "Files/Function/Math/WeakRefBuiltins.h"
#include "Files/Function/Misc/VariableClone.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

RValue& Compiled(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

// The argument kinds of the string fuzzer plus script objects and handles.
QJRValue ValueArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 5) {
    case 0:
      RValue_SetObject(&value, QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
      return value;
    case 1:
      QJSetScriptRef(&value, Compiled, nullptr);
      return value;
    case 2:
      RValue_SetObject(&value,
                       WeakRef_Create(QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false)));
      return value;
    case 3: {
      const uint32_t tag = g_name2ref[input.Byte() % 32].refType;
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(tag, static_cast<int8_t>(input.Byte()));
      return value;
    }
    default:
      return Argument(input, 0);
  }
}

std::vector<int> Targets() {
  EnsureTestObjectContainer();
  AddKindTestFunctions();
  AddIsMethodFunction();
  AddTypeNameFunctions();
  AddArrayAccessFunctions();
  AddArrayShapeFunctions();
  AddArraySearchFunctions();
  AddArrayOrderFunctions();
  AddArrayCombineFunctions();
  AddRealBoolFunctions();
  AddInt64PtrHandleFunctions();
  AddWeakRefFunctions();
  AddVariableCloneFunction();
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) targets.push_back(i);
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  CallBuiltinWithInput(targets, data, size, ValueArgument);
  return 0;
}
