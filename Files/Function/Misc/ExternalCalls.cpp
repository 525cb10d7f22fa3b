#include "Files/Function/Misc/ExternalCalls.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Extension/NativeLibrary.h"

namespace {
constexpr int kDefineFixedArguments = 5;  // library, function, call kind, result kind, count
}  // namespace

// The five fixed arguments are read before the count of arguments is
// checked, so a call with too few of them fails on its first missing one.
void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RValue_SetReal(&result, -1);
  if (argumentCount < kDefineFixedArguments) {
    QJError("Wrong number of arguments to external_define()");
    return;
  }
  const char* library = QJGetString(arguments, 0);
  const char* function = QJGetString(arguments, 1);
  const int callKind = QJGetInt32(arguments, 2);
  const int resultKind = QJGetInt32(arguments, 3);
  const int count = QJGetInt32(arguments, 4);
  if (count < 0 || argumentCount != count + kDefineFixedArguments) {
    QJError("Wrong number of arguments to external_define()");
    return;
  }
  if (count > kNativeMaxArguments) {
    QJError("DLL functions can have at most 16 arguments");
    return;
  }
  int kinds[kNativeMaxArguments] = {};
  bool anyNonNumber = false;
  for (int i = 0; i < count; ++i) {
    const int kind = QJGetInt32(arguments, kDefineFixedArguments + i);
    anyNonNumber = anyNonNumber || kind != 0;
    kinds[i] = kind == 1 ? 1 : 0;
  }
  if (count >= 5 && anyNonNumber) {
    QJError("DLL functions with more than 4 arguments cannot have string arguments");
    return;
  }
  const int id = DLL_Define(library, function, callKind, count, kinds, resultKind == 1);
  RValue_SetReal(&result, id);
  if (id == -1) QJError("Error defining an external function.");
}

void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments) {
  // Without even the id nothing can be called; answered as a negative id is.
  const int id = argumentCount >= 1 ? QJGetInt32(arguments, 0) : -1;
  if (id < 0) {
    RValue_SetReal(&result, -1);
    return;
  }
  DLL_Call(self, other, id, argumentCount - 1, arguments + 1, &result);
}

void F_ExternalFree(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount >= 1)
    if (const char* library = QJGetString(arguments, 0)) DLL_Free(library);
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}
