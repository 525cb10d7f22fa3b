#include "Files/Code/ArrayAccess.h"

#include <cstdint>
#include <cstring>
#include <exception>

#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/ValueSizeLimits.h"
#include "Files/Variable/VariableAccess.h"

bool g_fIndexOutOfRange = false;
int g_nIndexOutOfRange1 = 0;
int g_nIndexOutOfRange2 = 0;
int g_nMaxIndexRange1 = 0;
int g_nMaxIndexRange2 = 0;
QJObjectBase* g_pGetRValueContainer = nullptr;
QJObjectBase* g_pArraySetContainer = nullptr;

namespace {

void FillOutOfRange(int index, int length) {
  g_fIndexOutOfRange = true;
  g_nIndexOutOfRange1 = index;
  g_nIndexOutOfRange2 = 0;
  g_nMaxIndexRange1 = length;
  g_nMaxIndexRange2 = -1;
}

// The holder a new or copied array is reported under. Null stands for the
// global object, which the collector treats as a root.
QJObjectBase* BarrierParent(QJObjectBase* preferred) { return preferred; }

void GiveToken(RefDynamicArrayOfRValue* array) {
  if (array->m_Owner == 0) array->m_Owner = g_CurrentArrayOwner;
}

// value becomes an array value (kind 2, flags 0) holding a new empty array
// under the current token; its old contents are released.
void MakeNewArray(RValue* value, QJObjectBase* parent) {
  FREE_RValue(value);
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  array->m_Owner = g_CurrentArrayOwner;
  RValue_SetArray(value, array);
  DeterminePotentialRoot(BarrierParent(parent), array->m_pOwner);
}

void CopyForWrite(RValue* value, QJObjectBase* parent) {
  RefDynamicArrayOfRValue* copy = CopyRefArrayAndUnref(value->pRefArray, g_CurrentArrayOwner, 0, 0x7FFFFFFF);
  value->pRefArray = copy;
  DeterminePotentialRoot(BarrierParent(parent), copy->m_pOwner);
}

// A write by a holder that may share the array with holders of another token.
void MakePrivateForWrite(RValue* value, QJObjectBase* parent) {
  if (!g_fCopyOnWriteEnabled) return;
  RefDynamicArrayOfRValue* array = value->pRefArray;
  if (array->m_Owner != g_CurrentArrayOwner && array->m_refCount != 1) CopyForWrite(value, parent);
}

// Makes room up to index. On a refused index or a failed reallocation the
// array keeps its old storage and length, a script error is raised and the
// answer (when errors are suppressed) is false.
bool Grow(RefDynamicArrayOfRValue* array, int index) {
  const int64_t length = static_cast<int64_t>(index) + 1;
  if (length > ARRAY_LengthLimit()) {
    QJError("array index %d is too large (an array holds at most %lld elements)", index,
            static_cast<long long>(ARRAY_LengthLimit()));
    return false;
  }
  if (!ARRAY_Reserve(array, length)) {
    QJError("out of memory growing an array to %lld elements", static_cast<long long>(length));
    return false;
  }
  std::memset(&array->m_Array[array->m_length], 0,
              sizeof(RValue) * static_cast<size_t>(length - array->m_length));
  array->m_length = static_cast<int32_t>(length);
  return true;
}

bool IsProperty(const RValue* value) {
  return value->kind == VALUE_OBJECT && value->pObj != nullptr && value->pObj->m_kind == OBJECT_KIND_PROPERTY;
}

QJObjectBase* PropertySlotObject(QJObjectBase* property, int slot) {
  RValue* cell = property->InternalReadQJVar(slot);
  return cell != nullptr ? static_cast<QJObjectBase*>(cell->ptr) : nullptr;
}

TRoutine PropertySlotRoutine(QJObjectBase* property, int slot) {
  RValue* cell = property->InternalReadQJVar(slot);
  return cell != nullptr ? reinterpret_cast<TRoutine>(cell->ptr) : nullptr;
}

constexpr int kPropertyGetter = 1;
constexpr int kPropertySetter = 2;

// The getter or setter of a property and, in self, the object it runs on
// (the bound one, else the caller's). Null when it cannot run: the script
// error is raised (or, suppressed, only recorded).
TRoutine PropertyRoutine(QJObjectBase* property, int slot, const char* missing, QJObjectBase*& self) {
  TRoutine routine = PropertySlotRoutine(property, slot);
  if (routine == nullptr) {
    QJError("%s", missing);
    return nullptr;
  }
  QJObjectBase* bound = PropertySlotObject(property, 0);
  if (bound != nullptr) self = bound;
  if (self == nullptr) {
    QJError("Dynamically bound property called with NULL self");
    return nullptr;
  }
  return routine;
}

RValue IndexArgument(int index) {
  RValue argument;
  RValue_SetInt64(&argument, index);  // no index reads as -2147483648
  return argument;
}

bool HoldsCollected(const RValue* value) {
  const uint32_t k = value->Kind();
  return k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR;
}

}  // namespace

