// script_exists, script_get_name, script_execute and script_execute_ext:
// scripts (100000 + index) and built-ins (registry index) called by id.
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Resource/ResourceArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Script/Script.h"
#include "Files/Variable/ScriptArguments.h"

namespace {

// A method object gives its function's index; anything else is read as a
// script reference without range check.
int ScriptIdArgument(RValue* arguments) {
  const RValue& value = arguments[0];
  // The tests must keep this order: pObj is meaningful only for an object value, and m_kind may be
  // read only once the pointer is known not to be null.
  if (value.Kind() == VALUE_OBJECT && value.pObj != nullptr && value.pObj->m_kind == OBJECT_KIND_SCRIPTREF)
    return MethodGetIndex(&value);
  return ReadAsset(arguments, 0, REFTYPE_SCRIPT, Script_Number(), AssetRead::kLenient);
}

// True for ids inside the built-in table and below the script range. An id between the end of the
// table and the script base is no built-in, and CallById then treats it as a script that does not
// exist.
bool IsBuiltinId(int id) { return id >= 0 && id < the_numb && id < FUNCTION_ID_SCRIPT_BASE; }

// Runs the built-in or script of that id with the arguments. A constructor
// called this way counts as called from "new"; the counter is put back on
// every way out, a raised error included.
void CallById(RValue& result, CInstance* self, CInstance* other, int id, int count, RValue* arguments) {
  Setting<int> fromNew(g_QJCConstructorCalledFromNew, 1);
  if (IsBuiltinId(id)) {
    // Makes the called built-in the current function while it runs; the setting ends with this
    // block.
    Setting<RFunction*> running(g_pFunction, &the_functions[id]);
    the_functions[id].f_routine(result, self, other, count, arguments);
    return;
  }
  // Script_Exists takes the index without the base, while Script_Perform below takes the full id.
  // With a base of 100000, id 100003 is checked as script 3 but run as 100003.
  if (!Script_Exists(id - FUNCTION_ID_SCRIPT_BASE)) QJError("Trying to execute non-existing script.");
  Setting<int> argumentCount(g_ArgumentCount, count);
  // The script writes to a value of its own, and the old result is released only after the call.
  // The answer is not freed afterwards, because what it holds now belongs to result.
  RValue answer;
  RValue_SetUndefined(&answer);
  Script_Perform(id, self, other, count, &answer, arguments);
  FREE_RValue(&result);
  result = answer;
}

// Copies of array elements handed to a call, released however it ends.
struct CopiedArguments {
  std::vector<RValue> values;
  ~CopiedArguments() {
    for (RValue& value : values) FREE_RValue(&value);
  }
};

}  // namespace

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(
      result,
      Script_Exists(ReadAsset(arguments, 0, REFTYPE_SCRIPT, Script_Number(), AssetRead::kQuiet)) ? 1 : 0);
}

void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // A method value is named from its own object; any other value is read as an id further down. A
  // callable that is not a method object, or a method without a name, leaves the result untouched.
  if (JS_IsCallable(&arguments[0])) {
    auto* method = arguments[0].Kind() == VALUE_OBJECT && IsMethodObject(arguments[0].pObj)
                       ? static_cast<CScriptRef*>(arguments[0].pObj)
                       : nullptr;
    if (method == nullptr) return;
    // A method without a name borrows that of the script with the same function. The name is kept
    // on the method, so the search is not repeated next time.
    if (method->m_pName == nullptr && method->m_callQJC != nullptr) {
      if (const CScript* script = Script_FindCallQJC(method->m_callQJC)) method->m_pName = script->m_name;
    }
    if (method->m_pName != nullptr) SetStringResult(result, method->m_pName);
    return;
  }
  const int id = ReadAsset(arguments, 0, REFTYPE_SCRIPT, Script_Number(), AssetRead::kLenient);
  // Stays in place for ids past the built-in table but below the script range. Negative ids give
  // "<undefined>" instead.
  const char* name = "<unknown>";
  if (id < 0)
    name = "<undefined>";
  else if (id >= FUNCTION_ID_SCRIPT_BASE)
    name = Script_Id_Name(id);
  else if (id < the_numb)
    name = the_functions[id].f_name;
  SetStringResult(result, name);
}

void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                     RValue* arguments) {
  const int id = ScriptIdArgument(arguments);
  // The id is not passed on: script_execute(id, 5, 6) has three arguments, and the callee gets
  // two, with 5 as its first.
  const int count = argumentCount > 0 ? argumentCount - 1 : 0;
  CallById(result, self, other, id, count, arguments + 1);
}

void F_ScriptExecuteExt(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                        RValue* arguments) {
  const RefDynamicArrayOfRValue* source = nullptr;
  int start = 0;
  int number = 0;
  if (argumentCount >= 2) {
    const RValue& list = arguments[1];
    if (list.Kind() == VALUE_ARRAY && list.pRefArray != nullptr && list.pRefArray->m_Array != nullptr)
      source = list.pRefArray;
    const int length = source != nullptr ? source->m_length : 0;
    number = length;
    if (argumentCount >= 3) {
      start = QJGetInt32(arguments, 2);
      // An offset equal to the length is allowed and selects nothing. For an array of 5, offset 2
      // leaves 3 elements.
      if (start < 0 || start > length) QJError("array base offset %d is out of range 0..%d", start, length);
      number = length - start;
    }
    if (argumentCount >= 4) {
      const int wanted = QJGetInt32(arguments, 3);
      // The wanted count can only shrink the range. With 3 elements left, 10 still gives 3 and 2
      // gives 2; a negative count becomes 0 below.
      if (wanted < number) number = wanted;
    }
    if (number < 0) number = 0;
    // Up to here a value that is no array counts as one of length 0, so a non-zero offset raises
    // the range error before this one.
    if (list.Kind() != VALUE_ARRAY) QJError("script_execute_ext : argument 2 is not an array");
  }
  const int id = ScriptIdArgument(arguments);
  CopiedArguments copies;
  copies.values.resize(size_t(number));
  // Elements exist to copy only when source is set, since number cannot exceed its length. Copying
  // keeps the arguments valid even if the callee changes or drops the array.
  for (int i = 0; i < number; ++i) COPY_RValue(&copies.values[size_t(i)], &source->m_Array[start + i]);
  CallById(result, self, other, id, number, copies.values.data());
}
