// Replaced when the game's compiled code lands (its tables and the stack-trace
// head of the script errors module).
#include "Files/Runner/CompiledGameCode.h"

SLLVMVarRecord* g_Vars[] = {nullptr};
SLLVMFuncRecord* g_Funcs[] = {nullptr};
SKZLFunction g_KZLFuncs[] = {{nullptr, nullptr, nullptr}};
const int32_t g_KZLFuncCount = 0;
const int32_t g_KZLGlobalVariableCount = 0;
const int32_t g_KZLInstanceVariableCount = 0;
SQJStackTrace* g_pStackTraceStart = nullptr;