bool IsPropertyValue(const RValue* value) { return IsProperty(value); }

bool ARRAY_GrowToIndex(RefDynamicArrayOfRValue* array, int index) {
  return index < array->m_length || Grow(array, index);
}

void ARRAY_MakeNewArray(RValue* value, QJObjectBase* parent) { MakeNewArray(value, parent); }

RValue* ARRAY_RVAL_RValue(RValue* value, int index) {
  if (value->Kind() == VALUE_UNSET) {
    QJError("ARRAY argument is unset");
    return nullptr;
  }
  if (value->Kind() != VALUE_ARRAY || value->pRefArray == nullptr) return nullptr;
  RefDynamicArrayOfRValue* array = value->pRefArray;
  if (index < 0 || index >= array->m_length) return nullptr;
  return &array->m_Array[index];
}

RValue* ARRAY_LVAL_RValue(RValue* value, int index) {
  if (value->Kind() != VALUE_ARRAY || value->pRefArray == nullptr) {
    MakeNewArray(value, GetContextStackTop());
  } else {
    MakePrivateForWrite(value, GetContextStackTop());
  }
  RefDynamicArrayOfRValue* array = value->pRefArray;
  GiveToken(array);
  if (array->m_flags & ARRAY_FLAG_IMMUTABLE) {
    QJError("Unable to write to immutable array");
    return nullptr;
  }
  if (index < 0) {
    // A store through the answer must not happen: report the miss instead.
    FillOutOfRange(index, array->m_length);
    return nullptr;
  }
  if (index >= array->m_length && !Grow(array, index)) return nullptr;
  return &array->m_Array[index];
}

void GET_RValue_Property(RValue* result, RValue* value, QJObjectBase* self, int index) {
  if (!IsProperty(value)) {
    RValue_Assign(result, value);
    return;
  }
  TRoutine getter = PropertyRoutine(value->pObj, kPropertyGetter, "Unable to get property", self);
  if (getter == nullptr) return;
  if (self->m_kind == OBJECT_KIND_BUILTIN_PROTOTYPE) return;
  RValue argument = IndexArgument(index);
  CInstance* selfInstance = reinterpret_cast<CInstance*>(self);
  getter(*result, selfInstance, selfInstance, 1, &argument);
  if (HoldsCollected(result)) {
    QJObjectBase* target = result->Kind() == VALUE_ARRAY
                               ? (result->pRefArray ? result->pRefArray->m_pOwner : nullptr)
                               : result->pObj;
    if (target != nullptr) DeterminePotentialRoot(GetContextStackTop(), target);
  }
}

void SET_RValue_Property(RValue* target, RValue* value, QJObjectBase* self, int index) {
  if (!IsProperty(target)) {
    if (target == value) return;
    RValue_Assign(target, value);
    return;
  }
  TRoutine setter = PropertyRoutine(target->pObj, kPropertySetter, "Unable to set property", self);
  if (setter == nullptr) return;
  RValue arguments[2];
  arguments[0] = *value;
  arguments[1] = IndexArgument(index);
  QJRValue scratch;
  CInstance* selfInstance = reinterpret_cast<CInstance*>(self);
  setter(scratch, selfInstance, selfInstance, 1, arguments);
}

bool GET_RValue(RValue* result, RValue* container, QJObjectBase* self, int index, bool prepare,
                bool partOfWrite) {
  if (index == ARRAY_INDEX_NO_INDEX) {
    if (IsProperty(container)) {
      GET_RValue_Property(result, container, self, ARRAY_INDEX_NO_INDEX);
      return true;
    }
    if (container->Kind() == VALUE_ARRAY && container->pRefArray != nullptr && g_fCopyOnWriteEnabled) {
      GiveToken(container->pRefArray);
    }
    RValue_Assign(result, container);
    return true;
  }
  if (container->Kind() != VALUE_ARRAY) {
    if (!prepare) {
      if (IsProperty(container)) {
        GET_RValue_Property(result, container, self, index);
        return true;
      }
      QJError("trying to index a variable which is not an array");
      return false;
    }
    // The old contents are released here, which the plain replacement lacked.
    MakeNewArray(container, g_pGetRValueContainer);
  }
  RefDynamicArrayOfRValue* array = container->pRefArray;
  if (array != nullptr) {
    GiveToken(array);
    if (index >= 0 && prepare && partOfWrite) {
      // The private copy comes first: growing the shared record would change
      // the length every other holder sees.
      if (g_fCopyOnWriteEnabled && array->m_Owner != g_CurrentArrayOwner) {
        CopyForWrite(container, g_pGetRValueContainer);
        array = container->pRefArray;
      }
      if (index >= array->m_length) Grow(array, index);
    }
    if (index >= 0 && index < array->m_length && array->m_Array != nullptr) {
      RValue* element = &array->m_Array[index];
      if (!prepare) {
        GET_RValue_Property(result, element, self, ARRAY_INDEX_NO_INDEX);
        g_pArraySetContainer = nullptr;
        return true;
      }
      if (element->Kind() != VALUE_ARRAY) MakeNewArray(element, array->m_pOwner);
      FREE_RValue(result);
      RValue_SetPtr(result, element);
      g_pArraySetContainer = array->m_pOwner;
      return true;
    }
  }
  FillOutOfRange(index, array != nullptr ? array->m_length : 0);
  // The result's old contents are released before it becomes 0.
  FREE_RValue(result);
  RValue_SetReal(result, 0);
  return false;
}

