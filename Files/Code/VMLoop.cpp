// Starting a run and the two dispatch loops. A run gets a stack block of its
// own from the stack-page pool, its arguments and a base frame at the end of
// it, and a locals object; the release loop dispatches through the handler
// array conversion prepared, the debug loop through the words in memory so
// that breakpoints written into them take effect.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/InterpreterStackPages.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMCalls.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMNextInstruction.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMVerify.h"
#include "Files/Variable/ScriptArguments.h"

VMExec* g_pCurrentExec = nullptr;
VMExec* g_pCrashExec = nullptr;
RValue* g_pVMArguments = nullptr;
int64_t g_execCount = 0;
int64_t g_retCount = 0;
int64_t g_InstructionCount = 0;

namespace {

constexpr int32_t kPoolBlockUse = 16384;

void ReleaseStorage(uint8_t* storage) {
  if (InterpreterStackPagesOwns(storage)) {
    stackPages.Free(storage);
  } else {
    MemoryManager::Free(storage);
  }
}

}  // namespace

int32_t g_VMStackMaximum = 64 * 1024 * 1024;

uint8_t* VM_GrowStack(VMExec& exec, uint8_t* sp, int32_t steps) {
  // Growing by at least half the stack each time keeps deep recursion to a
  // logarithmic number of copies (16 KiB steps copy quadratically).
  const int32_t needed = steps;
  steps = std::max(steps, exec.stackSize / 2 / kVMStackStep);
  if (int64_t(exec.stackSize) + int64_t(kVMStackStep) * needed > g_VMStackMaximum) {
    // Raises; with errors suppressed the run ends after this instruction,
    // which still gets the room it needs.
    VM_Error(&exec, "Stack overflow - the script recursed too deeply (over %d MiB of stack)",
             g_VMStackMaximum / (1024 * 1024));
    steps = needed;
  } else if (int64_t(exec.stackSize) + int64_t(kVMStackStep) * steps > g_VMStackMaximum) {
    steps = (g_VMStackMaximum - exec.stackSize) / kVMStackStep;
  }
  const int32_t extra = kVMStackStep * steps;
  const int32_t size = exec.stackSize + extra;
  auto* storage = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
  std::memcpy(storage + extra, exec.pStack, size_t(exec.stackSize));
  const ptrdiff_t shift = (storage + extra) - exec.pStack;
  if (g_pVMArguments == exec.pArgs)
    g_pVMArguments = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(exec.pArgs) + shift);
  exec.pArgs = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(exec.pArgs) + shift);
  exec.pBP += shift;
  ReleaseStorage(exec.pStack);
  exec.pStack = storage;
  exec.stackSize = size;
  return sp + shift;
}

