// Global variables: the variables of one script object, the global object,
// keyed by variable id. Compiled code reaches them through the global
// object's slots; these routines serve the interpreter, the built-in
// functions and the saved game state. Also the declaration flags of the
// script language's global declarations and the chain of scope objects.
#pragma once

#include <cstdint>

struct RValue;
struct SLLVMVars;
class QJObjectBase;
struct tagIConsole;

extern QJObjectBase* g_pGlobal;
// First of the chain of scope objects (linked through m_pPrev); the global
// object when nothing else is in scope.
extern QJObjectBase* g_pScopeHead;

// Declaration flags, indexed by id - 100000.
struct GlobalDeclarations {
  int32_t length = 0;
  uint8_t* flags = nullptr;
};
extern GlobalDeclarations globdecl;

bool Variable_Global_GetVar(int id, int arrayIndex, RValue* result, bool prepareArray = false,
                            bool partOfSet = false);
bool Variable_Global_SetVar(int id, int arrayIndex, RValue* value);
void Variable_Global_Init();
void Variable_Global_Declare(int id);
bool Variable_Global_Declared(int id);
// Leaves the declaration list empty.
void Variable_Global_ReleaseDeclarations();
// Replaces the declaration list (the saved-state reader): count flags, all clear.
void Variable_Global_ResizeDeclarations(int32_t count);

bool Variable_Scope_SetVar(int id, int arrayIndex, RValue* value);
bool Variable_Scope_DeleteVar(int id, int arrayIndex);

// Makes the global object (as many member slots as the larger variable
// count, unset kind, the standard prototype) and puts it at the head of the
// scope chain. Does nothing when it exists.
void Variable_CreateGlobalObject(const SLLVMVars* vars);
// Forgets the global object (the collector owns it) and the scope chain.
void Variable_Global_Forget();

// Stores value in the global object's variable id, keeping its flags word
// (7 for a variable that was unset); used by the saved-state reader.
void Variable_Global_StoreKeepingFlags(int id, RValue* value);

// Prints a value through the console's formatted output.
void OutputValue(tagIConsole* console, const RValue* value);

// The error window's text holder.
struct Code_Error {
  static void Create();
  // Shows text with the platform's message box; answers 1.
  static int Show(const char* text);
};
void Code_Error_Create();
