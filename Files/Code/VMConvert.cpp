// Conversion between stack entry types, negation and bitwise not.
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "Files/Code/NumberParse.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"

namespace {

// Rewrites the top stack entry as another type, or as its negation or bitwise complement. DoConv
// reads the entry into a VMOperand through ConversionSource, passes it to Convert, or takes
// Fallback after an error, and stores the result so that the entry's end stays in place while sp
// moves by the difference in size. DoNeg and DoNot work on the entry directly and turn strings
// into reals through StringNumber. Throughout, a string's count either moves into the new entry or
// is dropped before the slot is overwritten.
int32_t TruncToInt32(double value) {
  const int64_t wide = VM_TruncToInt64(value);
  // Out-of-range values are clamped, not wrapped: 3000000000.0 gives 2147483647.
  if (wide > INT32_MAX) return INT32_MAX;
  if (wide < INT32_MIN) return INT32_MIN;
  return int32_t(wide);
}

RefString* NewText(const char* text) { return RefString::CreateCopy(text); }

// The source of a conversion as a typed operand (variables mapped by kind);
// type -1 after an error. A string source keeps its count in value.s.
VMOperand ConversionSource(const uint8_t* at, uint32_t type, uint32_t target, VMExec* exec) {
  if (type != VM_TYPE_VARIABLE) return VM_LoadOperand(at, type, exec, "DoConv", 1);
  const auto variable = VM_Read<RValue>(at);
  VMOperand value;
  switch (variable.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // A bool variable is treated as a real from here on, so one holding 1 converts to the text
      // "1", whereas a bool stack entry becomes "true".
      value.type = VM_TYPE_DOUBLE;
      value.d = variable.val;
      return value;
    case VALUE_STRING:
      value.type = VM_TYPE_STRING;
      // The pointer is taken without adding a count; DoConv decides later whether the entry's
      // count moves or is released.
      value.s = variable.pRefString;
      return value;
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64:
      value.type = VM_TYPE_LONG;
      value.i = variable.v64;
      return value;
    case VALUE_INT32:
    case VALUE_REF:
      value.type = VM_TYPE_INT;
      value.i = int32_t(uint32_t(variable.v64));
      return value;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      // Undefined and null can be converted to bool only; other targets end the conversion with an
      // error.
      if (target == VM_TYPE_BOOL) {
        value.type = VM_TYPE_BOOL;
        return value;
      }
      VM_Error(exec, "DoConv :1: illegal undefined/null use");
      return value;
    case VALUE_ARRAY:
      VM_Error(exec, "DoConv :1: illegal array use");
      return value;
    case VALUE_UNSET:
      VM_Error(exec, "DoConv :1: Could not find variable");
      return value;
    default:
      VM_Error(exec, "DoConv :1: Malformed variable");
      return value;
  }
}

// Integer, long and bool operands all live in i. Longs beyond 2^53 are rounded to the nearest
// double.
double AsDouble(const VMOperand& value) {
  switch (value.type) {
    case VM_TYPE_DOUBLE:
      return value.d;
    case VM_TYPE_FLOAT:
      return double(value.f);
    default:
      return double(value.i);
  }
}

const char* TextOf(const VMOperand& value) { return value.Text(); }

// The converted value (type = target), or type -1 when the pair has none.
VMOperand Convert(const VMOperand& from, uint32_t target) {
  VMOperand to;
  to.type = int32_t(target);
  bool failed = false;
  const bool isString = from.type == VM_TYPE_STRING;
  switch (target) {
    case VM_TYPE_DOUBLE:
      // A float source counts as a whole number.
      to.d = isString                     ? ConvertStringToDouble(TextOf(from), true, &failed)
             : from.type == VM_TYPE_FLOAT ? std::trunc(double(from.f))
                                          : AsDouble(from);
      if (from.type == VM_TYPE_BOOL) to.d = from.i != 0 ? 1.0 : 0.0;
      return to;
    case VM_TYPE_FLOAT:
      to.f = float(isString ? ConvertStringToDouble(TextOf(from), true, &failed) : AsDouble(from));
      if (from.type == VM_TYPE_BOOL) to.f = from.i != 0 ? 1.0f : 0.0f;
      return to;
    case VM_TYPE_INT:
      // Strings and longs keep their low 32 bits, while reals are clamped: the long 4294967297
      // becomes 1, but the double 4294967297.0 becomes 2147483647.
      to.i = isString ? int32_t(uint32_t(ConvertStringToInt64(TextOf(from), true, &failed)))
             : (from.type == VM_TYPE_DOUBLE || from.type == VM_TYPE_FLOAT) ? TruncToInt32(AsDouble(from))
                                                                           : int32_t(uint32_t(from.i));
      // A nonzero bool is normalised to exactly 1, whatever its stored integer was.
      if (from.type == VM_TYPE_BOOL) to.i = from.i != 0 ? 1 : 0;
      return to;
    case VM_TYPE_LONG:
      to.i = isString ? ConvertStringToInt64(TextOf(from), true, &failed)
             : (from.type == VM_TYPE_DOUBLE || from.type == VM_TYPE_FLOAT) ? VM_TruncToInt64(AsDouble(from))
                                                                           : from.i;
      if (from.type == VM_TYPE_BOOL) to.i = from.i != 0 ? 1 : 0;
      return to;
    case VM_TYPE_BOOL:
      if (isString) {
        to.i = ConvertStringToBool(TextOf(from), true, &failed) ? 1 : 0;
      } else if (from.type == VM_TYPE_DOUBLE || from.type == VM_TYPE_FLOAT) {
        // Truth starts above one half, so 0.5 and -3.0 are both false.
        to.i = AsDouble(from) > 0.5 ? 1 : 0;
      } else {
        // Negative integers are false too: -1 gives 0.
        to.i = from.i > 0 ? 1 : 0;
      }
      return to;
    case VM_TYPE_VARIABLE:
      // The stored kind follows the source's type.
      to = from;
      // Ints and floats widen to a real, so an int 5 is stored as 5.0. Other sources keep their
      // own type in the variable.
      if (from.type == VM_TYPE_FLOAT || from.type == VM_TYPE_INT) {
        to.type = VM_TYPE_DOUBLE;
        to.d = AsDouble(from);
      }
      return to;
    default: {
      // The same record is handed on, which is why DoConv must not release the source entry in
      // this case.
      if (isString) return from;
      // The longest integer text, -9223372036854775808, takes 20 characters, well within the
      // buffer.
      char text[64];
      switch (from.type) {
        case VM_TYPE_DOUBLE:
        case VM_TYPE_FLOAT:
          // This format keeps six significant digits: 1234567.0 becomes "1.23457e+06".
          std::snprintf(text, sizeof text, "%g", AsDouble(from));
          break;
        case VM_TYPE_INT:
          std::snprintf(text, sizeof text, "%d", int32_t(from.i));
          break;
        case VM_TYPE_LONG:
          std::snprintf(text, sizeof text, "%lld", static_cast<long long>(from.i));
          break;
        default:
          std::snprintf(text, sizeof text, "%s", from.i != 0 ? "true" : "false");
          break;
      }
      to.s = NewText(text);
      return to;
    }
  }
}

// What takes an entry's place when its conversion failed: zero of the
// target type (an empty text for a string).
VMOperand Fallback(uint32_t target) {
  VMOperand value;
  value.type = target == VM_TYPE_VARIABLE ? -1 : int32_t(target);
  if (target == VM_TYPE_STRING) value.s = NewText("");
  return value;
}

// A string entry or string variable read as a number for negation and not;
// the string's count is dropped.
double StringNumber(RefString* record, VMExec* exec, const char* name) {
  bool failed = false;
  const double number = ConvertStringToDouble(
      record != nullptr && record->get() != nullptr ? record->get() : "", true, &failed);
  if (failed) VM_Error(exec, "%s :: Execution Engine - Cannot operate on string type", name);
  // The count goes only after the text has been read, since dropping it may free the record. The
  // caller must then overwrite the entry, or its stale pointer would be released again.
  if (record != nullptr) record->dec();
  return number;
}

// The fraction is cut off before the bits are flipped: 5.7 becomes 5, then -6.0.
double NotOfDouble(double value) { return double(~VM_TruncToInt64(value)); }
double Negated(double value) { return -value; }

// A string entry becomes a variable holding a real: apply of its number.
uint8_t* StringEntryToReal(uint8_t* sp, VMExec* exec, const char* name, double (*apply)(double)) {
  // The new variable overlaps the old string pointer, so the number is read out completely before
  // anything is written.
  RValue value;
  RValue_SetReal(&value, apply(StringNumber(VM_Read<RefString*>(sp), exec, name)));
  // An 8-byte string gives way to a 16-byte variable, so the entry grows 8 bytes downward, and
  // that space must be free below sp.
  uint8_t* top = sp + 8 - 16;
  VM_Write(top, value);
  return top;
}

}  // namespace

