// The empty game tables of the game-less `runner` program (make_game's
// default game has no code); runner_game links the game's own tables instead.
// Kept on purpose, not a stand-in: see desktop/README.md.
#include "Files/Runner/CompiledGameCode.h"

SLLVMVarRecord* g_Vars[] = {nullptr};
SLLVMFuncRecord* g_Funcs[] = {nullptr};
SKZLFunction g_KZLFuncs[] = {{nullptr, nullptr, nullptr}};
const int32_t g_KZLFuncCount = 0;
const int32_t g_KZLGlobalVariableCount = 0;
const int32_t g_KZLInstanceVariableCount = 0;
SQJStackTrace* g_pStackTraceStart = nullptr;