namespace {

uint32_t WordAt(const VMExec& exec, int32_t offset) {
  uint32_t word;
  std::memcpy(&word, exec.pCode + offset, 4);
  return word;
}

// The stack shape when the loop stopped: after the instruction an error
// ended the run in, before the one that threw, or at the end of the words.
int32_t ShapeAtStop(const VMExec& exec, bool threw) {
  const VMStackShapes* shapes = exec.pBuffer->m_pShapes;
  if (exec.unwound && exec.threwAt >= 0) return exec.threwAt;
  if (!threw && !exec.errorEnded && !exec.returned && !exec.unwound) return shapes->end;
  const int32_t number = exec.pJumpBuffer[exec.curOffs / 4];
  // Handlers that finished their stack work before raising say so.
  return threw && exec.raisedAt == nullptr ? shapes->entry[number] : shapes->exit[number];
}

// Hands the top entry to result and releases the rest of the stack.
void FinishStack(VMExec& exec, uint8_t* sp, RValue* result, int32_t shape) {
  const VMStackShapes* shapes = exec.pBuffer->m_pShapes;
  if (result != nullptr && shape > 0 && sp < exec.pBP && shapes->nodes[shape].type <= VM_TYPE_STRING) {
    const uint32_t type = shapes->nodes[shape].type;
    FREE_RValue(result);
    if (type == VM_TYPE_VARIABLE) {
      *result = VM_Read<RValue>(sp);  // the entry's reference moves, whatever its kind
    } else {
      VM_StoreEntry(reinterpret_cast<uint8_t*>(result), VM_TYPE_VARIABLE,
                    VM_LoadOperand(sp, type, &exec, "VM::Exec", 1));
    }
    sp += ParamSizeOnStack(type);
    shape = shapes->nodes[shape].parent;
  }
  VM_ReleaseStack(sp, shapes, shape);
}

void ReleaseRun(VMExec& exec, uint8_t* sp, RValue* result, bool threw, bool releaseLocals) {
  int32_t shape = ShapeAtStop(exec, threw);
  // An error or a throw inside a called script leaves the script frames
  // above the run's own.
  if (exec.retCount > 0) {
    sp = VM_UnwindFrames(sp, &exec, shape);
    result = nullptr;
  }
  FinishStack(exec, sp, result, shape);
  // The base frame is not popped: its try records go with the run.
  VM_DropTryRecords(reinterpret_cast<VMFrame*>(exec.pBP));
  if (releaseLocals && exec.localsFlag == 0 && exec.pLocals != nullptr) {
    // The collector frees locals objects once nothing refers to them.
    exec.pLocals = nullptr;
  }
}

// The dispatch of one word read from memory by its slot.
uint8_t* RunWord(VMExec& exec, uint32_t word, uint8_t* sp, uint8_t* operand) {
  g_pCurrentExec = &exec;
  sp = g_instructions[VM_Slot(word)](word, sp, operand, &exec);
  g_pCurrentExec = &exec;
  return sp;
}

bool StepStopDue(VMExec& exec) {
  if (g_DoSingleStep) return true;
  if (g_DebugStepType < 0 || exec.pScript == nullptr) return false;
  const int line = VM::DebugLineNumber(VM::DebugInfo(exec.pDebugInfo, exec.curOffs), exec.pScript, nullptr);
  int depth = 0;
  for (VMExec* run = &exec; run != nullptr; run = run->pPrev) depth += run->retCount + 1;
  const bool scriptDiffers = exec.pScript != g_SingleStepCurrentScript;
  const bool selfDiffers = exec.pSelf != g_SingleStepSelf;
  if (!scriptDiffers && line == g_SingleStepCurrentLine && !selfDiffers) return false;
  if (g_DebugStepType == 0) return true;
  if (depth > g_SingleStepRetCount) return false;
  return g_DebugStepType != 2 || scriptDiffers || selfDiffers;
}

}  // namespace

void VM_Error(VMExec* exec, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (g_fSuppressErrors && exec != nullptr) {
    exec->offs = exec->bufferSize;
    exec->errorEnded = true;
  }
  VMError(exec, "%s", text);
}

namespace {

// After a handler: a throw caught in this run resumes at its handler; one
// caught by an outer run ends this run (false).
bool AfterUnwindStarted(VMExec& exec, uint8_t*& sp) {
  if (g_caughtExec != &exec) {
    exec.offs = exec.bufferSize;
    exec.unwound = true;
    return false;
  }
  const VMStackShapes* shapes = exec.pBuffer->m_pShapes;
  sp = VM_ResumeAtHandler(sp, &exec, shapes->exit[exec.pJumpBuffer[exec.curOffs / 4]]);
  return true;
}

// Where the release loop is in the words. The loop keeps it in registers
// and writes the offset to the run before each handler; a handler that moves
// the run (a branch, call, return, error or throw) changes the run's copy,
// which the loop then takes back. Comparing feeds only a branch, so a
// straight step does not wait on a store and reload of the run record.
struct Position {
  const uint8_t* code;
  const VMHandler* handlers;
  const int32_t* numbers;
  int32_t size;
  int32_t offs;
  int32_t number;  // the instruction at offs

