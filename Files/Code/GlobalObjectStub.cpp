// Replaced when the global variables and the with-iteration land: until then
// there is no global object unless a test makes one, and with-iteration
// finds no instance.
#include "Files/Code/GlobalObjectStub.h"

QJObjectBase* g_pGlobal = nullptr;
QJObjectBase* g_pScopeHead = nullptr;

QJObjectBase* QJKZL_GetObject(CInstance*, CInstance*, int) { return nullptr; }
