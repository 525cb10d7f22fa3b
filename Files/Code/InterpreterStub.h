// What the object model needs of the bytecode interpreter: running the code
// of an interpreted method and the code of the frame that is running.
#pragma once

struct RValue;
class CInstance;
class CCode;
class CScript;
class QJObjectBase;

// Code flag bits of interpreted code.
constexpr unsigned CODE_FLAG_USES_ARGUMENTS = 1;
constexpr unsigned CODE_FLAG_KEEPS_LOCALS = 2;

// Interpreter switches the command line and debug_event set: per-instruction
// debugging, and whether a reference to a freed object is ignored instead of
// failing.
extern bool g_fVMDebug;
extern bool g_fJSIgnoreBadRefs;

// The number of member slots every locals object gets.
extern int g_nLocalVariables;

// The bytecode unit of a script, null when the script is compiled code.
CCode* VM_ScriptBytecode(CScript* script);
// Runs a bytecode unit (self, other, result, locals, arguments, arguments object).
void VM_Exec(CCode* code, CInstance* self, CInstance* other, RValue* result, QJObjectBase* locals,
             int argumentCount, RValue* arguments, QJObjectBase* argumentsObject);
// The code of the interpreter frame that is running, null outside one.
CCode* VM_CurrentCode();

// Test seam while the stub stands: makes code the running frame's code.
// Goes away with the stub.
void VM_StubSetCurrentCode(CCode* code);
