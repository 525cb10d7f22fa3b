// The built-in function registry: one record per built-in, filled once at
// start-up in registration order; the index is the built-in's id. Scripts
// (100000 + script index) and extension functions (500000 + id) share the id
// space.
#pragma once

#include "Files/Code/QJObjectBase.h"

struct NameKey;

// A quicker form of a built-in for calls from compiled code, which hold the
// arguments as an array of value addresses: it finishes the common case
// straight from those values and answers true, or answers false having
// changed nothing, and the call goes the usual way. It runs before the
// result is reset and without the current function set, so it raises
// nothing and calls nothing that could; it reads the values, never writes
// or releases them, and when it answers true it has reset the result itself
// (after reading the values: an argument address may be the result's).
using TQuickRoutine = bool (*)(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                               RValue** arguments);

// What a built-in call does to the result before the routine runs: releases
// what it holds and makes it undefined. One test for the common result, a
// number or nothing, which has nothing to release.
inline void Function_ResetResult(RValue& result) {
  if (__builtin_expect(KindIsReference(result.kind), 0)) FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

struct RFunction {
  const char* f_name;  // the caller's text, not copied
  TRoutine f_routine;
  int f_argnumb;          // -1: any number
  TQuickRoutine f_quick;  // null: none
};

constexpr int FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int FUNCTION_ID_EXTENSION_BASE = 500000;

extern RFunction* the_functions;
extern int the_numb;
// The built-in being called; null outside one.
extern RFunction* g_pFunction;

void Function_Add(const char* name, TRoutine routine, int argumentCount, bool flag);
// Also forgets the built-in's quicker form (it belonged to the old routine).
void Function_Replace(const char* name, TRoutine routine);
// Gives the first built-in of that name a quicker form of its routine.
void Function_SetQuick(const char* name, TQuickRoutine routine);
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

// Built-ins the compiled game code names (each QJBuiltin notes its own as it
// is made; the names must outlive the process, as literals do). Whether one
// is named tells what the program may ever call by that route.
void Code_NoteNamedBuiltin(const char* name);
bool Code_NamesBuiltin(const char* name);
// Compiled code may read the window or the application surface itself, past
// the built-ins, at any frame; code that reads pixels only through built-ins
// says so before the game starts (a static object's initialiser). Whether
// the program may read a frame nobody can foresee: it did not say so, or it
// names a built-in that always reads the screen.
void Code_NoteReadsOnlyThroughBuiltins();
bool Code_ReadsFrames();

// The registry index of the first built-in of that name, -1 when none
// (scripts and extension functions are not looked at).
int Function_FindBuiltin(const char* name);
int Function_FindBuiltin(const NameKey& key);