  void Take(const VMExec& exec) {
    code = exec.pCode;
    handlers = exec.pConvertedBuffer;
    numbers = exec.pJumpBuffer;
    size = exec.bufferSize;
    offs = exec.offs;
    number = offs < size ? numbers[uint32_t(offs) / 4] : 0;
  }
  // After a handler: the next instruction when the run went straight on,
  // a jump inside the same words (a branch, or a fused handler that ran the
  // words after its own), or words of another function. Every place that
  // switches the run to other words sets the words and their handler array
  // together, from one buffer, so the words alone tell whether they changed.
  void Follow(const VMExec& exec, int32_t following) {
    if (__builtin_expect(exec.pCode != code, 0)) {
      Take(exec);
      return;
    }
    if (__builtin_expect(exec.offs == following, 1)) {
      offs = following;
      number += 1;
      return;
    }
    size = exec.bufferSize;
    offs = exec.offs;
    number = offs < size ? numbers[uint32_t(offs) / 4] : 0;
  }
};

// Bytes of the operand after a word, without a branch on its flag bit.
inline int32_t OperandBytes(uint32_t word) {
  constexpr uint64_t packed = VM_PackedParamSizes();
  const uint32_t size = uint32_t(packed >> (((word >> 16) & 15u) * 4)) & 15u;
  return int32_t(size & (0u - ((word >> 30) & 1u)));
}

void RunRelease(VMExec& exec, uint8_t*& sp) {
  Position at;
  at.Take(exec);
  for (;;) {
    if (at.offs >= at.size) {
      if (exec.retCount <= 0 || exec.errorEnded || exec.returned || exec.unwound) return;
      sp = VM_FallOffEnd(sp, &exec);
      at.Take(exec);
      continue;
    }
    // The handlers that ran one another are done: an overflow raised while
    // growing the stack is no instruction's of theirs.
    exec.chainedAt = nullptr;
    if (sp - exec.pStack < kVMStackLowWater) {
      sp = VM_GrowStack(exec, sp);
      if (exec.offs >= exec.bufferSize) {  // a suppressed overflow ended the run
        at.Take(exec);
        continue;
      }
    }
    const uint8_t* start = at.code + at.offs;
    uint32_t word;
    std::memcpy(&word, start, 4);
    const int32_t following = at.offs + 4 + OperandBytes(word);
    exec.curOffs = at.offs;
    exec.offs = following;
    exec.instructionIndex = at.number + 1;
    exec.raisedAt = nullptr;
    exec.chainBudget = kVMChainLength;
    auto* operand = const_cast<uint8_t*>(start + 4);
    // A breakpoint word left in the code stands where another instruction
    // was converted: it goes to the break instruction, never to that
    // instruction's handler.
    if (__builtin_expect(word >= 0xFF000000u, 0)) {
      sp = DoBreak(word, sp, operand, &exec, true);
    } else {
      sp = at.handlers[at.number](word, sp, operand, &exec);
    }
    if (__builtin_expect(g_fDoExceptionUnwind, 0) && !AfterUnwindStarted(exec, sp)) return;
    at.Follow(exec, following);
  }
}

void RunDebug(VMExec& exec, uint8_t*& sp) {
  for (;;) {
    if (exec.offs >= exec.bufferSize) {
      if (exec.retCount <= 0 || exec.errorEnded || exec.returned || exec.unwound) return;
      sp = VM_FallOffEnd(sp, &exec);
      continue;
    }
    if (sp - exec.pStack < kVMStackLowWater) {
      sp = VM_GrowStack(exec, sp);
      if (exec.offs >= exec.bufferSize) continue;  // a suppressed overflow ended the run
    }
    exec.curOffs = exec.offs;
    exec.raisedAt = nullptr;
    uint8_t* at = exec.pCode + exec.offs;
    const uint32_t word = WordAt(exec, exec.offs);
    exec.offs += 4;
    if (VM_DebugServerActive() && StepStopDue(exec)) {
      g_DoSingleStep = false;
      g_DebugStepType = -1;
      g_pCurrentExec = &exec;
      sp = DoBreak(0xFF0F0000u, sp, at + 4, &exec, true);
      continue;
    }
    exec.offs += int32_t(VM_OperandSize(word));
    sp = RunWord(exec, word, sp, at + 4);
    if (g_fDoExceptionUnwind && !AfterUnwindStarted(exec, sp)) return;
  }
}

// Where the stack stood when a handler raised: as it would leave it on
// success, where the instruction it ran itself started, or where the loop
// started the handler.
uint8_t* StackAtRaise(const VMExec& exec, uint8_t* sp) {
  if (exec.raisedAt != nullptr) return exec.raisedAt;
  return exec.chainedAt != nullptr ? exec.chainedAt : sp;
}

// A script error leaving a handler: thrown on to a try block of the
// interpreted code when one exists; true when this run goes on (sp at the
// handler) or has ended because an outer run caught it.
bool CatchInScript(VMExec& exec, uint8_t*& sp, const QJKZLException& exception) {
  if (!HasKZLExceptionHandler()) return false;
  const int32_t shape = ShapeAtStop(exec, true);
  sp = StackAtRaise(exec, sp);
  exec.raisedAt = nullptr;
  exec.chainedAt = nullptr;
  QJThrow(exception.value());
  if (!g_fDoExceptionUnwind) return false;
  if (g_caughtExec != &exec) {
    exec.offs = exec.bufferSize;
    exec.unwound = true;
    exec.threwAt = shape;
    return true;
  }
  sp = VM_ResumeAtHandler(sp, &exec, shape);
  return true;
}

// Runs a loop until the run ends; script errors that a try block of the
// interpreted code catches do not end it.
template <typename Loop>
void RunCatching(VMExec& exec, uint8_t*& sp, Loop loop) {
  for (;;) {
    try {
      loop(exec, sp);
      return;
    } catch (const QJKZLException& exception) {
      if (!CatchInScript(exec, sp, exception)) throw;
      if (exec.unwound) return;
    }
  }
}

}  // namespace

