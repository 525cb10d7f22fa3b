#pragma once

#include <cstdint>

// The record through which the compiled game code hands the runner its
// variable records, function records and compiled function table.

#include "Files/Code/CompiledCode.h"

// A compiled function: (self, other, result, argument count, arguments) -> result.
using PFUNC_KZL = PFUNC_QJC;

// A variable record ("g_VAR_" + name): the id is -1 until loading fixes it.
struct SLLVMVarRecord {
  const char* pName;
  int32_t id;
};

// A function record ("g_FUNC_" + the built-in's name): the index is 0 until
// loading gives it the built-in's registry index.
struct SLLVMFuncRecord {
  const char* pName;
  int32_t index;
};

// A script record ("g_Script_" + name): 100000 + the entry's position in the file.
using SLLVMScriptRecord = QJScriptRecord;

// One entry of the compiled function table {name, function, script record}.
using SKZLFunction = QJCompiledFunction;

struct SLLVMVars {
  uint8_t* pWad;                     // an in-memory game data image; none in this program
  uint32_t nWadFileLength;           // read only together with pWad
  int32_t nGlobalVariables;
  int32_t nInstanceVariables;
  int32_t nCodeFuncs;                // entries of pKZLFuncs
  SLLVMVarRecord** ppVars;           // ended by a null entry
  SLLVMFuncRecord** ppFuncs;         // ended by a null entry
  SKZLFunction* pKZLFuncs;
  SQJStackTrace** ppStackTraceHead;  // the chain of active compiled functions
};

// Fills the record from the compiled game code.
void InitLLVM(SLLVMVars* vars);

// The compiled game code's own tables.
extern SLLVMVarRecord* g_Vars[];
extern SLLVMFuncRecord* g_Funcs[];
extern SKZLFunction g_KZLFuncs[];
extern const int32_t g_KZLFuncCount;
extern const int32_t g_KZLGlobalVariableCount;
extern const int32_t g_KZLInstanceVariableCount;
extern SQJStackTrace* g_pStackTraceStart;
