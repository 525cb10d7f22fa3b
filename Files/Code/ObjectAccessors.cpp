/*
 * Gives engine code named access to the members of script objects and turns the values into plain
 * C++ types. The typed readers and the method call share one cell lookup, which treats an unset
 * cell as no member, and then check the kind of the cell before using it. The lookup that fills a
 * result takes another path: it runs two script built-ins found by name. Cells, texts and arrays
 * are handed out as pointers into what the object holds, so the caller must not free them.
 */
#include "Files/Code/ObjectAccessors.h"

#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StandardObjects.h"

namespace {

// The kinds that the numeric readers accept. Text is not among them, so a member holding "12"
// gives the fallback rather than 12.
bool IsNumber(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return true;
    default:
      return false;
  }
}

// The built-ins are found by name, as compiled code finds them: they sit in
// the built-in library above the script objects.
bool CallBuiltin(const char* name, RValue& result, QJObjectBase* object, const char* member) {
  const int index = Function_FindBuiltin(name);
  if (index < 0 || the_functions[index].f_routine == nullptr) return false;
  RValue arguments[2];
  RValue_SetObject(&arguments[0], object);
  // QJCreateString releases what the value held: it must hold nothing yet.
  RValue_SetUndefined(&arguments[1]);
  QJCreateString(&arguments[1], member);
  the_functions[index].f_routine(result, nullptr, nullptr, 2, arguments);
  // The name string was created for this call and is released once the routine has returned.
  FREE_RValue(&arguments[1]);
  return true;
}

}  // namespace

RValue* GetObjectVar(QJObjectBase* object, const char* name, bool* found) {
  RValue* cell = object != nullptr && name != nullptr ? object->FindValue(name) : nullptr;
  // A slot can exist with nothing stored in it; callers see that as a missing member.
  if (cell != nullptr && cell->Kind() == VALUE_UNSET) cell = nullptr;
  if (found != nullptr) *found = cell != nullptr;
  return cell;
}

void GetObjectVar(RValue& result, QJObjectBase* object, const char* name) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  if (object == nullptr || name == nullptr) return;
  RValue exists;
  RValue_SetUndefined(&exists);
  // Asking first keeps result undefined for a missing member, and also when the built-in itself
  // cannot be found.
  if (!CallBuiltin("variable_instance_exists", exists, object, name) || !BOOL_RValue(&exists)) return;
  CallBuiltin("variable_instance_get", result, object, name);
}

void CallObjectFunc(QJObjectBase* object, const char* name, int argumentCount, RValue* arguments) {
  RValue* member = GetObjectVar(object, name);
  if (member == nullptr || !IsMethodValue(member)) return;
  RValue result;
  RValue_SetUndefined(&result);
  RValue callee = *member;  // the call may replace the member
  Call_RValue(object, result, callee, argumentCount, arguments);
  FREE_RValue(&result);
}

const char* GetObjectString(QJObjectBase* object, const char* name, const char* fallback, bool* found) {
  const RValue* value = GetObjectVar(object, name, found);
  if (value == nullptr) return nullptr;
  if (value->Kind() != VALUE_STRING || value->pRefString == nullptr) return fallback;
  return value->pRefString->get();
}

int32_t GetObjectInt(QJObjectBase* object, const char* name, int32_t fallback, bool* found) {
  const RValue* value = GetObjectVar(object, name, found);
  return value != nullptr && IsNumber(*value) ? INT32_RValue(value) : fallback;
}

float GetObjectFloat(QJObjectBase* object, const char* name, float fallback, bool* found) {
  const RValue* value = GetObjectVar(object, name, found);
  return value != nullptr && IsNumber(*value) ? float(REAL_RValue_Ex(value)) : fallback;
}

RefDynamicArrayOfRValue* GetObjectArray(QJObjectBase* object, const char* name, bool* found) {
  const RValue* value = GetObjectVar(object, name, found);
  return value != nullptr && value->Kind() == VALUE_ARRAY ? value->pRefArray : nullptr;
}
