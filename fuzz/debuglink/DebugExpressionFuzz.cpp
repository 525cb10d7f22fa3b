// Fuzzed compiled expressions from the debugger through reading, patching and
// the interpreter: watch requests, breakpoint conditions and breakpoint
// lists. Blocks whose offsets leave the code, or whose code the interpreter's
// check refuses, must never run; whatever runs must leave the settings and
// the debug strings as it found them.
//
// A block may loop for ever, as game code may; inputs whose code holds a
// branch are left out so that a run always ends.
//
// Input: byte 0 picks the form (0: a watch request, 1: a condition block,
// 2: a breakpoint list after its 16-byte head); the rest is its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMExec.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Debug/DebugExpression.h"
#include "Files/Debug/DebugReports.h"

namespace {

bool HasBranch(const DebugExpression& expression) {
  for (size_t at = 0; at + 4 <= expression.code.size(); at += 4) {
    uint32_t word = 0;
    std::memcpy(&word, expression.code.data() + at, 4);
    const uint32_t opcode = (word >> 24) & 0x1F;
    if (opcode == VM_OP_BRANCH || opcode == VM_OP_BRANCH_TRUE || opcode == VM_OP_BRANCH_FALSE) return true;
  }
  return false;
}

// False when a block the input would run may loop.
bool Ends(uint8_t form, const uint8_t* data, size_t size) {
  DbgReader in(data, size);
  DebugExpression expression;
  if (form == 1)
    return !Debug_ReadExpression(in, DebugExpressionUse::kBreakCondition, expression) ||
           !HasBranch(expression);
  if (form != 0) return true;
  uint32_t count = 0;
  if (!in.U32(count)) return true;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    DebugExpression watch;
    if (!in.U32(id) || !Debug_ReadExpression(in, DebugExpressionUse::kWatch, watch)) return true;
    if (HasBranch(watch)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    g_fInhibitDefaultOutput = true;
    VM::Init();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t form = data[0] % 3;
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  if (!Ends(form, rest, length)) return 0;
  const bool suppress = g_fSuppressErrors;
  const bool display = option_displayerrors;
  if (form == 0) {
    std::vector<uint8_t> reply;
    DbgWriter out(reply);
    DbgReader in(rest, length);
    Debug_GetWatches(in, out);
    if (reply.size() < 4) std::abort();
  } else if (form == 1) {
    Debug_ExecuteBreakCondition(rest, uint32_t(length));
  } else {
    std::vector<uint8_t> packet(16, 0);
    packet.insert(packet.end(), rest, rest + length);
    Debug_SetBreakpoints(packet.data(), int(packet.size()));
    VM::ResetBreakpoints();
    Debug_ForgetBreakpointConditions();
  }
  if (g_fSuppressErrors != suppress || option_displayerrors != display || g_pCurrentExec != nullptr ||
      VM_DebugString(0) != nullptr)
    std::abort();
  Code_Error_Occured = false;
  return 0;
}
