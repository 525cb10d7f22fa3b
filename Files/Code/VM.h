// The bytecode interpreter: running a code unit's bytecode, the dispatch
// loops and the breakpoints the debugger link writes into the words. In this
// program game code is compiled; the interpreter runs what the debugger
// sends (watch expressions, break conditions) and any unit that has bytecode.
#pragma once

#include <cstdint>

#include "Files/Code/VMExec.h"

struct RValue;
class CCode;
class CInstance;
class CScript;
class QJObjectBase;

// One breakpoint: the word it replaced, where, and its condition bytecode.
struct VMBreakpoint {
  uint32_t savedWord;
  uint32_t* address;  // (uint32_t*)-1 when free
  uint32_t conditionLength;
  uint8_t* condition;
};

constexpr int kVMBreakpointCount = 256;
// Lookups and insertions use one entry fewer than the table holds.
constexpr int kVMBreakpointsUsable = 255;
// The word a breakpoint writes: opcode 0xFF, type 15, sub-operation 0.
constexpr uint32_t kVMBreakpointWord = 0xFFFF0000u;

namespace VM {

// Runs a unit: result receives the value left on top of the stack (left
// alone when the stack is empty or result is null); locals, when given, is
// used and not released; the first argc values are copied back into args.
void Exec(CCode* code, CInstance* self, CInstance* other, RValue* result, QJObjectBase* locals, int argc,
          RValue* args, int = 0, QJObjectBase* = nullptr);
void ExecRelease(VMExec& exec, RValue* result);
void ExecDebug(VMExec& exec, RValue* result, bool releaseLocals);

void Init();
void Quit();

// address must be an instruction start in a converted buffer; anything else
// is ignored.
void SetBreakpoint(uint32_t* address, uint32_t conditionLength, uint8_t* condition);
void ClearBreakpoint(uint32_t* address);
VMBreakpoint* GetBreakpoint(uint32_t* address);
void ResetBreakpoints();
void WriteBreakpointsToMemory();
void ClearBreakpointsFromMemory();

extern VMBreakpoint m_breakpoints[kVMBreakpointCount];

}  // namespace VM

// Single-stepping state the debugger link sets: step type (-1 none, 0 into,
// 1 over, 2 out), the place stepping started and a pending single step.
extern int g_DebugStepType;
extern const char* g_SingleStepCurrentScript;
extern int g_SingleStepCurrentLine;
extern CInstance* g_SingleStepSelf;
extern int g_SingleStepRetCount;
extern bool g_DoSingleStep;
extern bool g_DebuggerRestartingGame;

// Code flag bits of interpreted code.
constexpr unsigned CODE_FLAG_USES_ARGUMENTS = 1;
constexpr unsigned CODE_FLAG_KEEPS_LOCALS = 2;

// The number of member slots every locals object of a method gets.
extern int g_nLocalVariables;

// The saved array container of the break instruction's save and restore.
extern QJObjectBase* g_pSavedArraySetContainer;

// The bytecode unit of a script, null when the script is compiled code.
CCode* VM_ScriptBytecode(CScript* script);
// The code unit of the interpreter run that is going on, null outside one.
CCode* VM_CurrentCode();

// The breakpoint sub-operation of the break instruction.
uint8_t* VM_BreakpointHit(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec, bool fromDispatch);
// Raises the reference error of interpreted code.
void VM_ReferenceError(const char* message);