void VM::ExecRelease(VMExec& exec, RValue* result) {
  ++g_execCount;
  const int savedCount = g_ArgumentCount;
  g_pCurrentExec = &exec;
  uint8_t* sp = exec.pBP;
  try {
    RunCatching(exec, sp, RunRelease);
  } catch (...) {
    g_ArgumentCount = savedCount;
    ReleaseRun(exec, StackAtRaise(exec, sp), nullptr, true, true);
    throw;
  }
  g_ArgumentCount = savedCount;
  ReleaseRun(exec, sp, exec.unwound ? nullptr : result, false, true);
}

void VM::ExecDebug(VMExec& exec, RValue* result, bool releaseLocals) {
  ++g_execCount;
  const int savedCount = g_ArgumentCount;
  g_pCurrentExec = &exec;
  uint8_t* sp = exec.pBP;
  try {
    RunCatching(exec, sp, RunDebug);
  } catch (...) {
    g_ArgumentCount = savedCount;
    ReleaseRun(exec, StackAtRaise(exec, sp), nullptr, true, releaseLocals);
    const VMDebuggerLink& link = VM_DebuggerLink();
    if (link.isConnected != nullptr && link.isConnected()) {
      static VMExec crashCopy;
      crashCopy = exec;
      g_pCrashExec = &crashCopy;
      g_pCurrentExec = g_pCrashExec;
    } else {
      g_pCurrentExec = nullptr;
    }
    throw;
  }
  g_ArgumentCount = savedCount;
  ReleaseRun(exec, sp, exec.unwound ? nullptr : result, false, releaseLocals);
}

