// The compiled game code's own tables, and filling the hand-over record from them.
#pragma once

#include <cstdint>

#include "Files/Code/CompiledCode.h"
#include "Files/GameReader/LLVMVars.h"

// Fills the record from the compiled game code.
void InitLLVM(SLLVMVars* vars);

extern SLLVMVarRecord* g_Vars[];
extern SLLVMFuncRecord* g_Funcs[];
extern SKZLFunction g_KZLFuncs[];
extern const int32_t g_KZLFuncCount;
extern const int32_t g_KZLGlobalVariableCount;
extern const int32_t g_KZLInstanceVariableCount;
extern SQJStackTrace* g_pStackTraceStart;
