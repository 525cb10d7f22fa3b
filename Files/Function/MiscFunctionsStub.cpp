/*
 * Gives a set of script handlers bodies that do no work of their own: each ignores its arguments,
 * leaves its result parameter unwritten and reports through QJError that the called function is
 * not available yet. The handlers cover external calls, window handles, GIF output, and variable
 * and static struct access. InitYogaFunctions is an empty body, so calling it has no effect.
 */
#include "Files/Function/MiscFunctionsStub.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"

namespace {

// Several names share a handler, so the message names the one called.
void RaiseNotAvailableYet() { QJError("%s is not available yet", CurrentFunctionName()); }

}  // namespace

#define MISC_PLACEHOLDER(name) \
  void name(RValue&, CInstance*, CInstance*, int, RValue*) { RaiseNotAvailableYet(); }
// These definitions have external linkage, so a real handler with the same name and signature must
// replace its line here; keeping both would define the function twice.
MISC_PLACEHOLDER(F_ExternalDefine)
MISC_PLACEHOLDER(F_ExternalCall)
MISC_PLACEHOLDER(F_ExternalFree)
MISC_PLACEHOLDER(F_WindowHandle)
MISC_PLACEHOLDER(F_WindowD3DDevice)
MISC_PLACEHOLDER(F_VMGetCallStack)
MISC_PLACEHOLDER(F_GifAddSurface)
MISC_PLACEHOLDER(F_GifSave)
MISC_PLACEHOLDER(F_GifSaveBuffer)
MISC_PLACEHOLDER(F_GifOpen)
MISC_PLACEHOLDER(F_VariableGlobalExists)
MISC_PLACEHOLDER(F_VariableGlobalGet)
MISC_PLACEHOLDER(F_VariableGlobalSet)
MISC_PLACEHOLDER(F_VariableInstanceExists)
MISC_PLACEHOLDER(F_VariableInstanceGet)
MISC_PLACEHOLDER(F_VariableInstanceSet)
MISC_PLACEHOLDER(F_VariableInstanceSetPre)
MISC_PLACEHOLDER(F_VariableInstanceSetPost)
MISC_PLACEHOLDER(F_VariableInstanceRemove)
MISC_PLACEHOLDER(F_VariableInstanceGetNames)
MISC_PLACEHOLDER(F_VariableInstanceNamesCount)
MISC_PLACEHOLDER(F_VariableGetHash)
MISC_PLACEHOLDER(F_VariableInstanceExistsFromHash)
MISC_PLACEHOLDER(F_VariableInstanceGetFromHash)
MISC_PLACEHOLDER(F_VariableInstanceSetFromHash)
MISC_PLACEHOLDER(F_VariableInstanceRemoveFromHash)
MISC_PLACEHOLDER(F_VariableInstanceForeach)
MISC_PLACEHOLDER(F_StaticGet)
MISC_PLACEHOLDER(F_StaticSet)
#undef MISC_PLACEHOLDER

void InitYogaFunctions() {}
