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

// A g_KZLFuncs row for a compiled event function: events sit in the script
// functions' field (the table has one function type) and are told apart by
// their name, so the function is stored cast and called back as an event.
inline SKZLFunction CompiledEvent(const char* name, PFUNC_QJC_EVENT function) {
  return SKZLFunction{name, reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function)), nullptr};
}

// Defines the tables of game code made of compiled event functions only (no
// scripts, no variables), in the one source file of the program that holds
// them; the arguments are the g_KZLFuncs rows, each a CompiledEvent.
#define EVENT_GAME_CODE_TABLES(...)                                                 \
  SLLVMVarRecord* g_Vars[] = {nullptr};                                             \
  SLLVMFuncRecord* g_Funcs[] = {nullptr};                                           \
  SKZLFunction g_KZLFuncs[] = {__VA_ARGS__};                                        \
  const int32_t g_KZLFuncCount = int32_t(sizeof g_KZLFuncs / sizeof g_KZLFuncs[0]); \
  const int32_t g_KZLGlobalVariableCount = 0;                                       \
  const int32_t g_KZLInstanceVariableCount = 0;                                     \
  SQJStackTrace* g_pStackTraceStart = nullptr
