// The built-in function registry: one record per built-in, filled once at
// start-up in registration order; the index is the built-in's id. Scripts
// (100000 + script index) and extension functions (500000 + id) share the id
// space.
#pragma once

#include "Files/Code/QJObjectBase.h"

struct NameKey;

struct RFunction {
  const char* f_name;  // the caller's text, not copied
  TRoutine f_routine;
  int f_argnumb;  // -1: any number
};

constexpr int FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int FUNCTION_ID_EXTENSION_BASE = 500000;

extern RFunction* the_functions;
extern int the_numb;
// The built-in being called; null outside one.
extern RFunction* g_pFunction;

void Function_Add(const char* name, TRoutine routine, int argumentCount, bool flag);
void Function_Replace(const char* name, TRoutine routine);
bool Code_Function_Find(const char* name, int* id);
void Code_Function_GET_the_function(int index, const char** name, TRoutine* routine, int* argumentCount);
int Function_GetArguments(int id);
const char* GetFunctionName(const RFunction* record);
void FINALIZE_Code_Function();
int Function_Capacity();

void INITIALIZE_Code_Constant();
bool Code_Constant_Prepare();
void FINALIZE_Code_Constant();
bool CheckConstName(const char* text);

// The registry index of the first built-in of that name, -1 when none
// (scripts and extension functions are not looked at).
int Function_FindBuiltin(const char* name);
int Function_FindBuiltin(const NameKey& key);
