// Commands 9 (breakpoint lists) and 10 (watches), and the conditions the
// interpreter asks for when it meets a breakpoint.
#include <map>
#include <memory>

#include "Files/Base/Setting.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMExec.h"
#include "Files/Debug/DebugExpression.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugReports.h"
#include "Files/Debug/DebugValues.h"

namespace {

// The condition blocks the interpreter's breakpoint table points at, by
// address. A block lives until its breakpoint is cleared or replaced.
std::map<uint32_t*, std::unique_ptr<uint8_t[]>>& Conditions() {
  static std::map<uint32_t*, std::unique_ptr<uint8_t[]>> conditions;
  return conditions;
}

void SetBreakPoint(uint64_t address, uint32_t enable, uint32_t length, std::unique_ptr<uint8_t[]> condition) {
  auto* word = reinterpret_cast<uint32_t*>(uintptr_t(address));
  // Clearing first lets a repeated address take its new condition (the
  // table ignores a second set) before the old block goes.
  VM::ClearBreakpoint(word);
  Conditions().erase(word);
  if (enable == 0) return;
  // The table refuses an address that is not an instruction of loaded code.
  VM::SetBreakpoint(word, length, condition.get());
  if (VM::GetBreakpoint(word) != nullptr && condition != nullptr) Conditions()[word] = std::move(condition);
}

}  // namespace

void Debug_SetBreakpoints(const uint8_t* packet, int length) {
  if (packet == nullptr || length < 16) return;
  DbgReader in(packet, size_t(length));
  in.Skip(16);
  uint32_t count = 0;
  if (!in.U32(count)) return;
  bDebug_GotBreakpoints = true;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t address = 0;
    uint32_t enable = 0;
    uint32_t conditionLength = 0;
    if (!in.U64(address) || !in.U32(enable) || !in.U32(conditionLength) || conditionLength > in.Left())
      return;
    std::unique_ptr<uint8_t[]> condition;
    if (conditionLength > 0) {
      condition = std::make_unique<uint8_t[]>(conditionLength);
      in.Bytes(condition.get(), conditionLength);
    }
    SetBreakPoint(address, enable, conditionLength, std::move(condition));
  }
}

void Debug_ForgetBreakpointConditions() { Conditions().clear(); }

bool Debug_GetWatches(DbgReader& in, DbgWriter& out) {
  uint32_t count = 0;
  if (!in.U32(count)) {
    out.U32(0);
    return false;
  }
  const size_t countAt = out.Placeholder();
  VMExec* const arrived = g_pCurrentExec;
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    DebugExpression expression;
    if (!in.U32(id) || !Debug_ReadExpression(in, DebugExpressionUse::kWatch, expression)) {
      out.Patch(countAt, written);
      return false;
    }
    RValue result;
    RValue_SetUnset(&result);
    g_pCurrentExec = arrived;
    if (expression.namesResolved) {
      Debug_RunExpression(expression, &result);
    } else {
      Debug_RunExpression(DebugExpression{{}, {}, true, false}, &result);  // the refusal answer
    }
    out.U32(id);
    VM::WriteRValueToBuffer(&result, out);
    FREE_RValue(&result);
    ++written;
  }
  g_pCurrentExec = arrived;
  out.Patch(countAt, written);
  return true;
}

double Debug_ExecuteBreakCondition(const uint8_t* condition, uint32_t length) {
  DbgReader in(condition, length);
  DebugExpression expression;
  RValue result;
  RValue_SetUnset(&result);
  // An unknown name would patch a bad id into the code: the condition counts
  // as failed, which stops at the breakpoint, as an error does.
  if (condition == nullptr || !Debug_ReadExpression(in, DebugExpressionUse::kBreakCondition, expression) ||
      !expression.namesResolved) {
    Code_Error_Occured = true;
    return 0.0;
  }
  VMExec* const entered = g_pCurrentExec;
  const bool ran = Debug_RunExpression(expression, &result);
  g_pCurrentExec = entered;
  double value = 0.0;
  if (ran) {
    // A value that is no number reads as 0 (runs on) rather than raising.
    Setting<bool> quiet(g_fSuppressErrors, true);
    try {
      value = REAL_RValue_Ex(&result);
    } catch (...) {
      value = 0.0;
    }
  }
  FREE_RValue(&result);
  if (!ran) Code_Error_Occured = true;
  return value;
}
