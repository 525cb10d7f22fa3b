// The record through which the compiled game code hands the runner its
// variable records, function records and compiled function table. Start-up
// fills it; the code and variable chunks bind against it.
#pragma once

#include <cstdint>

struct QJScriptRecord;
struct QJCompiledFunction;
struct SQJStackTrace;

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
  uint8_t* pWad;            // an in-memory game data image; none in this program
  uint32_t nWadFileLength;  // read only together with pWad
  int32_t nGlobalVariables;
  int32_t nInstanceVariables;
  int32_t nCodeFuncs;         // entries of pKZLFuncs
  SLLVMVarRecord** ppVars;    // ended by a null entry
  SLLVMFuncRecord** ppFuncs;  // ended by a null entry
  SKZLFunction* pKZLFuncs;
  SQJStackTrace** ppStackTraceHead;  // the chain of active compiled functions
};

// The record of the game being loaded; null before start-up fills it.
extern SLLVMVars* g_pLLVMVars;
