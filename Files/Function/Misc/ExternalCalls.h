// Scripts calling functions of native shared libraries directly: defining a
// function of a library by name, calling it, and unloading the library.
#pragma once

struct RValue;
class CInstance;

#define EXTERNAL_CALL_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
EXTERNAL_CALL_BUILTIN(F_ExternalDefine);
EXTERNAL_CALL_BUILTIN(F_ExternalCall);
EXTERNAL_CALL_BUILTIN(F_ExternalFree);
#undef EXTERNAL_CALL_BUILTIN
