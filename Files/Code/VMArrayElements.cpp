// The break instruction's element operations for nested array indexing: read
// an element, store into one, and turn an entry into a reference to an
// element that is (made) an array, so that the next level can index it.
// Every handler leaves the stack in its finished shape before it raises, so
// a run ended by the error releases exactly what is left.
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"

namespace {

// The value an entry designates: the element a reference (kind 3) points at,
// otherwise the entry's own copy.
RValue* Designated(RValue& entry) {
  return entry.Kind() == VALUE_PTR && entry.ptr != nullptr ? static_cast<RValue*>(entry.ptr) : &entry;
}

// Replaces the variable entry at at by value, releasing what it held.
void ReplaceEntry(uint8_t* at, const RValue& value) {
  VM_ReleaseEntry(at, VM_TYPE_VARIABLE);
  VM_Write(at, value);
}

uint8_t* RaiseOutOfRange(uint8_t* sp, VMExec* exec, int index, int length) {
  exec->raisedAt = sp;
  VM_Error(exec, "Variable Index [%d] out of range [%d]", index, length);
  return sp;
}

}  // namespace

// Top: the index; below it the variable (or reference) that holds the array.
// The element read takes the variable's place.
uint8_t* VM_PushArrayElement(uint8_t* sp, VMExec* exec) {
  const int32_t index = VM_Read<int32_t>(sp);
  uint8_t* const entryAt = sp + 4;
  auto entry = VM_Read<RValue>(entryAt);
  RValue element;
  RValue_SetUndefined(&element);
  g_fIndexOutOfRange = false;
  // A raise inside the read leaves the stack as it was found.
  const bool read = GET_RValue(&element, Designated(entry), AsObject(exec->pSelf), index, false, false);
  ReplaceEntry(entryAt, element);
  if (!read && g_fIndexOutOfRange)
    return RaiseOutOfRange(entryAt, exec, g_nIndexOutOfRange1, g_nMaxIndexRange1);
  return entryAt;
}

// Top: the index, then a reference to the array's slot, then the value.
// All three leave the stack.
uint8_t* VM_PopArrayElement(uint8_t* sp, VMExec* exec) {
  const int32_t index = VM_Read<int32_t>(sp);
  auto target = VM_Read<RValue>(sp + 4);
  auto value = VM_Read<RValue>(sp + 20);
  uint8_t* const end = sp + 36;
  if (target.Kind() != VALUE_PTR || target.ptr == nullptr) {
    VM_ReleaseEntry(sp + 4, VM_TYPE_VARIABLE);
    VM_ReleaseEntry(sp + 20, VM_TYPE_VARIABLE);
    exec->raisedAt = end;
    VM_Error(exec, "Array setup incorrect");
    return end;
  }
  g_fIndexOutOfRange = false;
  {
    // The store reports the new element under the container the last
    // prepare named; a raise inside it leaves the stack as it was found.
    ContextStackScope scope(g_pArraySetContainer);
    SET_RValue(static_cast<RValue*>(target.ptr), &value, AsObject(exec->pSelf), index);
  }
  g_pArraySetContainer = nullptr;
  VM_ReleaseEntry(sp + 20, VM_TYPE_VARIABLE);
  if (g_fIndexOutOfRange) return RaiseOutOfRange(end, exec, g_nIndexOutOfRange1, g_nMaxIndexRange1);
  return end;
}

// Top: the index; below it the variable (or reference) holding an array.
// The element becomes an array when it is none, and the entry a reference
// to it.
uint8_t* VM_PrepareArrayContainer(uint8_t* sp, VMExec* exec) {
  const int32_t index = VM_Read<int32_t>(sp);
  uint8_t* const entryAt = sp + 4;
  auto entry = VM_Read<RValue>(entryAt);
  RValue* holder = Designated(entry);
  RValue undefined;
  RValue_SetUndefined(&undefined);
  if (holder->Kind() != VALUE_ARRAY || holder->pRefArray == nullptr) {
    ReplaceEntry(entryAt, undefined);
    exec->raisedAt = entryAt;
    VM_Error(exec, "variable is not an array");
    return entryAt;
  }
  RefDynamicArrayOfRValue* array = holder->pRefArray;
  if (array->m_Owner == 0) array->m_Owner = g_CurrentArrayOwner;
  if (index < 0) {
    const int32_t length = array->m_length;
    ReplaceEntry(entryAt, undefined);
    return RaiseOutOfRange(entryAt, exec, index, length);
  }
  // A refused length raises with the stack as it was found.
  if (!ARRAY_GrowToIndex(array, index)) {
    ReplaceEntry(entryAt, undefined);
    return entryAt;
  }
  RValue* element = &array->m_Array[index];
  if (element->Kind() != VALUE_ARRAY) ARRAY_MakeNewArray(element, array->m_pOwner);
  g_pArraySetContainer = array->m_pOwner;
  RValue reference;
  RValue_SetPtr(&reference, element);
  // The entry's own count on the outer array goes; the element stays
  // reachable through whoever else holds that array.
  ReplaceEntry(entryAt, reference);
  return entryAt;
}
