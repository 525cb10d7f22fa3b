// A release-loop handler that has finished its instruction may start the
// next one itself instead of going back to the loop: for a short instruction
// the loop's round trip costs more than the instruction, and a jump from
// each handler of its own predicts better than the loop's one. The next
// instruction starts exactly as the loop would start it. The loop keeps what
// it must see itself: the end of the words, a breakpoint word, a stack short
// of room and a throw being unwound. It also gives every instruction it
// starts a budget of kVMChainLength instructions run this way, so that
// handlers calling one another use bounded native stack whether or not the
// compiler turns those calls into jumps.
#pragma once

#include <cstdint>

#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMExec.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"

constexpr int32_t kVMChainLength = 16;

// Runs the instruction at exec->offs when nothing above stands in the way,
// with sp the stack it starts with (kept in chainedAt for an error it
// raises). Call it last in a handler, with at least the low-water room above
// sp: the stack shrank since the handler started (the room was there then)
// or a call made sure of it. What it answers is the handler's stack pointer.
inline uint8_t* VM_StartNext(uint8_t* sp, VMExec* exec) {
  const int32_t offset = exec->offs;
  if (exec->chainBudget <= 0 || offset >= exec->bufferSize || g_fDoExceptionUnwind) return sp;
  uint8_t* at = exec->pCode + offset;
  const uint32_t word = VM_Read<uint32_t>(at);
  if (VM_IsBreakWord(word)) return sp;
  const int32_t number = exec->pJumpBuffer[uint32_t(offset) / 4];
  --exec->chainBudget;
  exec->curOffs = offset;
  exec->offs = offset + 4 + int32_t(VM_OperandSize(word));
  exec->instructionIndex = number + 1;
  exec->raisedAt = nullptr;
  exec->chainedAt = sp;
  return exec->pConvertedBuffer[number](word, sp, at + 4, exec);
}
