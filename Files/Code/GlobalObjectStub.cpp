// Replaced when the global variables and the with-iteration land: until then
// there is no global object unless a test makes one, and with-iteration
// finds no instance.
#include "Files/Code/GlobalObjectStub.h"

// Weak, so the global variables' own definitions take over once linked in.
__attribute__((weak)) QJObjectBase* g_pGlobal = nullptr;
__attribute__((weak)) QJObjectBase* g_pScopeHead = nullptr;

QJObjectBase* QJKZL_GetObject(CInstance*, CInstance*, int) { return nullptr; }
