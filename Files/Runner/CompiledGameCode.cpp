/*
 * Points the hand-over record at the compiled game code's own tables, without copying them, and
 * empties its data-file fields.
 */
#include "Files/Runner/CompiledGameCode.h"

void InitLLVM(SLLVMVars* vars) {
  vars->pWad = nullptr;
  vars->nWadFileLength = 0;
  vars->nGlobalVariables = g_KZLGlobalVariableCount;
  vars->nInstanceVariables = g_KZLInstanceVariableCount;
  vars->nCodeFuncs = g_KZLFuncCount;
  vars->ppVars = g_Vars;
  vars->ppFuncs = g_Funcs;
  vars->pKZLFuncs = g_KZLFuncs;
  vars->ppStackTraceHead = &g_pStackTraceStart;
}
