// The record of a built-in function and the one being called.
// Replaced when the built-in registry lands (it adds the registry itself).
#pragma once

struct RValue;
class CInstance;

using TRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

struct RFunction {
  const char* f_name;
  TRoutine f_routine;
  int f_argnumb;
};

// Set by the call path before each built-in runs; null outside one.
extern RFunction* g_pFunction;
