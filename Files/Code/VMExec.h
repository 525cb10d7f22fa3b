// The execution record of one interpreter run, its frame records and the
// interpreter state the instruction handlers share. The operand stack grows
// downward from the end of its storage: the top entry lies at the lowest
// address.
#pragma once

#include <cstdint>

#include "Files/Code/VMBuffer.h"

struct RValue;
class CCode;
class CInstance;
class QJObjectBase;

// Stack entry types of the instruction words (bits 16-19 and 20-23).
enum : uint32_t {
  VM_TYPE_DOUBLE = 0,
  VM_TYPE_FLOAT = 1,
  VM_TYPE_INT = 2,
  VM_TYPE_LONG = 3,
  VM_TYPE_BOOL = 4,
  VM_TYPE_VARIABLE = 5,
  VM_TYPE_STRING = 6,
  VM_TYPE_DEBUG_STRING = 7,
  VM_TYPE_IMMEDIATE = 15,
};

constexpr uint32_t kVMFrameMarker = 0xAABBCCDDu;
constexpr int32_t kVMStackStep = 16384;
// A run's stack never grows past this (64 MiB): runaway recursion ends in a
// script error instead of taking all memory. Tests lower it.
extern int32_t g_VMStackMaximum;
// The loop grows the stack when less than this lies free above the top.
constexpr int32_t kVMStackLowWater = 1024;

// The frame record of one function, directly above its arguments. Positions
// count bytes back from the end of the stack storage, so they survive the
// storage moving when the stack grows.
struct VMFrame {
  uint32_t marker;
  int32_t returnOffset;
  int32_t savedArgumentCount;
  int32_t callerFramePosition;  // -1: none
  int32_t savedLocalsFlag;
  int32_t callerArgumentsPosition;
  CInstance* savedSelf;
  CInstance* savedOther;
  CCode* savedCode;
  // The caller's words: its debug records, source and name are those of
  // savedCode.
  VMBuffer* savedBuffer;
  void* tryRecord;
  QJObjectBase* savedLocals;
  // The caller's call instruction, so that an error leaving the frame knows
  // the caller's stack below the arguments.
  int32_t callOffset;
  // Bytes between the arguments and the caller's stack (they were moved to
  // an 8-byte boundary).
  int32_t argumentsGap;
};

struct VMExec {
  VMExec* pCallee;
  VMExec* pPrev;
  uint8_t* pStack;
  int32_t localsFlag;  // 0: the run made its locals object
  QJObjectBase* pLocals;
  CInstance* pSelf;
  CInstance* pOther;
  CCode* pCCode;
  RValue* pArgs;
  int32_t argumentCount;
  uint8_t* pCode;
  uint8_t* pBP;
  VMBuffer* pBuffer;
  const char* pName;
  VMBuffer* pDebugInfo;
  const char* pScript;
  int32_t stackSize;
  int32_t offs;
  // The number of the next instruction in the handler array, as the release
  // loop has it while a handler runs (the loop itself goes by offs).
  int32_t instructionIndex;
  int32_t retCount;
  int32_t bufferSize;
  int32_t curOffs;
  VMHandler* pConvertedBuffer;
  int32_t* pJumpBuffer;
  // Set by VMError while errors are suppressed: the run ends after the
  // handler that raised it.
  bool errorEnded;
  // Set when a return or exit ended the run: the stack holds what the
  // instruction left, not what the end of the words has.
  bool returned;
  // Set when a throw caught by an outer run ended this one.
  bool unwound;
  // Set by a handler that raises after leaving the stack as it leaves it on
  // success: the stack pointer it would have returned. Null: the stack is as
  // the handler found it.
  uint8_t* raisedAt;
  // Set by a handler that runs a later instruction of its words itself, one
  // that may raise: the stack pointer that instruction started with (the
  // loop's is still the first one's). The loop clears it before each
  // instruction it starts.
  uint8_t* chainedAt;
  // How many more instructions the handlers of the release loop may start
  // themselves before going back to the loop (VMNextInstruction.h); the loop
  // sets it before each instruction it starts.
  int32_t chainBudget;
  // The stack shape an unwound run stopped at, -1 for the instruction's.
  int32_t threwAt;
};

// Stack bytes of an entry type: 8, 4, 4, 8, 4, 16, 8 for types 0 to 6, else 0.
inline int32_t ParamSizeOnStack(uint32_t type) {
  static constexpr int32_t sizes[16] = {8, 4, 4, 8, 4, 16, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return sizes[type & 15u];
}

// The run being executed, null outside one.
extern VMExec* g_pCurrentExec;
// The run copied when an unhandled exception left a run while a debugger was
// connected, so that it can still be inspected.
extern VMExec* g_pCrashExec;
// The argument array of the running function (the count is g_ArgumentCount).
extern RValue* g_pVMArguments;
// Trace and debug switches of the command line and options, and whether the
// bytecode interpreter may be used at all.
extern bool g_fVMTrace;
extern bool g_fVMDebug;
extern bool g_fVMUse;
// Whether a reference to a freed object is ignored instead of failing.
extern bool g_fJSIgnoreBadRefs;
// Runs started and script returns performed.
extern int64_t g_execCount;
extern int64_t g_retCount;
extern int64_t g_InstructionCount;

// Handlers of slots 30 and 31 hand break words (opcode byte 0xFF) here.
uint8_t* DoBreak(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec, bool fromDispatch);
// The interpreter's error: recorded, and while errors are suppressed the
// current run ends after its handler; otherwise raised as a script error.
void VM_Error(VMExec* exec, const char* format, ...) __attribute__((format(printf, 2, 3)));
