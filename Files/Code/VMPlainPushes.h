// The whole-variable pushes of self, the run's locals or an argument that
// the push handlers and the fused handlers starting with such a push share:
// when the value is a plain copy (no accessor, array or object to hand out,
// nothing unset) it is copied straight; every other case goes to the general
// push before anything is touched, so the outcome is the general push's.
#pragma once

#include <cstdint>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VMExec.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMVariables.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"

namespace vm_plain {

// The bits of a push of a variable named in its operand (slot 0, type
// variable, operand present).
constexpr uint32_t kWholePushMask = 0x5F0F0000u;
constexpr uint32_t kWholePush = 0x40000000u | VM_TYPE_VARIABLE << 16;

// The scope of a push of a whole variable of self (OWNER_SELF), the locals
// (VM_SCOPE_LOCAL) or an argument (VM_SCOPE_ARGUMENTS) named in the word,
// 0 for any other word.
int ScopeOf(uint32_t word, const uint8_t* operand);

// A value the general push would copy with a plain assignment.
inline bool IsPlainValue(const RValue* value) {
  return value->kind != VALUE_UNSET && value->Kind() != VALUE_OBJECT && value->Kind() != VALUE_ARRAY;
}

inline int32_t IdOf(const uint8_t* operand) { return int32_t(VM_Read<uint32_t>(operand) & VM_REF_ID_MASK); }

inline uint8_t* Pushed(uint8_t* sp, const RValue& value, VMExec* exec) {
  g_fInstanceNotFound = false;
  g_fIndexOutOfRange = false;
  sp -= 16;
  VM_WriteValue(sp, value);
  exec->raisedAt = sp;
  return sp;
}

// The cell of a local or argument push, null when there is none.
template <int Scope>
const RValue* SourceOf(uint8_t* operand, VMExec* exec) {
  if constexpr (Scope == VM_SCOPE_LOCAL) {
    return VM_ObjectSlot(exec->pLocals, IdOf(operand));
  } else {
    // Argument ids start two past the first global; the one just past it
    // is the argument array, which a whole read never names.
    const int32_t number = IdOf(operand) - g_nStartGlobalVariables - 2;
    return number >= 0 && number < exec->argumentCount ? &exec->pArgs[number] : nullptr;
  }
}

// The value a push of a whole variable of Scope copies without the general
// push: false when the general push must run (nothing has been touched).
template <int Scope>
bool ReadPlain(uint8_t* operand, VMExec* exec, RValue& value) {
  if (g_fVMDebug) return false;
  if constexpr (Scope == OWNER_SELF) {
    return Variable_ReadPlainMember(AsObject(exec->pSelf), IdOf(operand), &value);
  } else {
    const RValue* source = SourceOf<Scope>(operand, exec);
    if (source != nullptr && source->kind == VALUE_REAL) {  // the assignment below, for a real
      RValue_CopyFields(&value, source);
      return true;
    }
    if (source == nullptr || !IsPlainValue(source)) return false;
    RValue_SetUnset(&value);
    RValue_Assign(&value, source);
    return true;
  }
}

// The real such a push would copy, read without copying anything: false
// when the variable holds no real or the general push must run.
template <int Scope>
bool ReadPlainReal(uint8_t* operand, VMExec* exec, double& real) {
  if constexpr (Scope == OWNER_SELF) {
    RValue value;
    if (!ReadPlain<Scope>(operand, exec, value)) return false;
    const bool isReal = value.kind == VALUE_REAL;
    real = value.val;
    if (!isReal) FREE_RValue(&value);
    return isReal;
  } else {
    if (g_fVMDebug) return false;
    const RValue* source = SourceOf<Scope>(operand, exec);
    if (source == nullptr || source->kind != VALUE_REAL) return false;
    real = source->val;
    return true;
  }
}

template <int Scope>
uint8_t* PushPlain(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  RValue value;
  if (!ReadPlain<Scope>(operand, exec, value)) return VM_PushVariable(word, sp, operand, exec);
  return Pushed(sp, value, exec);
}

}  // namespace vm_plain
