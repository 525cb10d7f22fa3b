// Replaced when the bytecode interpreter lands: until then no script has
// bytecode, nothing runs and no frame is running unless a test says so.
#include "Files/Code/InterpreterStub.h"

bool g_fVMDebug = false;
bool g_fJSIgnoreBadRefs = false;

namespace {
CCode* g_currentCode = nullptr;
}

CCode* VM_ScriptBytecode(CScript*) { return nullptr; }
void VM_Exec(CCode*, CInstance*, CInstance*, RValue*, QJObjectBase*, int, RValue*, QJObjectBase*) {}
CCode* VM_CurrentCode() { return g_currentCode; }
void VM_StubSetCurrentCode(CCode* code) { g_currentCode = code; }
