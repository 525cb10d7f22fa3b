// Expressions the debugger compiles itself: a block of interpreter bytecode
// with the names it uses and the offsets where their ids go. The runner
// patches the ids in and runs the code in the stopped frame (watches and
// breakpoint conditions).
//
// Everything in a block comes from the peer: every offset must name a whole
// word inside the code, and the code must pass the interpreter's checks;
// a block that breaks either is never run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Debug/DebugWire.h"

struct DebugExpression {
  std::vector<uint8_t> code;
  std::vector<std::string> texts;
  bool namesResolved = true;  // false: a variable or function name is unknown
  bool offsetsValid = true;   // false: an offset lies off the code's words
};

// Where a function reference's id goes: at the offset itself in a watch,
// at offset + 4 in a break condition (the debugger compiles them apart).
enum class DebugExpressionUse { kWatch, kBreakCondition };

// Reads and patches one block. False when the request ends inside it.
bool Debug_ReadExpression(DbgReader& in, DebugExpressionUse use, DebugExpression& expression);

// The answer for anything that cannot be evaluated.
constexpr const char* kUnableToEvaluate = "Unable to evaluate";

// Runs a patched block in the current frame (or with the dummy instance as
// self and other and fresh locals when there is none); errors are
// suppressed and answer kUnableToEvaluate. False when the code raised an
// error or was refused. result receives the value (it is freed first).
bool Debug_RunExpression(const DebugExpression& expression, RValue* result);

// The instance watches run on between steps (made at the first use).
CInstance* Debug_DummyInstance();
// Frees it (shutdown, tests).
void Debug_FreeDummyInstance();
