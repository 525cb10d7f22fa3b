// Handlers of the miscellaneous group whose modules are not built yet
// (native library calls, the interpreter's call stack), and
// the flex-panel registration. Each raises "<name> is not available yet" with the name it
// was called by; the module that builds one deletes its line here.
#pragma once

struct RValue;
class CInstance;

#define MISC_PLACEHOLDER(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
MISC_PLACEHOLDER(F_ExternalDefine);
MISC_PLACEHOLDER(F_ExternalCall);
MISC_PLACEHOLDER(F_ExternalFree);
MISC_PLACEHOLDER(F_VMGetCallStack);
#undef MISC_PLACEHOLDER

// The flex-panel built-ins; registers nothing until they are built.
void InitYogaFunctions();
