// Breakpoints: the debugger link names instruction words; their words are
// swapped for the break word while the debugger wants them active, and a
// hit evaluates the condition, lets the debugger stop, then runs the
// instruction the break word stood for.
#include <cstring>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Code/VMInstructions.h"

VMBreakpoint VM::m_breakpoints[kVMBreakpointCount];
int g_DebugStepType = -1;
const char* g_SingleStepCurrentScript = nullptr;
int g_SingleStepCurrentLine = -1;
CInstance* g_SingleStepSelf = nullptr;
int g_SingleStepRetCount = 0;
bool g_DoSingleStep = false;
bool g_DebuggerRestartingGame = false;

namespace {

uint32_t* const kFree = reinterpret_cast<uint32_t*>(~uintptr_t(0));

VMDebuggerLink g_link;

// A breakpoint's address is written only while it is still an instruction
// start of a converted buffer: the words it was set in may have been freed.
bool StillThere(const VMBreakpoint& entry) {
  return entry.address != kFree && VM_BufferAtInstruction(entry.address) != nullptr;
}

void Store(uint32_t* address, uint32_t word) { std::memcpy(address, &word, 4); }

}  // namespace

void VM_SetDebuggerLink(const VMDebuggerLink* link) { g_link = link != nullptr ? *link : VMDebuggerLink{}; }
const VMDebuggerLink& VM_DebuggerLink() { return g_link; }
bool VM_DebugServerActive() { return g_link.serverActive != nullptr && g_link.serverActive(); }

void VM::Init() {
  ResetBreakpoints();
  g_InstructionCount = 0;
}

void VM::Quit() {}

// Words still written go back first: a break word left in the code with no
// entry would stand for its instruction for good.
void VM::ResetBreakpoints() {
  ClearBreakpointsFromMemory();
  for (VMBreakpoint& entry : m_breakpoints) entry = {0, kFree, 0, nullptr};
}

VMBreakpoint* VM::GetBreakpoint(uint32_t* address) {
  for (int i = 0; i < kVMBreakpointsUsable; ++i)
    if (m_breakpoints[i].address == address) return &m_breakpoints[i];
  return nullptr;
}

void VM::SetBreakpoint(uint32_t* address, uint32_t conditionLength, uint8_t* condition) {
  if (address == nullptr || address == kFree || GetBreakpoint(address) != nullptr) return;
  if (VM_BufferAtInstruction(address) == nullptr) return;
  for (int i = 0; i < kVMBreakpointsUsable; ++i) {
    VMBreakpoint& entry = m_breakpoints[i];
    if (entry.address != kFree) continue;
    uint32_t word;
    std::memcpy(&word, address, 4);
    entry = {word, address, conditionLength, condition};
    return;
  }
}

// The saved word goes back when the break word stands in its place, so that
// a later breakpoint at the same address never saves the break word as the
// instruction.
void VM::ClearBreakpoint(uint32_t* address) {
  VMBreakpoint* entry = GetBreakpoint(address);
  if (entry == nullptr) return;
  uint32_t word;
  if (StillThere(*entry)) {
    std::memcpy(&word, entry->address, 4);
    if (word == kVMBreakpointWord) Store(entry->address, entry->savedWord);
  }
  *entry = {0, kFree, 0, nullptr};
}

void VM::WriteBreakpointsToMemory() {
  if (g_DebuggerRestartingGame) return;
  for (const VMBreakpoint& entry : m_breakpoints)
    if (StillThere(entry)) Store(entry.address, kVMBreakpointWord);
}

void VM::ClearBreakpointsFromMemory() {
  for (const VMBreakpoint& entry : m_breakpoints)
    if (StillThere(entry)) Store(entry.address, entry.savedWord);
}

uint8_t* VM_BreakpointHit(uint32_t, uint8_t* sp, uint8_t*, VMExec* exec, bool) {
  auto* address = reinterpret_cast<uint32_t*>(exec->pCode + exec->curOffs);
  const VMBreakpoint* entry = VM::GetBreakpoint(address);
  bool stop = true;
  if (entry != nullptr && entry->condition != nullptr && g_link.executeBreakCondition != nullptr) {
    Code_Error_Occured = false;
    const double answer = g_link.executeBreakCondition(entry->condition, entry->conditionLength);
    stop = Code_Error_Occured || answer > 0.5;
    Code_Error_Occured = false;
  }
  if (stop && g_link.pauseProfiler != nullptr) g_link.pauseProfiler();
  exec->offs = exec->curOffs;
  VM::ClearBreakpointsFromMemory();
  if (stop && VM_DebugServerActive() && g_link.messageLoop != nullptr) g_link.messageLoop();
  uint32_t word;
  std::memcpy(&word, exec->pCode + exec->offs, 4);
  uint8_t* operand = exec->pCode + exec->offs + 4;
  exec->offs += 4 + int32_t(VM_OperandSize(word));
  // A break word that no breakpoint put there (stepping onto one) has no
  // other instruction to run.
  if (!(VM_IsBreakWord(word) && VM_BreakKind(word) == VM_BREAK_POINT)) {
    g_pCurrentExec = exec;
    sp = g_instructions[VM_Slot(word)](word, sp, operand, exec);
    g_pCurrentExec = exec;
  }
  if (!g_DebuggerRestartingGame) VM::WriteBreakpointsToMemory();
  return sp;
}
