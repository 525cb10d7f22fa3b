// Handlers conversion gives the commonest variable pushes: a whole variable
// of self, of the run's locals or an argument, named in the word itself.
// When the value is a plain copy (no accessor, array or object to hand out,
// nothing unset) they copy it straight; every other case goes to the general
// push before anything is touched, so the outcome is the general push's.
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMVariables.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// A value the general push would copy with a plain assignment.
bool IsPlainValue(const RValue* value) {
  return value->kind != VALUE_UNSET && value->Kind() != VALUE_OBJECT && value->Kind() != VALUE_ARRAY;
}

int32_t IdOf(const uint8_t* operand) { return int32_t(VM_Read<uint32_t>(operand) & VM_REF_ID_MASK); }

uint8_t* Pushed(uint8_t* sp, const RValue& value, VMExec* exec) {
  g_fInstanceNotFound = false;
  g_fIndexOutOfRange = false;
  sp -= 16;
  VM_WriteValue(sp, value);
  exec->raisedAt = sp;
  return sp;
}

uint8_t* PushSelfMember(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  RValue value;
  if (g_fVMDebug || !Variable_ReadPlainMember(AsObject(exec->pSelf), IdOf(operand), &value))
    return VM_PushVariable(word, sp, operand, exec);
  return Pushed(sp, value, exec);
}

uint8_t* PushPlainCopy(const RValue* source, uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  if (g_fVMDebug || source == nullptr || !IsPlainValue(source))
    return VM_PushVariable(word, sp, operand, exec);
  RValue value;
  RValue_SetUnset(&value);
  RValue_Assign(&value, source);
  return Pushed(sp, value, exec);
}

uint8_t* PushLocal(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  return PushPlainCopy(VM_ObjectSlot(exec->pLocals, IdOf(operand)), word, sp, operand, exec);
}

// Argument ids start two past the first global; the one just past it is the
// argument array, which a whole read never names.
uint8_t* PushArgument(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const int32_t number = IdOf(operand) - g_nStartGlobalVariables - 2;
  const RValue* argument = number >= 0 && number < exec->argumentCount ? &exec->pArgs[number] : nullptr;
  return PushPlainCopy(argument, word, sp, operand, exec);
}

}  // namespace

VMHandler VM_VariablePushHandler(uint32_t word, const uint8_t* operand) {
  if ((word & 0x5F0F0000u) != (0x40000000u | VM_TYPE_VARIABLE << 16)) return nullptr;
  const uint32_t reference = VM_Read<uint32_t>(operand);
  const uint32_t form = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD | VM_REF_PREPARE_ARRAY | VM_REF_INSTANCE_ID;
  if ((reference & form) != (VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD)) return nullptr;
  switch (int16_t(word & 0xFFFFu)) {
    case OWNER_SELF:
      return PushSelfMember;
    case VM_SCOPE_LOCAL:
      return PushLocal;
    case VM_SCOPE_ARGUMENTS:
      return PushArgument;
    default:
      return nullptr;
  }
}
