// The two-operand value instructions: arithmetic, bitwise logic and shifts.
// Operand 1 is the top entry (the right-hand side), operand 2 the entry
// below it (the left-hand side); both are replaced by the result. Errors are
// raised before the stack changes, so a run that is unwound by one still
// holds the entries its shape says.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Code/NumberParse.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMVerify.h"
#include "Files/Code/ValueSizeLimits.h"

namespace {

// Packs both types into one number, left in the high hex digit and right in the low one: left 2
// with right 6 gives 0x26. Types must lie in 0 to 15, and Binary lets no negative one through.
uint32_t PairOf(const VMOperand& left, const VMOperand& right) {
  return uint32_t(left.type) * 16 + uint32_t(right.type);
}

// An int keeps just its low 32 bits, sign-extended, so callers may compute in 64 bits and let the
// wrap happen here: 2147483647 + 1 becomes -2147483648. Callers that learn the type at run time
// fill both d and i.
VMOperand Number(int32_t type, double d, int64_t i) {
  VMOperand value;
  value.type = type;
  value.d = d;
  value.i = type == VM_TYPE_INT ? int64_t(int32_t(uint32_t(i))) : i;
  return value;
}

// The result after a VM_Error that returns, so that Binary still has an operand to store.
VMOperand None() { return VMOperand{}; }

// The result type of two number operands: double when a double is involved,
// int for two ints, long otherwise.
int32_t NumberType(const VMOperand& left, const VMOperand& right) {
  if (left.type == VM_TYPE_DOUBLE || right.type == VM_TYPE_DOUBLE) return VM_TYPE_DOUBLE;
  if (left.type == VM_TYPE_INT && right.type == VM_TYPE_INT) return VM_TYPE_INT;
  return VM_TYPE_LONG;
}

// Integer arithmetic wraps (two's complement), as the 32- and 64-bit
// machine operations do.
int64_t Wrap(uint64_t value) { return int64_t(value); }

// The text must be a QJAlloc block with a terminator that length leaves out. It is handed to the
// RefString, so callers neither free nor reuse it.
VMOperand StringResult(char* text, int64_t length) {
  VMOperand value;
  value.type = VM_TYPE_STRING;
  value.s = RefString::Adopt(text, uint32_t(length));
  return value;
}

// What a text too long for a string gives when its error is suppressed.
VMOperand EmptyStringResult() {
  auto* text = static_cast<char*>(QJAlloc(1));
  text[0] = '\0';
  return StringResult(text, 0);
}

VMOperand Concat(const VMOperand& left, const VMOperand& right) {
  const size_t a = std::strlen(left.Text());
  const size_t b = std::strlen(right.Text());
  QJCheckStringLength(int64_t(a + b));
  // Reached with a text too long only when the check above returned instead of raising; the block
  // for the joined text must not be allocated then.
  if (int64_t(a + b) > QJStringLengthLimit()) return EmptyStringResult();
  auto* text = static_cast<char*>(QJAlloc(a + b + 1));
  std::memcpy(text, left.Text(), a);
  // The extra byte brings the right text's terminator along: "ab" and "cde" fill a block of 6.
  std::memcpy(text + a, right.Text(), b + 1);
  return StringResult(text, int64_t(a + b));
}

VMOperand Repeat(int64_t times, const VMOperand& piece) {
  const size_t length = std::strlen(piece.Text());
  // A negative count or an empty piece gives an empty text. It also makes total 0, so the fill
  // loop below, which could not advance with an empty piece, never starts.
  if (times <= 0 || length == 0) times = 0;
  // A huge count saturates instead of wrapping; a text too long raises and,
  // with errors suppressed, gives an empty text instead of being allocated.
  const int64_t per = std::max<int64_t>(int64_t(length), 1);
  // The division tests for overflow before multiplying, and per is at least 1 so that an empty
  // piece does not divide by zero.
  const int64_t total = times > INT64_MAX / per ? INT64_MAX : times * int64_t(length);
  QJCheckStringLength(total);
  if (total > QJStringLengthLimit()) return EmptyStringResult();
  auto* text = static_cast<char*>(QJAlloc(size_t(total) + 1));
  // The copies double what is filled, so a long text takes a few dozen copies
  // rather than one per repetition.
  if (total > 0) std::memcpy(text, piece.Text(), length);
  // "abc" five times makes 15 bytes: filled goes 3, 6, 12, 15. A chunk is never longer than what
  // is filled, so source and destination do not overlap.
  for (int64_t filled = int64_t(length); filled < total;) {
    const int64_t chunk = std::min(filled, total - filled);
    std::memcpy(text + filled, text, size_t(chunk));
    filled += chunk;
  }
  text[total] = '\0';
  return StringResult(text, total);
}

// A string on the right of a number is parsed and added, two strings are joined, and the remaining
// pairs add as numbers. Binary has already turned away pairs that have no result type.
VMOperand Add(const VMOperand& left, const VMOperand& right, VMExec*) {
  switch (PairOf(left, right)) {
    case 0x06: {
      // The parsed value is cut to a whole number and narrowed to 32 bits before the sum, so 1.5
      // plus "2.7" gives 3.5.
      double parsed = 0;
      if (!tryParseDouble(right.Text(), &parsed))
        QJError("unable to convert string \"%s\" to float", right.Text());
      // The text's value counts as a whole number.
      return Number(VM_TYPE_DOUBLE, left.d + double(int32_t(VM_TruncToInt64(parsed))), 0);
    }
    case 0x26:
    case 0x36: {
      int64_t parsed = 0;
      if (!tryParseInt64(right.Text(), &parsed))
        QJError("unable to convert string \"%s\" to int64", right.Text());
      // The result keeps the left operand's type. The sum is unsigned because signed overflow is
      // undefined, and Number narrows it when that type is int.
      return Number(left.type, 0, Wrap(uint64_t(left.i) + uint64_t(parsed)));
    }
    case 0x66:
      return Concat(left, right);
    default:
      break;
  }
  const int32_t type = NumberType(left, right);
  if (type == VM_TYPE_DOUBLE) return Number(type, VM_AsDouble(left) + VM_AsDouble(right), 0);
  return Number(type, 0, Wrap(uint64_t(left.i) + uint64_t(right.i)));
}

// Strings need no case here, because Binary has turned them into doubles by now.
VMOperand Sub(const VMOperand& left, const VMOperand& right, VMExec*) {
  const int32_t type = NumberType(left, right);
  if (type == VM_TYPE_DOUBLE) return Number(type, VM_AsDouble(left) - VM_AsDouble(right), 0);
  return Number(type, 0, Wrap(uint64_t(left.i) - uint64_t(right.i)));
}

VMOperand Mul(const VMOperand& left, const VMOperand& right, VMExec*) {
  const uint32_t pair = PairOf(left, right);
  // The count stands on the left and the text on the right: 3 times "ab" gives "ababab". A double
  // count loses its fraction, so 2.9 repeats twice.
  if (pair == 0x06) return Repeat(int32_t(VM_TruncToInt64(left.d)), right);
  if (pair == 0x26) return Repeat(int32_t(left.i), right);
  const int32_t type = NumberType(left, right);
  if (type == VM_TYPE_DOUBLE) return Number(type, VM_AsDouble(left) * VM_AsDouble(right), 0);
  return Number(type, 0, Wrap(uint64_t(left.i) * uint64_t(right.i)));
}

// Integer quotient that gives the wrapped value for the smallest integer
// divided by -1 instead of trapping.
int64_t Quotient(int64_t left, int64_t right, bool is32) {
  // Negating as unsigned avoids the overflow: the smallest int divided by -1 comes back as
  // -2147483648. A right side of 0 must be ruled out by the caller.
  if (right == -1) return is32 ? int64_t(int32_t(0u - uint32_t(left))) : Wrap(0u - uint64_t(left));
  return left / right;
}

VMOperand Div(const VMOperand& left, const VMOperand& right, VMExec* exec) {
  const int32_t type = NumberType(left, right);
  // Doubles divide without a zero test, so 1.0 / 0.0 gives infinity; only the integer path below
  // raises. Integers round toward zero, -7 / 2 giving -3.
  if (type == VM_TYPE_DOUBLE) return Number(type, VM_AsDouble(left) / VM_AsDouble(right), 0);
  if (right.i == 0) {
    VM_Error(exec, "DoDiv :: Divide by zero");
    return None();
  }
  return Number(type, 0, Quotient(left.i, right.i, type == VM_TYPE_INT));
}

// Gives the whole quotient, where Mod gives what is left over: 7 and 2 make 3 here and 1 there.
// Double operands are truncated first, but the result type is still double.
VMOperand Rem(const VMOperand& left, const VMOperand& right, VMExec* exec) {
  const int32_t type = NumberType(left, right);
  const int64_t a = left.type == VM_TYPE_DOUBLE ? VM_TruncToInt64(left.d) : left.i;
  const int64_t b = right.type == VM_TYPE_DOUBLE ? VM_TruncToInt64(right.d) : right.i;
  // Tested after truncation, so a divisor of 0.5 counts as zero and raises.
  if (b == 0) {
    VM_Error(exec, "DoRem :: Divide by zero");
    return None();
  }
  const int64_t quotient = Quotient(a, b, false);
  // Both fields are filled because the type may be double or an integer. For two ints the 64-bit
  // quotient is narrowed by Number, which gives the same wrap as a 32-bit division.
  return Number(type, double(quotient), quotient);
}

VMOperand Mod(const VMOperand& left, const VMOperand& right, VMExec* exec) {
  const int32_t type = NumberType(left, right);
  if (type == VM_TYPE_DOUBLE) {
    const double divisor = VM_AsDouble(right);
    // A divisor this close to zero counts as zero. Otherwise fmod takes the sign of the left side,
    // so -7.0 and 3.0 give -1.0.
    if (std::fabs(divisor) < 1e-10) {
      VM_Error(exec, "DoMod :: Divide by zero");
      return None();
    }
    return Number(type, std::fmod(VM_AsDouble(left), divisor), 0);
  }
  if (right.i == 0) {
    VM_Error(exec, "DoMod :: Divide by zero");
    return None();
  }
  // Any integer modulo -1 is 0, and answering it directly avoids the overflow of the smallest
  // integer % -1, which can trap.
  return Number(type, 0, right.i == -1 ? 0 : left.i % right.i);
}

int64_t AsBits(const VMOperand& value) {
  return value.type == VM_TYPE_DOUBLE ? VM_TruncToInt64(value.d) : value.i;
}

VMOperand Bitwise(uint32_t slot, const VMOperand& left, const VMOperand& right) {
  const uint32_t pair = PairOf(left, right);
  const int64_t a = AsBits(left);
  const int64_t b = AsBits(right);
  // This pair combines truth values, not bits: 2 AND 1 gives 1 here, while the bitwise path below
  // would give 0.
  if (pair == 0x44) {
    const bool x = a != 0;
    const bool y = b != 0;
    const bool truth = slot == VM_OP_AND ? (x && y) : slot == VM_OP_OR ? (x || y) : (x != y);
    return Number(VM_TYPE_BOOL, 0, truth ? 1 : 0);
  }
  const int64_t bits = slot == VM_OP_AND ? (a & b) : slot == VM_OP_OR ? (a | b) : (a ^ b);
  // The same lookup Binary has already found to be non-negative for these types. Since it may name
  // double or an integer type, bits goes into both fields.
  const int32_t type = VM_BinaryResult(slot, uint32_t(left.type), uint32_t(right.type));
  return Number(type, double(bits), bits);
}

VMOperand Shift(uint32_t slot, const VMOperand& left, const VMOperand& right) {
  const int64_t value = AsBits(left);
  const int64_t count = AsBits(right);
  int64_t bits;
  // An int shifted by an int or a double works in 32 bits; every other pair, an int shifted by a
  // long included, works in 64.
  if (left.type == VM_TYPE_INT && (right.type == VM_TYPE_INT || right.type == VM_TYPE_DOUBLE)) {
    const auto narrow = int32_t(uint32_t(value));
    // The mask keeps the count in range, as shifting by the full width or more is undefined: 1
    // shifted left by 33 gives 2. The left shift runs unsigned for the same reason, while the
    // right shift keeps the sign, -8 by 1 giving -4.
    const uint32_t by = uint32_t(count) & 31u;
    bits = slot == VM_OP_SHL ? int32_t(uint32_t(narrow) << by) : (narrow >> by);
  } else {
    const uint32_t by = uint32_t(count) & 63u;
    bits = slot == VM_OP_SHL ? int64_t(uint64_t(value) << by) : (value >> by);
  }
  // Chosen apart from the width above: an int shifted by a double is computed in 32 bits but
  // yields a double.
  const int32_t type = NumberType(left, right);
  return Number(type, double(bits), bits);
}

// Both shifts fall to the default, and Shift tells them apart by slot, so a new operation needs
// its own case here and in NameOf.
VMOperand Compute(uint32_t slot, const VMOperand& left, const VMOperand& right, VMExec* exec) {
  switch (slot) {
    case VM_OP_ADD:
      return Add(left, right, exec);
    case VM_OP_SUB:
      return Sub(left, right, exec);
    case VM_OP_MUL:
      return Mul(left, right, exec);
    case VM_OP_DIV:
      return Div(left, right, exec);
    case VM_OP_REM:
      return Rem(left, right, exec);
    case VM_OP_MOD:
      return Mod(left, right, exec);
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
      return Bitwise(slot, left, right);
    default:
      return Shift(slot, left, right);
  }
}

const char* NameOf(uint32_t slot) {
  switch (slot) {
    case VM_OP_ADD:
      return "DoAdd";
    case VM_OP_SUB:
      return "DoSub";
    case VM_OP_MUL:
      return "DoMul";
    case VM_OP_DIV:
      return "DoDiv";
    case VM_OP_REM:
      return "DoRem";
    case VM_OP_MOD:
      return "DoMod";
    case VM_OP_AND:
      return "DoAnd";
    case VM_OP_OR:
      return "DoOr";
    case VM_OP_XOR:
      return "DoXor";
    case VM_OP_SHL:
      return "DoShl";
    default:
      return "DoShr";
  }
}

// Subtraction, division and the remainders read strings as doubles.
void StringToDouble(VMOperand* value, VMExec* exec, const char* name) {
  // Other types pass through unchanged. A string that fails to convert reports the error, and if
  // that returns, the operand is still made a double so that the type check in Binary sees a
  // number.
  if (value->type != VM_TYPE_STRING) return;
  bool failed = false;
  const double number = ConvertStringToDouble(value->Text(), true, &failed);
  if (failed) VM_Error(exec, "%s :: Execution Engine - Cannot operate on string type", name);
  value->type = VM_TYPE_DOUBLE;
  value->d = number;
}

// Loads both operands, computes, and only then releases the entries and stores the result. An
// error raised along the way therefore finds the stack as it was. The entry types come from the
// instruction word, while the computation goes by the types of the loaded operands.
uint8_t* Binary(uint32_t slot, uint32_t word, uint8_t* sp, VMExec* exec) {
  const char* name = NameOf(slot);
  const uint32_t t1 = VM_Type1(word);
  const uint32_t t2 = VM_Type2(word);
  const int32_t s1 = ParamSizeOnStack(t1);
  const int32_t s2 = ParamSizeOnStack(t2);
  VMOperand right = VM_LoadOperand(sp, t1, exec, name, 1);
  VMOperand left = VM_LoadOperand(sp + s1, t2, exec, name, 2);
  VMOperand result;
  // A negative type means there is no usable operand; the computation is skipped and the default
  // result is stored, so the stack still takes its expected shape.
  if (left.type >= 0 && right.type >= 0) {
    // Converted before the check below, which would otherwise be asked about the string type.
    if (slot == VM_OP_SUB || slot == VM_OP_DIV || slot == VM_OP_REM || slot == VM_OP_MOD) {
      StringToDouble(&right, exec, name);
      StringToDouble(&left, exec, name);
    }
    if (VM_BinaryResult(slot, uint32_t(left.type), uint32_t(right.type)) < 0) {
      VM_Error(exec, slot == VM_OP_SUB ? "DoSub:: Execution Error" : "%s :: Execution Error", name);
    } else {
      result = Compute(slot, left, right, exec);
    }
  }
  // Released by the word's types, not the operands', which StringToDouble may have changed. This
  // has to follow Compute, which still reads the operands' texts.
  VM_ReleaseEntry(sp, t1);
  VM_ReleaseEntry(sp + s1, t2);
  const uint32_t stackType = VM_BinaryStackType(slot, t2, t1);
  // The result ends where the left entry ended, so its start depends on its size: entries of 4 and
  // 16 bytes with a 16-byte result put the top at sp + 4.
  uint8_t* top = sp + s1 + s2 - ParamSizeOnStack(stackType);
  VM_StoreEntry(top, stackType, result);
  return top;
}

}  // namespace

// Gives each operation a function with the shared handler signature; the unnamed operand pointer
// is not used.
#define VM_BINARY_HANDLER(Name, Slot) \
  uint8_t* Name(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) { return Binary(Slot, word, sp, exec); }

VM_BINARY_HANDLER(DoAdd, VM_OP_ADD)
VM_BINARY_HANDLER(DoSub, VM_OP_SUB)
VM_BINARY_HANDLER(DoMul, VM_OP_MUL)
VM_BINARY_HANDLER(DoDiv, VM_OP_DIV)
VM_BINARY_HANDLER(DoRem, VM_OP_REM)
VM_BINARY_HANDLER(DoMod, VM_OP_MOD)
VM_BINARY_HANDLER(DoAnd, VM_OP_AND)
VM_BINARY_HANDLER(DoOr, VM_OP_OR)
VM_BINARY_HANDLER(DoXor, VM_OP_XOR)
VM_BINARY_HANDLER(DoShl, VM_OP_SHL)
VM_BINARY_HANDLER(DoShr, VM_OP_SHR)
