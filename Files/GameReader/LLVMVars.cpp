#include "Files/GameReader/LLVMVars.h"

SLLVMVars* g_pLLVMVars = nullptr;