void VM::Exec(CCode* code, CInstance* self, CInstance* other, RValue* result, QJObjectBase* locals, int argc,
              RValue* args, int, QJObjectBase*) {
  VMBuffer* buffer = code != nullptr ? code->m_pVM : nullptr;
  if (buffer == nullptr) return;
  if (g_fVMTrace) dbg_csol->Output("script = %s\n", code->m_pName != nullptr ? code->m_pName : "");
  buffer->convertBuffer();
  if (buffer->Refused()) {
    VMError(nullptr, "VM::Exec :: malformed bytecode in %s",
            code->m_pName != nullptr ? code->m_pName : "<unknown>");
    return;
  }
  if (argc < 0 || args == nullptr) argc = 0;
  const int count = std::max(argc, code->m_argumentCount);

  VMExec exec{};
  exec.threwAt = -1;
  exec.pSelf = self;
  exec.pOther = other;
  exec.pCCode = code;
  exec.pBuffer = buffer;
  exec.pName = code->m_pName;
  exec.pDebugInfo = code->m_pVMDebugInfo;
  exec.pScript = code->m_text;
  exec.pCode = buffer->m_pBuffer;
  exec.bufferSize = buffer->m_size;
  exec.pConvertedBuffer = buffer->m_pConvertedBuffer;
  exec.pJumpBuffer = buffer->m_pJumpBuffer;

  // Arguments and the base frame sit at the end of the stack; a run with
  // more arguments than a pool block holds gets storage of its own.
  const int64_t fixed = 16 + 16 * int64_t(count) + int64_t(sizeof(VMFrame)) + kVMStackLowWater;
  if (fixed <= kPoolBlockUse) {
    exec.pStack = static_cast<uint8_t*>(stackPages.Alloc(false));
    exec.stackSize = kPoolBlockUse;
  } else {
    exec.stackSize = int32_t((fixed + kVMStackStep - 1) / kVMStackStep * kVMStackStep);
    exec.pStack =
        static_cast<uint8_t*>(MemoryManager::Alloc(size_t(exec.stackSize), __FILE__, __LINE__, true));
  }
  uint8_t* end = exec.pStack + exec.stackSize;
  auto* arguments = reinterpret_cast<RValue*>(end - 16 - 16 * int64_t(count));
  if (argc > 0) std::memcpy(static_cast<void*>(arguments), args, size_t(argc) * sizeof(RValue));
  for (int i = argc; i < count; ++i) RValue_SetUndefined(&arguments[i]);

  const int savedCount = g_ArgumentCount;
  RValue* savedArguments = g_pVMArguments;
  g_ArgumentCount = count;
  g_pVMArguments = arguments;
  g_CurrentArrayOwner = reinterpret_cast<int64_t>(self);
  exec.pArgs = arguments;
  exec.argumentCount = count;

  auto* frame = reinterpret_cast<VMFrame*>(reinterpret_cast<uint8_t*>(arguments) - sizeof(VMFrame));
  std::memset(static_cast<void*>(frame), 0, sizeof(VMFrame));
  frame->marker = kVMFrameMarker;
  frame->callerFramePosition = -1;
  frame->savedArgumentCount = count;
  frame->callerArgumentsPosition = int32_t(end - reinterpret_cast<uint8_t*>(arguments));
  exec.pBP = reinterpret_cast<uint8_t*>(frame);

  VMExec* previous = g_pCurrentExec;
  if (previous != nullptr) previous->pCallee = &exec;
  exec.pPrev = previous;
  g_pCurrentExec = &exec;

  if (locals != nullptr) {
    exec.pLocals = locals;
    exec.localsFlag = 1;
  } else {
    exec.pLocals = QJAllocLocalStackNew(code->m_localsCount);
  }

  // Whatever way the run ends, the caller's arguments come back, the extra
  // ones go, the globals return and the storage is released.
  struct Unlink {
    VMExec& exec;
    VMExec* previous;
    RValue* args;
    int argc;
    int savedCount;
    RValue* savedArguments;
    ~Unlink() {
      if (previous != nullptr) previous->pCallee = nullptr;
      if (argc > 0) std::memcpy(static_cast<void*>(args), exec.pArgs, size_t(argc) * sizeof(RValue));
      for (int i = argc; i < exec.argumentCount; ++i) FREE_RValue(&exec.pArgs[i]);
      g_ArgumentCount = savedCount;
      g_pVMArguments = savedArguments;
      ReleaseStorage(exec.pStack);
      exec.pStack = nullptr;
      if (g_pCurrentExec == &exec || g_pCurrentExec == nullptr) g_pCurrentExec = previous;
    }
  } unlink{exec, previous, args, argc, savedCount, savedArguments};

  if (VM_DebugServerActive()) {
    ExecDebug(exec, result, false);
  } else {
    ExecRelease(exec, result);
  }
}

CCode* VM_CurrentCode() { return g_pCurrentExec != nullptr ? g_pCurrentExec->pCCode : nullptr; }
