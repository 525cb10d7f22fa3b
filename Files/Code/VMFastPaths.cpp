// Handlers conversion gives the commonest typed words instead of the general
// ones: arithmetic and comparison of two doubles or two ints, or of doubles
// and variables holding reals, and the duplicate of one double. They do
// exactly what the general handlers do for those types, without decoding the
// types; a variable holding anything but a real goes to the general handler.
#include <cmath>
#include <cstddef>

#include "Files/Code/Compare.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMNextInstruction.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMPlainPushes.h"

uint8_t* DoSet(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoAdd(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoSub(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoMul(uint32_t, uint8_t*, uint8_t*, VMExec*);

namespace {

// The operation of an arithmetic slot on two values of one type.
template <uint32_t Slot, typename T>
T Apply(T left, T right) {
  if constexpr (Slot == VM_OP_ADD) {
    return left + right;
  } else if constexpr (Slot == VM_OP_SUB) {
    return left - right;
  } else if constexpr (Slot == VM_OP_MUL) {
    return left * right;
  } else {
    return left / right;
  }
}

template <uint32_t Slot>
uint8_t* ArithmeticOfDoubles(uint32_t, uint8_t* sp, uint8_t*, VMExec*) {
  const auto right = VM_Read<double>(sp);
  const auto left = VM_Read<double>(sp + 8);
  VM_Write(sp + 8, Apply<Slot>(left, right));
  return sp + 8;
}

// Wrapping 32-bit arithmetic, as the general handler's.
template <uint32_t Slot>
uint8_t* ArithmeticOfInts(uint32_t, uint8_t* sp, uint8_t*, VMExec*) {
  const auto right = VM_Read<uint32_t>(sp);
  const auto left = VM_Read<uint32_t>(sp + 4);
  VM_Write(sp + 4, int32_t(Apply<Slot>(left, right)));
  return sp + 4;
}

// The double an entry of Type holds: a double, or a variable holding a real
// (false for any other kind, which the general handlers deal with).
template <uint32_t Type>
bool ReadReal(const uint8_t* at, double& value) {
  value = VM_Read<double>(at);
  if constexpr (Type == VM_TYPE_DOUBLE) {
    return true;
  } else {
    return VM_Read<uint32_t>(at + offsetof(RValue, kind)) == VALUE_REAL;
  }
}

// Stack bytes of a double or variable entry.
template <uint32_t Type>
constexpr int32_t kEntrySize = Type == VM_TYPE_DOUBLE ? 8 : 16;

// The two top entries as doubles (the right-hand one on top).
template <uint32_t Left, uint32_t Right>
bool ReadReals(const uint8_t* sp, double& left, double& right) {
  return ReadReal<Right>(sp, right) && ReadReal<Left>(sp + kEntrySize<Right>, left);
}

template <uint32_t Slot>
uint8_t* GeneralArithmetic(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  if constexpr (Slot == VM_OP_ADD) {
    return DoAdd(word, sp, operand, exec);
  } else if constexpr (Slot == VM_OP_SUB) {
    return DoSub(word, sp, operand, exec);
  } else {
    return DoMul(word, sp, operand, exec);
  }
}

// Arithmetic with a variable operand: two reals give a variable holding the
// real result.
template <uint32_t Slot, uint32_t Left, uint32_t Right>
uint8_t* ArithmeticOfReals(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  double left;
  double right;
  if (!ReadReals<Left, Right>(sp, left, right)) return GeneralArithmetic<Slot>(word, sp, operand, exec);
  RValue value;
  RValue_SetReal(&value, Apply<Slot>(left, right));
  uint8_t* top = sp + kEntrySize<Right> + kEntrySize<Left> - 16;
  VM_Write(top, value);
  return top;
}

bool Holds(uint32_t kind, double d) {
  const double e = g_KZLMathEpsilon;
  switch (kind) {
    case 1:
      return d < -e;
    case 2:
      return d <= e;
    case 3:
      return -e <= d && d <= e;
    case 4:
      return d > e || d < -e;
    case 5:
      return d >= -e;
    case 6:
      return d > e;
    default:
      return false;
  }
}

// Doubles, or variables holding reals.
template <uint32_t Left, uint32_t Right>
uint8_t* CompareReals(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  double left;
  double right;
  if (!ReadReals<Left, Right>(sp, left, right)) return DoSet(word, sp, operand, exec);
  const double d = left - right;
  if (std::isnan(d)) return DoSet(word, sp, operand, exec);  // the NaN and infinity rules
  uint8_t* top = sp + kEntrySize<Right> + kEntrySize<Left> - 4;
  VM_Write<int32_t>(top, Holds((word >> 8) & 15u, d) ? 1 : 0);
  return top;
}

uint8_t* CompareInts(uint32_t word, uint8_t* sp, uint8_t*, VMExec*) {
  const double d = double(int64_t(VM_Read<int32_t>(sp + 4)) - int64_t(VM_Read<int32_t>(sp)));
  VM_Write<int32_t>(sp + 4, Holds((word >> 8) & 15u, d) ? 1 : 0);
  return sp + 4;
}

uint8_t* DuplicateDouble(uint32_t, uint8_t* sp, uint8_t*, VMExec*) {
  VM_Write(sp - 8, VM_Read<double>(sp));
  return sp - 8;
}

constexpr uint32_t Typed(uint32_t slot, uint32_t left, uint32_t right) {
  return slot << 24 | left << 20 | right << 16;
}

uint32_t WordAt(const uint8_t* at) { return VM_Read<uint32_t>(at); }

bool IsPushDouble(uint32_t word) { return (word & 0x5FFF0000u) == 0x40000000u; }
// Add, subtract or multiply (no operand) of a double or variable below a
// double: the slot, or 0.
uint32_t ArithmeticOnDouble(uint32_t word) {
  const uint32_t left = VM_Type2(word);
  if ((word & 0x400F0000u) != 0 || (left != VM_TYPE_DOUBLE && left != VM_TYPE_VARIABLE)) return 0;
  const uint32_t slot = VM_Slot(word);
  return slot == VM_OP_ADD || slot == VM_OP_SUB || slot == VM_OP_MUL ? slot : 0;
}
// A comparison (no operand) of a double or variable below a double.
bool IsSetOnDouble(uint32_t word) {
  const uint32_t left = VM_Type2(word);
  return (word & 0x5F0F0000u) == Typed(VM_OP_SET, 0, VM_TYPE_DOUBLE) &&
         (left == VM_TYPE_DOUBLE || left == VM_TYPE_VARIABLE);
}
bool IsDupDouble(uint32_t word) { return (word & 0x1FFFFFFFu) == (VM_OP_DUP << 24 | VM_TYPE_DOUBLE << 16); }
bool IsSetDoubles(uint32_t word) {
  return (word & 0x5FFF0000u) == Typed(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_DOUBLE);
}
bool IsConditional(uint32_t word) {
  return (word & 0x40000000u) == 0 &&
         (VM_Slot(word) == VM_OP_BRANCH_TRUE || VM_Slot(word) == VM_OP_BRANCH_FALSE);
}

// Fused pairs run in the release loop only. A breakpoint word written over a
// later instruction of the pair makes the handler run its first instruction
// alone, so that the loop meets the breakpoint. They place the run after the
// words they ran by their operand's address, which the loop has at hand,
// rather than by the offset it has just written.

// The offset of the word at.
int32_t OffsetOf(const uint8_t* at, const VMExec* exec) { return int32_t(at - exec->pCode); }

// A comparison's verdict, taken by the conditional branch word at branch:
// the run goes on at its target or after it.
void ConcludeBranch(bool truth, const uint8_t* branch, VMExec* exec) {
  const uint32_t word = WordAt(branch);
  const int32_t offset = OffsetOf(branch, exec);
  exec->offs =
      truth == (VM_Slot(word) == VM_OP_BRANCH_TRUE) ? int32_t(VM_BranchTarget(word, offset)) : offset + 4;
}

// The push of a double constant alone, when the words after it cannot run
// with it.
uint8_t* PushDoubleAlone(uint8_t* sp, const uint8_t* operand) {
  VM_Write(sp - 8, VM_Read<double>(operand));
  return sp - 8;
}

// Push of a double constant, then its addition to, subtraction from or
// multiplication with the double or real variable below.
template <uint32_t Slot, uint32_t Left>
uint8_t* PushArithmetic(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const auto constant = VM_Read<double>(operand);
  double left;
  if (VM_IsBreakWord(WordAt(operand + 8)) || !ReadReal<Left>(sp, left)) return PushDoubleAlone(sp, operand);
  const double result = Apply<Slot>(left, constant);
  if constexpr (Left == VM_TYPE_DOUBLE) {
    VM_Write(sp, result);
  } else {
    RValue value;
    RValue_SetReal(&value, result);
    VM_Write(sp, value);
  }
  exec->offs = OffsetOf(operand + 12, exec);
  return sp;
}

template <uint32_t Left>
VMHandler PushArithmeticOf(uint32_t slot) {
  switch (slot) {
    case VM_OP_ADD:
      return PushArithmetic<VM_OP_ADD, Left>;
    case VM_OP_SUB:
      return PushArithmetic<VM_OP_SUB, Left>;
    default:
      return PushArithmetic<VM_OP_MUL, Left>;
  }
}

// Push of a double constant and its arithmetic with the real variable below,
// then a call of a script by number with the result among its arguments
// (f(x - 1)): the call starts as the loop would start it.
template <uint32_t Slot>
uint8_t* PushArithmeticThenCall(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  sp = PushArithmetic<Slot, VM_TYPE_VARIABLE>(word, sp, operand, exec);
  uint8_t* call = operand + 12;
  const uint32_t callWord = WordAt(call);
  // Ran alone (the push only), or a breakpoint stands on the call.
  if (exec->offs != OffsetOf(call, exec) || VM_IsBreakWord(callWord)) return sp;
  // The stack is where it was when the loop checked it before the push.
  exec->curOffs = exec->offs;
  exec->offs = exec->curOffs + 4 + int32_t(VM_OperandSize(callWord));
  exec->instructionIndex += 2;
  exec->raisedAt = nullptr;
  return DoCallKZL(callWord, sp, call + 4, exec);
}

VMHandler PushArithmeticThenCallOf(uint32_t slot) {
  switch (slot) {
    case VM_OP_ADD:
      return PushArithmeticThenCall<VM_OP_ADD>;
    case VM_OP_SUB:
      return PushArithmeticThenCall<VM_OP_SUB>;
    default:
      return PushArithmeticThenCall<VM_OP_MUL>;
  }
}

// Arithmetic with a variable operand, then the return of its result
// (return a + b): the return starts as the loop would start it.
template <uint32_t Slot, uint32_t Left, uint32_t Right>
uint8_t* ArithmeticThenReturn(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  uint8_t* ret = operand + VM_OperandSize(word);
  const uint32_t retWord = WordAt(ret);
  if (VM_IsBreakWord(retWord)) return ArithmeticOfReals<Slot, Left, Right>(word, sp, operand, exec);
  double left;
  double right;
  if (!ReadReals<Left, Right>(sp, left, right)) return GeneralArithmetic<Slot>(word, sp, operand, exec);
  RValue value;
  RValue_SetReal(&value, Apply<Slot>(left, right));
  uint8_t* top = sp + kEntrySize<Right> + kEntrySize<Left> - 16;
  VM_Write(top, value);
  // The stack only shrank since the loop checked it.
  exec->curOffs = OffsetOf(ret, exec);
  exec->offs = exec->curOffs + 4 + int32_t(VM_OperandSize(retWord));
  exec->instructionIndex += 1;
  exec->raisedAt = nullptr;
  return DoRetVariable(retWord, top, ret + 4, exec);
}

template <uint32_t Slot>
VMHandler ArithmeticThenReturnOf(uint32_t left, uint32_t right) {
  if (left == VM_TYPE_VARIABLE && right == VM_TYPE_DOUBLE)
    return ArithmeticThenReturn<Slot, VM_TYPE_VARIABLE, VM_TYPE_DOUBLE>;
  if (left == VM_TYPE_DOUBLE && right == VM_TYPE_VARIABLE)
    return ArithmeticThenReturn<Slot, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE>;
  if (left == VM_TYPE_VARIABLE && right == VM_TYPE_VARIABLE)
    return ArithmeticThenReturn<Slot, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE>;
  return nullptr;
}

// Push of a double constant, comparison of the double or real variable below
// with it, conditional branch: the test of an if or a loop. Kind is the
// comparison's (bits 8-11 of its word), fixed when the words were converted.
template <uint32_t Left, uint32_t Kind>
uint8_t* PushCompareBranch(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const uint8_t* at = operand - 4;
  const uint32_t compare = WordAt(at + 12);
  const uint32_t branch = WordAt(at + 16);
  double left;
  if (VM_IsBreakWord(compare) || VM_IsBreakWord(branch) || !ReadReal<Left>(sp, left))
    return PushDoubleAlone(sp, operand);
  const double d = left - VM_Read<double>(operand);
  if (std::isnan(d)) return PushDoubleAlone(sp, operand);  // the NaN and infinity rules
  ConcludeBranch(Holds(Kind, d), at + 16, exec);
  return VM_StartNext(sp + kEntrySize<Left>, exec);
}

// Duplicate of a double, push of a double constant, comparison of the two,
// conditional branch: the loop test of a counting loop.
template <uint32_t Kind>
uint8_t* TestDoubleAndBranch(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const uint8_t* at = operand - 4;
  const uint32_t compare = WordAt(at + 16);
  const uint32_t branch = WordAt(at + 20);
  const double d = VM_Read<double>(sp) - VM_Read<double>(at + 8);
  if (VM_IsBreakWord(WordAt(at + 4)) || VM_IsBreakWord(compare) || VM_IsBreakWord(branch) || std::isnan(d))
    return DuplicateDouble(word, sp, operand, exec);
  ConcludeBranch(Holds(Kind, d), at + 20, exec);
  return VM_StartNext(sp, exec);
}

// Push of a double constant and its arithmetic with the double below, then
// the test of a counting loop on the result (TestDoubleAndBranch): i += 1
// and i < n in one step. A breakpoint on a later word or a NaN difference
// leaves the test to the loop, as the arithmetic alone would.
template <uint32_t Slot, uint32_t Kind>
uint8_t* CountAndTest(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const uint8_t* test = operand + 12;  // the duplicate
  if (VM_IsBreakWord(WordAt(operand + 8))) return PushDoubleAlone(sp, operand);
  const double result = Apply<Slot>(VM_Read<double>(sp), VM_Read<double>(operand));
  VM_Write(sp, result);
  const double d = result - VM_Read<double>(test + 8);
  if (VM_IsBreakWord(WordAt(test)) || VM_IsBreakWord(WordAt(test + 4)) || VM_IsBreakWord(WordAt(test + 16)) ||
      VM_IsBreakWord(WordAt(test + 20)) || std::isnan(d)) {
    exec->offs = OffsetOf(test, exec);
    return sp;
  }
  ConcludeBranch(Holds(Kind, d), test + 20, exec);
  return VM_StartNext(sp, exec);
}

template <uint32_t Slot>
struct CountAndTestOf {
  template <uint32_t Kind>
  struct Of {
    static constexpr VMHandler handler = CountAndTest<Slot, Kind>;
  };
};

// A push of a whole variable (see VMPlainPushes.h) followed by the words of
// a fused handler above, which it starts with the pushed value on top. A
// real value goes straight into that handler's work without being pushed;
// anything else (or a breakpoint on a later word, or a stack the loop would
// grow before the second word) makes the push run alone, and the loop meets
// the words after it.

// The push, then a push of a double constant, a comparison of the two and a
// conditional branch (if (x < 2)).
template <int Scope, uint32_t Kind>
uint8_t* PushVariableCompareBranch(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const uint8_t* at = operand + VM_OperandSize(word);
  double real;
  if (VM_IsBreakWord(WordAt(at)) || VM_IsBreakWord(WordAt(at + 12)) || VM_IsBreakWord(WordAt(at + 16)) ||
      sp - 16 - exec->pStack < kVMStackLowWater || !vm_plain::ReadPlainReal<Scope>(operand, exec, real))
    return vm_plain::PushPlain<Scope>(word, sp, operand, exec);
  const double d = real - VM_Read<double>(at + 4);
  if (std::isnan(d)) return vm_plain::PushPlain<Scope>(word, sp, operand, exec);
  g_fInstanceNotFound = false;
  g_fIndexOutOfRange = false;
  ConcludeBranch(Holds(Kind, d), at + 16, exec);
  return VM_StartNext(sp, exec);
}

// The push, then a push of a double constant, their arithmetic and a call of
// a script by number (f(x - 1)): the call starts as the loop would start it.
template <int Scope, uint32_t Slot>
uint8_t* PushVariableArithmeticThenCall(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const uint8_t* at = operand + VM_OperandSize(word);
  uint8_t* call = const_cast<uint8_t*>(at) + 16;
  const uint32_t callWord = WordAt(call);
  double real;
  if (VM_IsBreakWord(WordAt(at)) || VM_IsBreakWord(WordAt(at + 12)) || VM_IsBreakWord(callWord) ||
      sp - 16 - exec->pStack < kVMStackLowWater || !vm_plain::ReadPlainReal<Scope>(operand, exec, real))
    return vm_plain::PushPlain<Scope>(word, sp, operand, exec);
  g_fInstanceNotFound = false;
  g_fIndexOutOfRange = false;
  RValue value;
  RValue_SetReal(&value, Apply<Slot>(real, VM_Read<double>(at + 4)));
  sp -= 16;
  VM_Write(sp, value);
  exec->curOffs = OffsetOf(call, exec);
  exec->offs = exec->curOffs + 4 + int32_t(VM_OperandSize(callWord));
  exec->instructionIndex += 3;
  exec->raisedAt = nullptr;
  // The call may raise with the argument on the stack, below the loop's
  // stack pointer.
  exec->chainedAt = sp;
  return DoCallKZL(callWord, sp, call + 4, exec);
}

template <int Scope>
VMHandler PushVariableArithmeticThenCallOf(uint32_t slot) {
  switch (slot) {
    case VM_OP_ADD:
      return PushVariableArithmeticThenCall<Scope, VM_OP_ADD>;
    case VM_OP_SUB:
      return PushVariableArithmeticThenCall<Scope, VM_OP_SUB>;
    default:
      return PushVariableArithmeticThenCall<Scope, VM_OP_MUL>;
  }
}

// The fused comparison handler H<Kind> of the comparison word's kind.
template <template <uint32_t> class Of>
VMHandler OfKind(uint32_t compare) {
  switch ((compare >> 8) & 15u) {
    case 1:
      return Of<1>::handler;
    case 2:
      return Of<2>::handler;
    case 3:
      return Of<3>::handler;
    case 4:
      return Of<4>::handler;
    case 5:
      return Of<5>::handler;
    case 6:
      return Of<6>::handler;
    default:
      return Of<0>::handler;
  }
}
template <uint32_t Kind>
struct TestDoubleOf {
  static constexpr VMHandler handler = TestDoubleAndBranch<Kind>;
};
template <uint32_t Kind>
struct PushCompareDoubleOf {
  static constexpr VMHandler handler = PushCompareBranch<VM_TYPE_DOUBLE, Kind>;
};
template <uint32_t Kind>
struct PushCompareVariableOf {
  static constexpr VMHandler handler = PushCompareBranch<VM_TYPE_VARIABLE, Kind>;
};
template <int Scope>
struct PushVariableCompare {
  template <uint32_t Kind>
  struct Of {
    static constexpr VMHandler handler = PushVariableCompareBranch<Scope, Kind>;
  };
};

template <uint32_t Slot>
VMHandler MixedOf(uint32_t left, uint32_t right) {
  if (left == VM_TYPE_VARIABLE && right == VM_TYPE_DOUBLE)
    return ArithmeticOfReals<Slot, VM_TYPE_VARIABLE, VM_TYPE_DOUBLE>;
  if (left == VM_TYPE_DOUBLE && right == VM_TYPE_VARIABLE)
    return ArithmeticOfReals<Slot, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE>;
  if (left == VM_TYPE_VARIABLE && right == VM_TYPE_VARIABLE)
    return ArithmeticOfReals<Slot, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE>;
  return nullptr;
}

// Addition, subtraction and multiplication with a variable operand.
VMHandler MixedArithmetic(uint32_t typed) {
  const uint32_t left = (typed >> 20) & 15u;
  const uint32_t right = (typed >> 16) & 15u;
  switch (VM_Slot(typed)) {
    case VM_OP_ADD:
      return MixedOf<VM_OP_ADD>(left, right);
    case VM_OP_SUB:
      return MixedOf<VM_OP_SUB>(left, right);
    case VM_OP_MUL:
      return MixedOf<VM_OP_MUL>(left, right);
    default:
      return nullptr;
  }
}

constexpr int kScriptNumberCall = 499999;  // calls the script its first argument names

// A call of a script by its number with an int operand (the words the
// conversion gives DoCallKZL).
bool IsScriptCall(const uint8_t* at) {
  const uint32_t word = WordAt(at);
  if (VM_Slot(word) != VM_OP_CALL || VM_IsBreakWord(word) || VM_Type1(word) != VM_TYPE_INT ||
      VM_OperandSize(word) < 4)
    return false;
  const auto function = VM_Read<int32_t>(at + 4);
  return function >= FUNCTION_ID_SCRIPT_BASE && function <= FUNCTION_ID_EXTENSION_BASE &&
         function != kScriptNumberCall;
}

// Addition, subtraction or multiplication with a variable operand followed
// by the return of a variable.
VMHandler ArithmeticThenReturnAt(const uint8_t* code, int64_t at, int64_t size) {
  const uint32_t word = WordAt(code + at);
  const int64_t next = at + 4 + VM_OperandSize(word);
  if (VM_IsBreakWord(word) || next + 4 > size) return nullptr;
  const uint32_t ret = WordAt(code + next);
  if (VM_IsBreakWord(ret) || VM_Slot(ret) != VM_OP_RET || VM_Type1(ret) != VM_TYPE_VARIABLE) return nullptr;
  const uint32_t left = VM_Type2(word);
  const uint32_t right = VM_Type1(word);
  switch (VM_Slot(word)) {
    case VM_OP_ADD:
      return ArithmeticThenReturnOf<VM_OP_ADD>(left, right);
    case VM_OP_SUB:
      return ArithmeticThenReturnOf<VM_OP_SUB>(left, right);
    case VM_OP_MUL:
      return ArithmeticThenReturnOf<VM_OP_MUL>(left, right);
    default:
      return nullptr;
  }
}

// The test of a counting loop at at (see TestDoubleAndBranch).
bool IsLoopTest(const uint8_t* code, int64_t at, int64_t size) {
  return at + 24 <= size && IsDupDouble(WordAt(code + at)) && IsPushDouble(WordAt(code + at + 4)) &&
         IsSetDoubles(WordAt(code + at + 16)) && IsConditional(WordAt(code + at + 20));
}

VMHandler CountAndTestOfSlot(uint32_t slot, uint32_t compare) {
  switch (slot) {
    case VM_OP_ADD:
      return OfKind<CountAndTestOf<VM_OP_ADD>::template Of>(compare);
    case VM_OP_SUB:
      return OfKind<CountAndTestOf<VM_OP_SUB>::template Of>(compare);
    default:
      return OfKind<CountAndTestOf<VM_OP_MUL>::template Of>(compare);
  }
}

// A whole-variable push of Scope at at, followed by a push of a double
// constant and a comparison and branch or an arithmetic and script call.
template <int Scope>
VMHandler PushVariableThen(const uint8_t* code, int64_t at, int64_t size) {
  const int64_t next = at + 4 + VM_OperandSize(WordAt(code + at));
  if (next + 20 > size || !IsPushDouble(WordAt(code + next))) return nullptr;
  const uint32_t second = WordAt(code + next + 12);
  const uint32_t slot = ArithmeticOnDouble(second);
  if (slot != 0 && VM_Type2(second) == VM_TYPE_VARIABLE && next + 24 <= size &&
      IsScriptCall(code + next + 16))
    return PushVariableArithmeticThenCallOf<Scope>(slot);
  if (IsSetOnDouble(second) && VM_Type2(second) == VM_TYPE_VARIABLE &&
      IsConditional(WordAt(code + next + 16)))
    return OfKind<PushVariableCompare<Scope>::template Of>(second);
  return nullptr;
}

VMHandler PushVariableThenAt(const uint8_t* code, int64_t at, int64_t size) {
  const uint32_t word = WordAt(code + at);
  if ((word & 0x40000000u) == 0 || at + 4 + VM_OperandSize(word) > size) return nullptr;
  switch (vm_plain::ScopeOf(word, code + at + 4)) {
    case OWNER_SELF:
      return PushVariableThen<OWNER_SELF>(code, at, size);
    case VM_SCOPE_LOCAL:
      return PushVariableThen<VM_SCOPE_LOCAL>(code, at, size);
    case VM_SCOPE_ARGUMENTS:
      return PushVariableThen<VM_SCOPE_ARGUMENTS>(code, at, size);
    default:
      return nullptr;
  }
}

}  // namespace

VMHandler VM_FusedHandler(const uint8_t* code, int64_t at, int64_t size) {
  const uint32_t word = WordAt(code + at);
  if (VMHandler push = VM_FusedVariablePush(code, at, size)) return push;
  if (VMHandler push = PushVariableThenAt(code, at, size)) return push;
  if (VMHandler operation = ArithmeticThenReturnAt(code, at, size)) return operation;
  if (IsPushDouble(word) && at + 16 <= size) {
    const uint32_t next = WordAt(code + at + 12);
    const uint32_t slot = ArithmeticOnDouble(next);
    if (slot != 0 && VM_Type2(next) == VM_TYPE_VARIABLE && at + 24 <= size && IsScriptCall(code + at + 16))
      return PushArithmeticThenCallOf(slot);
    if (slot != 0 && VM_Type2(next) == VM_TYPE_DOUBLE && IsLoopTest(code, at + 16, size))
      return CountAndTestOfSlot(slot, WordAt(code + at + 32));
    if (slot != 0)
      return VM_Type2(next) == VM_TYPE_DOUBLE ? PushArithmeticOf<VM_TYPE_DOUBLE>(slot)
                                              : PushArithmeticOf<VM_TYPE_VARIABLE>(slot);
    if (at + 20 <= size && IsSetOnDouble(next) && IsConditional(WordAt(code + at + 16)))
      return VM_Type2(next) == VM_TYPE_DOUBLE ? OfKind<PushCompareDoubleOf>(next)
                                              : OfKind<PushCompareVariableOf>(next);
  }
  if (IsLoopTest(code, at, size)) return OfKind<TestDoubleOf>(WordAt(code + at + 16));
  return nullptr;
}

VMHandler VM_FastHandler(uint32_t word) {
  // The opcode's unexamined bits (29, 31) and the low half vary freely.
  const uint32_t typed = word & 0x1FFF0000u;
  switch (typed) {
    case Typed(VM_OP_ADD, VM_TYPE_DOUBLE, VM_TYPE_DOUBLE):
      return ArithmeticOfDoubles<VM_OP_ADD>;
    case Typed(VM_OP_SUB, VM_TYPE_DOUBLE, VM_TYPE_DOUBLE):
      return ArithmeticOfDoubles<VM_OP_SUB>;
    case Typed(VM_OP_MUL, VM_TYPE_DOUBLE, VM_TYPE_DOUBLE):
      return ArithmeticOfDoubles<VM_OP_MUL>;
    case Typed(VM_OP_DIV, VM_TYPE_DOUBLE, VM_TYPE_DOUBLE):
      return ArithmeticOfDoubles<VM_OP_DIV>;
    case Typed(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_INT):
      return ArithmeticOfInts<VM_OP_ADD>;
    case Typed(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_INT):
      return ArithmeticOfInts<VM_OP_SUB>;
    case Typed(VM_OP_MUL, VM_TYPE_INT, VM_TYPE_INT):
      return ArithmeticOfInts<VM_OP_MUL>;
    case Typed(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_DOUBLE):
      return CompareReals<VM_TYPE_DOUBLE, VM_TYPE_DOUBLE>;
    case Typed(VM_OP_SET, VM_TYPE_VARIABLE, VM_TYPE_DOUBLE):
      return CompareReals<VM_TYPE_VARIABLE, VM_TYPE_DOUBLE>;
    case Typed(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE):
      return CompareReals<VM_TYPE_DOUBLE, VM_TYPE_VARIABLE>;
    case Typed(VM_OP_SET, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE):
      return CompareReals<VM_TYPE_VARIABLE, VM_TYPE_VARIABLE>;
    case Typed(VM_OP_SET, VM_TYPE_INT, VM_TYPE_INT):
      return CompareInts;
    default:
      break;
  }
  if (VMHandler mixed = MixedArithmetic(typed)) return mixed;
  if ((word & 0x1FFFFFFFu) == (VM_OP_DUP << 24 | VM_TYPE_DOUBLE << 16)) return DuplicateDouble;
  return nullptr;
}
