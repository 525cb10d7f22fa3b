// weak_ref_create, weak_ref_alive, weak_ref_any_alive: weak references to
// structs and instances, which the target clears when it is freed.
#include <cstdint>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/WeakRef.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Instance/Instance.h"

namespace {

// The weak reference a value holds, or null when it holds none.
const CWeakRef* WeakRefOf(const RValue& value) {
  if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr || value.pObj->m_kind != OBJECT_KIND_WEAKREF) {
    return nullptr;
  }
  return static_cast<const CWeakRef*>(value.pObj);
}

void F_WeakRefCreate(RValue& result, CInstance* self, CInstance* other, int count, RValue* arguments) {
  if (count != 1) {
    QJError("incorrect number of arguments to weak_ref_create");
    return;
  }
  QJObjectBase* target = nullptr;
  if (arguments[0].Kind() == VALUE_OBJECT && arguments[0].pObj != nullptr) {
    target = arguments[0].pObj;
  } else {
    // self, other, an instance id, an object index ...: the first instance.
    WithObjIterator instances(QJGetInt32(arguments, 0), self, other, false);
    target = *instances;
  }
  if (target == nullptr) {
    QJError("invalid argument passed to weak_ref_create");
    return;
  }
  FREE_RValue(&result);
  RValue_SetObject(&result, WeakRef_Create(target));
}

void F_WeakRefAlive(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 1) {
    QJError("incorrect number of arguments to weak_ref_alive");
    return;
  }
  const CWeakRef* weakRef = WeakRefOf(arguments[0]);
  if (weakRef != nullptr) SetBoolResult(result, weakRef->Target() != nullptr);
}

// Undefined when an examined element is not a weak reference (or nothing
// is examined); otherwise whether any examined target is alive. A negative
// offset starts at 0 and shortens the run by its size.
void F_WeakRefAnyAlive(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count < 1 || count > 3) {
    QJError("incorrect number of arguments to weak_ref_any_alive");
    return;
  }
  if (arguments[0].Kind() != VALUE_ARRAY) {
    QJError("first argument to weak_ref_any_alive is not an array");
    return;
  }
  const RefDynamicArrayOfRValue* array = arguments[0].pRefArray;
  if (array == nullptr || array->m_Array == nullptr) {
    QJError("array passed to weak_ref_any_alive is invalid");
    return;
  }
  const int64_t length = array->m_length;
  const int64_t offset = count > 1 ? QJGetInt32(arguments, 1) : 0;
  int64_t number = count > 2 ? QJGetInt32(arguments, 2) : length;
  const int64_t start = offset > 0 ? offset : 0;
  if (start >= length) return;
  if (offset < 0) number += offset;
  if (start + number >= length) number = length - start;
  if (number <= 0) return;
  bool allWeak = true;
  bool anyAlive = false;
  for (int64_t i = start; i < start + number; ++i) {
    const CWeakRef* weakRef = WeakRefOf(array->m_Array[i]);
    if (weakRef == nullptr) {
      allWeak = false;
    } else if (weakRef->Target() != nullptr) {
      anyAlive = true;
    }
  }
  if (allWeak) SetBoolResult(result, anyAlive);
}

}  // namespace

void AddWeakRefFunctions() {
  Function_Add("weak_ref_create", F_WeakRefCreate, 1, true);
  Function_Add("weak_ref_alive", F_WeakRefAlive, 1, true);
  Function_Add("weak_ref_any_alive", F_WeakRefAnyAlive, -1, true);
}
