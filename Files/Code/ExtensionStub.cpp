// Replaced when extension packages land: the game has no extension
// functions, so no name is found and nothing is called.
#include "Files/Code/ExtensionStub.h"

int Extension_Function_GetId(const char*) { return -1; }
int Extension_Function_GetArguments(int) { return -1; }
int Extension_Function_CallKind(int) { return -1; }
void DLL_Call(int, int, RValue*, RValue*) {}
void Ext_Call(int, int, RValue*, RValue*) {}
