#include "Files/Function/Misc/MiscFunctionsStub.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"

namespace {

// Several names share a handler, so the message names the one called.
void RaiseNotAvailableYet() { QJError("%s is not available yet", CurrentFunctionName()); }

}  // namespace

#define MISC_PLACEHOLDER(name) \
  void name(RValue&, CInstance*, CInstance*, int, RValue*) { RaiseNotAvailableYet(); }
MISC_PLACEHOLDER(F_ExternalDefine)
MISC_PLACEHOLDER(F_ExternalCall)
MISC_PLACEHOLDER(F_ExternalFree)
MISC_PLACEHOLDER(F_VMGetCallStack)
#undef MISC_PLACEHOLDER

void InitYogaFunctions() {}
