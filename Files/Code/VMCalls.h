// Script calls inside one run: the frame push and pop shared by the call,
// return and exit instructions, the loop and the exception search. Internal
// to the interpreter.
#pragma once

#include <cstdint>

#include "Files/Code/VMExec.h"

class CCode;
class CScript;
class QJObjectBase;

// Enters a bytecode script whose argc arguments lie at sp (argument 0
// topmost); returns the new stack pointer (the callee's frame record), or
// sp after ending the run with an error.
uint8_t* DoCallScript(CScript* script, int argc, uint8_t* sp, VMExec* exec, QJObjectBase* locals);
// The same with the script's bytecode unit already looked up (VM_ScriptBytecode).
uint8_t* EnterScript(CScript* script, CCode* code, int argc, uint8_t* sp, VMExec* exec, QJObjectBase* locals);
// Pops the current frame: the run goes back to the caller and the callee's
// arguments are released. Returns the address just past the callee's
// deepest argument; for the base frame, where its arguments begin.
uint8_t* PerformReturn(uint8_t* sp, VMExec* exec);
// Moves the stack into storage steps times 16 KiB larger; everything keeps
// its distance from the end, so frame positions stay valid. Returns the
// moved sp.
uint8_t* VM_GrowStack(VMExec& exec, uint8_t* sp, int32_t steps = 1);
// Grows the stack so that at least need bytes and the low-water margin lie
// free above sp; returns the moved sp.
uint8_t* CheckForStackResize(uint8_t* sp, VMExec* exec, int64_t need = 0);
// The instruction number of the word at a byte offset of the run's words.
inline int32_t VM_InstructionAt(const VMExec& exec, int32_t offset) {
  return offset < exec.bufferSize ? exec.pJumpBuffer[offset / 4] : 0;
}
// Releases the callee's operand stack (shape node of its words) and pops
// its frame; returns the caller's stack pointer with the callee's result
// slot (16 bytes, undefined) on top.
uint8_t* VM_LeaveFrame(uint8_t* sp, VMExec* exec, int32_t node);
// Pops the frame of a script that ran off the end of its words; it returns 0.
uint8_t* VM_FallOffEnd(uint8_t* sp, VMExec* exec);
// Pops every script frame of the run after an error or a throw stopped it
// at node of the current words; node becomes the caller's shape.
uint8_t* VM_UnwindFrames(uint8_t* sp, VMExec* exec, int32_t& node, int32_t depth = 0);
// Unwinds to the handler the exception search chose in this run (sp at
// shape node of the current words), puts the thrown value on top and
// continues there.
uint8_t* VM_ResumeAtHandler(uint8_t* sp, VMExec* exec, int32_t node);
