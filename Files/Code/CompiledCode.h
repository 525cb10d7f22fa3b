// The interface the game's compiled code is written against: the function
// signatures, the compiled-function table entry, and the stack-trace frame
// every active compiled function links.
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

// A compiled script function: (self, other, result, argument count,
// argument addresses) -> result.
using PFUNC_QJC = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int argumentCount,
                              RValue** arguments);
// A compiled event function: (self, other).
using PFUNC_QJC_EVENT = void (*)(CInstance* self, CInstance* other);

struct QJScriptRecord {
  const char* name;
  int32_t id;
};

// One entry of the compiled-function table. Event functions are stored in
// the same field and told apart by their name (see CCode).
struct QJCompiledFunction {
  const char* name;
  PFUNC_QJC function;
  QJScriptRecord* script;
};

// One frame per active compiled function (and per built-in called by index
// from script code); s_pStart is the innermost.
struct SQJStackTrace {
  SQJStackTrace* pNext;
  const char* pName;
  int line;

  static SQJStackTrace* s_pStart;
};