uint8_t* DoConv(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) {
  const uint32_t from = VM_Type1(word);
  const uint32_t target = VM_Type2(word);
  if (from > VM_TYPE_STRING || target > VM_TYPE_STRING) return sp;
  // Equal types need no work, except that a variable to variable conversion falls through to be
  // reported as an error.
  if (from == target && from != VM_TYPE_VARIABLE) return sp;
  // The entry's end stays fixed and its start moves: a 4-byte int turned into a 16-byte variable
  // starts 12 bytes lower, and the reverse 12 bytes higher.
  uint8_t* top = sp + ParamSizeOnStack(from) - ParamSizeOnStack(target);
  if (from == VM_TYPE_VARIABLE && target == VM_TYPE_VARIABLE) {
    VM_Error(exec, "DoConv :: Execution Error");
    return sp;
  }
  const VMOperand source = ConversionSource(sp, from, target, exec);
  VMOperand result = source.type < 0 ? Fallback(target) : Convert(source, target);
  // The string moves when it stays a string, otherwise its count goes.
  const bool stringMoves =
      source.type == VM_TYPE_STRING && (target == VM_TYPE_STRING || target == VM_TYPE_VARIABLE);
  // Release comes after Convert, which reads the text, and before the store, which may overwrite
  // the old entry. Releasing a string that moves would take away the count the new entry relies
  // on.
  if (!stringMoves) VM_ReleaseEntry(sp, from);
  VM_StoreEntry(top, target, result);
  return top;
}

