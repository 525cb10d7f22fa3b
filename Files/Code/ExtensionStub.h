// Extension functions as the call layer sees them.
#pragma once

struct RValue;

// The id of an extension function of that name, -1 when none.
int Extension_Function_GetId(const char* name);
int Extension_Function_GetArguments(int id);
// 0: a function of a native library; 2: a runner-side function.
int Extension_Function_CallKind(int id);
void DLL_Call(int id, int argumentCount, RValue* arguments, RValue* result);
void Ext_Call(int id, int argumentCount, RValue* arguments, RValue* result);
