// The operation slots of the interpreter: the handler of each of the 32
// slots selected by the low five bits of the opcode byte, and the
// specialised handlers conversion picks for common words.
#pragma once

#include <cstdint>

#include "Files/Code/VMBuffer.h"

extern VMHandler g_instructions[32];

enum : uint32_t {
  VM_OP_PUSH = 0,
  VM_OP_PUSH_LOCAL = 1,
  VM_OP_PUSH_GLOBAL = 2,
  VM_OP_PUSH_BUILTIN = 3,
  VM_OP_PUSH_IMMEDIATE = 4,
  VM_OP_POP = 5,
  VM_OP_DUP = 6,
  VM_OP_CONV = 7,
  VM_OP_MUL = 8,
  VM_OP_DIV = 9,
  VM_OP_REM = 10,
  VM_OP_MOD = 11,
  VM_OP_ADD = 12,
  VM_OP_SUB = 13,
  VM_OP_AND = 14,
  VM_OP_OR = 15,
  VM_OP_XOR = 16,
  VM_OP_NEG = 17,
  VM_OP_NOT = 18,
  VM_OP_SHL = 19,
  VM_OP_SHR = 20,
  VM_OP_SET = 21,
  VM_OP_BRANCH = 22,
  VM_OP_BRANCH_TRUE = 23,
  VM_OP_BRANCH_FALSE = 24,
  VM_OP_CALL = 25,
  VM_OP_PUSH_ENV = 26,
  VM_OP_POP_ENV = 27,
  VM_OP_RET = 28,
  VM_OP_EXIT = 29,
  VM_OP_POP_NULL = 30,
  VM_OP_POP_NULL_2 = 31,
};

constexpr uint32_t VM_Slot(uint32_t word) { return (word >> 24) & 31u; }
constexpr uint32_t VM_Type1(uint32_t word) { return (word >> 16) & 15u; }
constexpr uint32_t VM_Type2(uint32_t word) { return (word >> 20) & 15u; }
constexpr bool VM_IsBreakWord(uint32_t word) { return word >= 0xFF000000u; }
constexpr int32_t VM_BreakKind(uint32_t word) { return int16_t(word & 0xFFFFu); }
// Branch target: the word's own offset plus 4 times the signed 23-bit value.
constexpr int64_t VM_BranchTarget(uint32_t word, int64_t offset) {
  return offset + 4 * int64_t(int32_t(word << 9) >> 9);
}

enum : int32_t {
  VM_BREAK_POINT = 0,
  VM_BREAK_CHECK_INDEX = -1,
  VM_BREAK_PUSH_ELEMENT = -2,
  VM_BREAK_POP_ELEMENT = -3,
  VM_BREAK_PREPARE_CONTAINER = -4,
  VM_BREAK_SET_OWNER = -5,
  VM_BREAK_IS_STATIC_OK = -6,
  VM_BREAK_SET_STATIC_OK = -7,
  VM_BREAK_SAVE_CONTAINER = -8,
  VM_BREAK_RESTORE_CONTAINER = -9,
  VM_BREAK_IS_NULLISH = -10,
  VM_BREAK_PUSH_REFERENCE = -11,
};

constexpr int32_t kVMMaxArrayIndex = 32000;

// The element sub-operations of the break instruction (push element, pop
// element, prepare container).
uint8_t* VM_PushArrayElement(uint8_t* sp, VMExec* exec);
uint8_t* VM_PopArrayElement(uint8_t* sp, VMExec* exec);
uint8_t* VM_PrepareArrayContainer(uint8_t* sp, VMExec* exec);

// A variable push (slot 0, type variable).
uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
uint8_t* DoPopLocalVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
uint8_t* DoConvIntToVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
uint8_t* DoCallLibrary(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
uint8_t* DoCallKZL(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
// The return of a variable, for the release loop only (it reads the run's
// instruction number).
uint8_t* DoRetVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);
uint8_t* DoCall(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec);

// A handler for the commonest typed words (two doubles, two ints), null for
// others.
VMHandler VM_FastHandler(uint32_t word);
// A handler for a push of a whole variable of self, the locals or an
// argument named in the word; null for other words.
VMHandler VM_VariablePushHandler(uint32_t word, const uint8_t* operand);
// A handler that runs the instruction at byte offset at together with the
// ones after it, for a few common sequences of typed words; null for others.
VMHandler VM_FusedHandler(const uint8_t* code, int64_t at, int64_t size);
// The handler of a whole-variable push of self, the locals or an argument
// together with a pop that drops it or a return of it; null for other words.
VMHandler VM_FusedVariablePush(const uint8_t* code, int64_t at, int64_t size);
// The handler conversion gives the instruction word (with its operand).
VMHandler VM_HandlerFor(uint32_t word, const uint8_t* operand);