// Does what DoConv does for an int to variable conversion, without decoding types from the word: 7
// becomes a real 7.0 at sp - 12.
uint8_t* DoConvIntToVariable(uint32_t, uint8_t* sp, uint8_t*, VMExec*) {
  const int32_t number = VM_Read<int32_t>(sp);
  RValue value;
  RValue_SetReal(&value, double(number));
  uint8_t* top = sp + 4 - 16;
  VM_Write(top, value);
  return top;
}

uint8_t* DoNeg(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) {
  switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE:
      VM_Write(sp, -VM_Read<double>(sp));
      return sp;
    case VM_TYPE_FLOAT:
      VM_Write(sp, -VM_Read<float>(sp));
      return sp;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
      // Unsigned subtraction avoids signed overflow: the smallest int32 negates to itself. Bools
      // share this path, so 1 becomes -1.
      VM_Write(sp, int32_t(0u - VM_Read<uint32_t>(sp)));
      return sp;
    case VM_TYPE_LONG:
      VM_Write(sp, int64_t(0u - VM_Read<uint64_t>(sp)));
      return sp;
    case VM_TYPE_STRING:
      return StringEntryToReal(sp, exec, "DoNeg", Negated);
    case VM_TYPE_VARIABLE:
      break;
    default:
      return sp;
  }
  auto value = VM_Read<RValue>(sp);
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      value.val = -value.val;
      break;
    case VALUE_INT32:
      value.v32 = int32_t(0u - uint32_t(value.v32));
      break;
    case VALUE_INT64:
      value.v64 = int64_t(0u - uint64_t(value.v64));
      break;
    case VALUE_STRING:
      // StringNumber has already dropped the count, so the variable must become a real and reach
      // the write below.
      RValue_SetReal(&value, -StringNumber(value.pRefString, exec, "DoNeg"));
      break;
    case VALUE_ARRAY:
      // The error cases return before the write, leaving the entry and any count it holds as they
      // were.
      VM_Error(exec, "DoNeg :1: illegal array use");
      return sp;
    case VALUE_PTR:
      VM_Error(exec, "DoNeg :1: illegal pointer use");
      return sp;
    case VALUE_UNDEFINED:
      VM_Error(exec, "DoNeg :1: undefined value");
      return sp;
    case VALUE_REF:
      VM_Error(exec, "DoNeg :1: illegal reference use");
      return sp;
    default:
      VM_Error(exec, "DoNeg :1: Malformed variable");
      return sp;
  }
  VM_Write(sp, value);
  return sp;
}

uint8_t* DoNot(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) {
  switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE:
      VM_Write(sp, NotOfDouble(VM_Read<double>(sp)));
      return sp;
    case VM_TYPE_FLOAT:
      // Floats pass through the clamped 32-bit conversion, unlike doubles, which use 64 bits:
      // 3000000000.0f is cut to 2147483647 and becomes -2147483648.
      VM_Write(sp, float(~TruncToInt32(double(VM_Read<float>(sp)))));
      return sp;
    case VM_TYPE_INT:
      VM_Write(sp, ~VM_Read<int32_t>(sp));
      return sp;
    case VM_TYPE_BOOL:
      // Bool entries get a logical not; flipping the bits of 1 would give -2, which still counts
      // as nonzero.
      VM_Write(sp, VM_Read<int32_t>(sp) != 0 ? 0 : 1);
      return sp;
    case VM_TYPE_LONG:
      VM_Write(sp, ~VM_Read<int64_t>(sp));
      return sp;
    case VM_TYPE_STRING:
      return StringEntryToReal(sp, exec, "DoNot", NotOfDouble);
    case VM_TYPE_VARIABLE:
      break;
    default:
      return sp;
  }
  auto value = VM_Read<RValue>(sp);
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      value.val = NotOfDouble(value.val);
      break;
    case VALUE_INT32:
      value.v32 = ~value.v32;
      break;
    case VALUE_INT64:
      value.v64 = ~value.v64;
      break;
    case VALUE_STRING:
      // The text is read as a number first, so a variable holding "5" ends up as the real -6.0.
      RValue_SetReal(&value, NotOfDouble(StringNumber(value.pRefString, exec, "DoNot")));
      break;
    case VALUE_ARRAY:
      VM_Error(exec, "DoNot :: illegal array use");
      return sp;
    default:
      VM_Error(exec, "DoNot :: Malformed variable");
      return sp;
  }
  // Changed values are written back over the same 16 bytes, so sp does not move.
  VM_Write(sp, value);
  return sp;
}