void SET_RValue_Array(RValue* target, RValue* value, QJObjectBase* self, int index) {
  RefDynamicArrayOfRValue* array = target->pRefArray;
  if (array->m_flags & ARRAY_FLAG_IMMUTABLE) {
    QJError("Unable to write to immutable array");
    return;
  }
  if (index >= array->m_length) {
    RValue* oldStorage = array->m_Array;
    const bool inside = oldStorage != nullptr && value >= oldStorage && value < oldStorage + array->m_length;
    const ptrdiff_t position = inside ? value - oldStorage : 0;
    if (!Grow(array, index)) return;
    if (inside) value = array->m_Array + position;
  }
  if (index < 0) {
    FillOutOfRange(index, array->m_length);
    return;
  }
  ContextStackScope scope(array->m_pOwner);
  SET_RValue_Property(&array->m_Array[index], value, self, ARRAY_INDEX_NO_INDEX);
}

void SET_RValue(RValue* target, RValue* value, QJObjectBase* self, int index) {
  if (index == ARRAY_INDEX_NO_INDEX && target->Kind() != VALUE_ARRAY) {
    SET_RValue_Property(target, value, self, index);
    return;
  }
  if (target->Kind() == VALUE_OBJECT) {
    if (IsProperty(target)) {
      SET_RValue_Property(target, value, self, index);
      return;
    }
    // Any other struct or method gives way to a new array (step below).
  }
  if (target->Kind() == VALUE_ARRAY && index == ARRAY_INDEX_NO_INDEX) {
    RValue_Assign(target, value);
    return;
  }
  if (target->Kind() == VALUE_ARRAY && target->pRefArray != nullptr) {
    MakePrivateForWrite(target, GetContextStackTop());
    GiveToken(target->pRefArray);
    SET_RValue_Array(target, value, self, index);
    return;
  }
  // The value may live in what the release frees (never for a fresh array,
  // but a struct's member could be stored into the struct's own slot).
  const QJRValue kept(*value);  // released also when the store raises
  MakeNewArray(target, GetContextStackTop());
  GiveToken(target->pRefArray);
  SET_RValue_Array(target, const_cast<QJRValue*>(&kept), self, index);
}

QJObjectBase* CreateProperty(QJObjectBase* self, TRoutine getter, TRoutine setter) {
  QJObjectBase* property = QJObjectBase::Alloc(3, VALUE_UNSET, OBJECT_KIND_PROPERTY, false);
  property->m_class = "Property";
  property->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(property);
  void* slots[3] = {self, reinterpret_cast<void*>(getter), reinterpret_cast<void*>(setter)};
  for (int i = 0; i < 3; ++i) {
    RValue* cell = property->InternalGetQJVar(i);
    RValue_SetPtr(cell, slots[i]);
  }
  return property;
}

void RValue_AssignProperty(RValue* value, QJObjectBase* self, TRoutine getter, TRoutine setter) {
  QJObjectBase* property = CreateProperty(self, getter, setter);
  FREE_RValue(value);
  RValue_SetObject(value, property);
}

namespace {
// Takes the store aimed at a negative index; released on the next such use.
RValue g_discardedStore = {{0}, 0, VALUE_UNDEFINED};
// Answered by operator[] when errors are suppressed.
const RValue g_undefinedElement = {{0}, 0, VALUE_UNDEFINED};
}  // namespace

RValue& QJRValue::operator()(int index) {
  RValue* element = ARRAY_LVAL_RValue(this, index);
  QJObjectBase* owner = Kind() == VALUE_ARRAY && pRefArray != nullptr ? pRefArray->m_pOwner : nullptr;
  PushContextStack(owner);
  if (element != nullptr) return *element;
  FREE_RValue(&g_discardedStore);
  RValue_SetUndefined(&g_discardedStore);
  return g_discardedStore;
}

void QJRValue::RaiseElementOutside(int index) const {
  if (Kind() == VALUE_ARRAY && pRefArray != nullptr) {
    QJError("index out of bounds request %d maximum size is %d", index, pRefArray->m_length);
  } else {
    QJError("trying to index variable that is not an array");
  }
  // QJError returns only while errors are suppressed, and operator[] takes
  // ElementOutsideSuppressed then.
  std::terminate();
}

const RValue& QJRValue::ElementOutsideSuppressed() noexcept {
  Code_Error_Occured = true;
  return g_undefinedElement;
}
