// Handlers conversion gives the commonest variable pushes: a whole variable
// of self, of the run's locals or an argument, named in the word itself.
// When the value is a plain copy (no accessor, array or object to hand out,
// nothing unset) they copy it straight; every other case goes to the general
// push before anything is touched, so the outcome is the general push's.
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMPlainPushes.h"

using namespace vm_plain;

namespace {

// Fused pairs, for the release loop only, like those of the arithmetic: a
// breakpoint word over the second instruction, a read the general push must
// make, or a stack the loop would grow between the two runs the push alone,
// and the loop meets the second instruction itself.

// A push of a variable, which may be another discarded read.
bool IsVariablePush(uint32_t word) { return (word & kWholePushMask) == kWholePush; }

// After a discarded read: the instruction at following starts as the loop
// would start it, without a round through the loop. The stack is where it
// was when the loop checked its room, and nothing was raised. The loop takes
// the end of the words, a breakpoint word and another discarded read itself
// (the last so that a run of them does not nest calls).
uint8_t* RunFollowing(const uint8_t* following, uint8_t* sp, VMExec* exec) {
  const int32_t offset = int32_t(following - exec->pCode);
  exec->offs = offset;
  if (offset >= exec->bufferSize) return sp;
  const uint32_t word = VM_Read<uint32_t>(following);
  if (VM_IsBreakWord(word) || IsVariablePush(word)) return sp;
  const int32_t number = exec->instructionIndex + 1;  // the discard's is instructionIndex
  exec->curOffs = offset;
  exec->offs = offset + 4 + int32_t(VM_OperandSize(word));
  exec->instructionIndex = number + 1;
  exec->raisedAt = nullptr;
  return exec->pConvertedBuffer[number](word, sp, const_cast<uint8_t*>(following) + 4, exec);
}

// A push whose value is dropped at once (a variable read as a statement):
// a value holding no reference is read and nothing else happens.
template <int Scope>
uint8_t* PushThenDiscard(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const uint8_t* next = operand + VM_OperandSize(word);
  const uint32_t discard = VM_Read<uint32_t>(next);
  RValue value;
  if (VM_IsBreakWord(discard) || !ReadPlain<Scope>(operand, exec, value))
    return PushPlain<Scope>(word, sp, operand, exec);
  if (KindIsReference(value.kind) || sp - 16 - exec->pStack < kVMStackLowWater)
    return Pushed(sp, value, exec);
  g_fInstanceNotFound = false;
  g_fIndexOutOfRange = false;
  return RunFollowing(next + 4 + VM_OperandSize(discard), sp, exec);
}

// A push returned at once from a called script (return x).
template <int Scope>
uint8_t* PushThenReturn(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  uint8_t* next = operand + VM_OperandSize(word);
  const uint32_t ret = VM_Read<uint32_t>(next);
  RValue value;
  if (VM_IsBreakWord(ret) || !ReadPlain<Scope>(operand, exec, value))
    return PushPlain<Scope>(word, sp, operand, exec);
  sp = Pushed(sp, value, exec);
  if (sp - exec->pStack < kVMStackLowWater) return sp;
  // The return starts as the loop would start it.
  exec->curOffs = int32_t(next - exec->pCode);
  exec->offs = exec->curOffs + 4 + int32_t(VM_OperandSize(ret));
  exec->instructionIndex += 1;
  exec->raisedAt = nullptr;
  return DoRetVariable(ret, sp, next + 4, exec);
}

template <int Scope>
VMHandler FusedOf(uint32_t next) {
  if (VM_IsBreakWord(next) || VM_Type1(next) != VM_TYPE_VARIABLE) return nullptr;
  if (VM_Slot(next) == VM_OP_POP_NULL) return PushThenDiscard<Scope>;
  if (VM_Slot(next) == VM_OP_RET) return PushThenReturn<Scope>;
  return nullptr;
}

}  // namespace

int vm_plain::ScopeOf(uint32_t word, const uint8_t* operand) {
  if ((word & kWholePushMask) != kWholePush) return 0;
  const uint32_t reference = VM_Read<uint32_t>(operand);
  const uint32_t form = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD | VM_REF_PREPARE_ARRAY | VM_REF_INSTANCE_ID;
  if ((reference & form) != (VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD)) return 0;
  const int scope = int16_t(word & 0xFFFFu);
  return scope == OWNER_SELF || scope == VM_SCOPE_LOCAL || scope == VM_SCOPE_ARGUMENTS ? scope : 0;
}

VMHandler VM_VariablePushHandler(uint32_t word, const uint8_t* operand) {
  switch (ScopeOf(word, operand)) {
    case OWNER_SELF:
      return PushPlain<OWNER_SELF>;
    case VM_SCOPE_LOCAL:
      return PushPlain<VM_SCOPE_LOCAL>;
    case VM_SCOPE_ARGUMENTS:
      return PushPlain<VM_SCOPE_ARGUMENTS>;
    default:
      return nullptr;
  }
}

VMHandler VM_FusedVariablePush(const uint8_t* code, int64_t at, int64_t size) {
  const uint32_t word = VM_Read<uint32_t>(code + at);
  if ((word & 0x40000000u) == 0 || at + 4 + VM_OperandSize(word) + 4 > size) return nullptr;
  const uint8_t* operand = code + at + 4;
  const uint32_t next = VM_Read<uint32_t>(operand + VM_OperandSize(word));
  switch (ScopeOf(word, operand)) {
    case OWNER_SELF:
      return FusedOf<OWNER_SELF>(next);
    case VM_SCOPE_LOCAL:
      return FusedOf<VM_SCOPE_LOCAL>(next);
    case VM_SCOPE_ARGUMENTS:
      return FusedOf<VM_SCOPE_ARGUMENTS>(next);
    default:
      return nullptr;
  }
}
