// Calls script_execute_ext (and script_execute) through the registry with an
// id naming a built-in that records its arguments, one that raises, a script
// or nothing, and arbitrary arrays, offsets and counts. Script errors are
// answers; every call must leave the constructor-call counter as it found it
// and hand the callee only elements of the array.
//
// Input: a byte choosing the id, a byte choosing the built-in, a byte giving
// the argument count after the id, then the arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/Script/Script.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

// Reads every argument it is given, so a slice past the array shows.
void Recorder(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += arguments[i].Kind() == VALUE_REAL ? arguments[i].val : 1.0;
  FREE_RValue(&result);
  RValue_SetReal(&result, sum);
}

void Raiser(RValue&, CInstance*, CInstance*, int, RValue*) { QJError("raised by the callee"); }

RValue& ScriptBody(CInstance*, CInstance*, RValue& result, int count, RValue** arguments) {
  for (int i = 0; i < count; ++i) (void)arguments[i]->Kind();
  return result;
}

QJCompiledFunction g_script = {"kzl_Script_scr_fuzz", ScriptBody, nullptr};

struct Ids {
  int execute = -1, executeExt = -1;
  int choices[4] = {-1, -1, -1, -1};
};

Ids Setup() {
  EnsureTestObjectContainer();  // the struct prototype must outlive the sweeps
  InitResourceFunctions();
  Function_Add("fuzz_recorder", Recorder, -1, true);
  Function_Add("fuzz_raiser", Raiser, -1, true);
  Ids ids;
  ids.execute = Function_FindBuiltin("script_execute");
  ids.executeExt = Function_FindBuiltin("script_execute_ext");
  ids.choices[0] = Function_FindBuiltin("fuzz_recorder");
  ids.choices[1] = Function_FindBuiltin("fuzz_raiser");
  ids.choices[2] = 100000 + Script_StubAdd(&g_script, false);
  ids.choices[3] = 100001;  // no such script
  std::atexit(Script_StubClear);
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Ids ids = Setup();
  Input input(data, size);
  const int id = ids.choices[input.Byte() % 4];
  const int builtin = input.Byte() % 4 == 0 ? ids.execute : ids.executeExt;
  const int count = input.Byte() % 4;
  const int before = g_QJCConstructorCalledFromNew;
  {
    std::vector<QJRValue> arguments;
    arguments.emplace_back(static_cast<double>(id));
    for (int i = 0; i < count; ++i) arguments.push_back(Argument(input, 0));
    std::vector<RValue*> pointers;
    for (QJRValue& argument : arguments) pointers.push_back(&argument);
    QJRValue result;
    try {
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, int(arguments.size()), builtin, pointers.data());
    } catch (const QJKZLException&) {
    }
  }
  if (g_QJCConstructorCalledFromNew != before) std::abort();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
