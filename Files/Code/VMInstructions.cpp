// The slot table and the handler conversion gives each instruction word.
#include "Files/Code/VMInstructions.h"

#include <cstring>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMExec.h"
#include "Files/Code/VMWith.h"
#include "Files/Script/Script.h"

// Turns an instruction word into the function that runs it. The debug loop indexes the slot table
// directly with the word it reads from memory, while the release loop runs handlers chosen
// beforehand, for which VM_HandlerFor tries a narrower handler first and falls back on the same
// table. The rest is state shared across the interpreter: run switches and two borrowed string
// lists, which answer with null until their setters have been called.
uint8_t* DoPush(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushImmediate(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoDup(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoConv(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoMul(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoDiv(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoRem(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoMod(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoAdd(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoSub(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoAnd(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoOr(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoXor(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoNeg(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoNot(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoShl(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoShr(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoSet(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoBranch(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoBranchTrue(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoBranchFalse(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPopNull(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoRet(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushLocal(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushGlobal(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushBuiltin(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPop(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoExit(uint32_t, uint8_t*, uint8_t*, VMExec*);

// When set, VM::Exec prints the code's name before it converts the buffer.
bool g_fVMTrace = false;
bool g_fVMDebug = false;
bool g_fVMUse = true;
bool g_fJSIgnoreBadRefs = false;
QJObjectBase* g_pSavedArraySetContainer = nullptr;

namespace {

const char* const* g_constantStrings = nullptr;
int32_t g_constantStringCount = 0;
const char* const* g_debugStrings = nullptr;
int32_t g_debugStringCount = 0;

}  // namespace

// The order must match the VM_OP_ values, since the slot number is the index. The operand flag,
// bit 30, lies outside the slot bits, so top bytes 0x0C and 0x4C both give slot 12, DoAdd.
VMHandler g_instructions[32] = {
    DoPush,        DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushImmediate, DoPop,  DoDup,     DoConv,
    DoMul,         DoDiv,       DoRem,        DoMod,         DoAdd,           DoSub,  DoAnd,     DoOr,
    DoXor,         DoNeg,       DoNot,        DoShl,         DoShr,           DoSet,  DoBranch,  DoBranchTrue,
    DoBranchFalse, DoCall,      DoPushEnv,    DoPopEnv,      DoRet,           DoExit, DoPopNull, DoPopNull,
};

VMHandler VM_HandlerFor(uint32_t word, const uint8_t* operand) {
  switch (VM_Slot(word)) {
    case VM_OP_PUSH:
      if (VMHandler push = VM_VariablePushHandler(word, operand)) return push;
      break;
    case VM_OP_POP:
      // An operand, both types variable, scope -7: a local variable.
      if ((word & 0x40FFFFFFu) == 0x4055FFF9u) return DoPopLocalVariable;
      break;
    case VM_OP_CONV:
      // Types 2 and 5 (variable), with bits 8 to 11 clear; a word with any of those bits set keeps
      // the general DoConv.
      if ((word & 0x00FF0F00u) == 0x00520000u) return DoConvIntToVariable;
      break;
    case VM_OP_CALL:
      // The size test guards the four-byte read below.
      if (VM_Type1(word) == 2 && VM_OperandSize(word) >= 4) {
        int32_t function;
        std::memcpy(&function, operand, 4);
        // The number is signed, so negative ones also take this path.
        if (function < 100000) return DoCallLibrary;
        // 100000 to 500000 go to DoCallKZL; 499999 and anything above 500000, such as 500001, fall
        // through to the general DoCall.
        if (function <= 500000 && function != 499999) return DoCallKZL;
      }
      break;
    case VM_OP_RET:
      if (VM_Type1(word) == VM_TYPE_VARIABLE) return DoRetVariable;
      break;
    default:
      if (VMHandler fast = VM_FastHandler(word)) return fast;
      break;
  }
  return g_instructions[VM_Slot(word)];
}

void VM_ReferenceError(const char* message) { JSThrowReferenceError(message); }

// Keeps the pointer without copying, so the array must outlive every lookup. A null array forces
// the count to 0, which makes each lookup return null.
void VM_SetConstantStrings(const char* const* texts, int32_t count) {
  g_constantStrings = texts;
  g_constantStringCount = texts != nullptr ? count : 0;
}
void VM_SetDebugStrings(const char* const* texts, int32_t count) {
  g_debugStrings = texts;
  g_debugStringCount = texts != nullptr ? count : 0;
}
// With a count of 3, numbers 0 to 2 are looked up, while -1 and 3 give null.
const char* VM_ConstantString(int32_t number) {
  return number >= 0 && number < g_constantStringCount ? g_constantStrings[number] : nullptr;
}
int32_t VM_ConstantStringCount() { return g_constantStringCount; }
const char* VM_DebugString(int32_t number) {
  return number >= 0 && number < g_debugStringCount ? g_debugStrings[number] : nullptr;
}

// Null also for a script that has bytecode but a compiled entry as well, so callers must check the
// result.
CCode* VM_ScriptBytecode(CScript* script) {
  CCode* code = script != nullptr ? script->GetCode() : nullptr;
  if (code == nullptr || code->m_pVM == nullptr || code->m_pCompiledEntry != nullptr) return nullptr;
  return code;
}
