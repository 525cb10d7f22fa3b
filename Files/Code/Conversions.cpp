/*
 * Turns a tagged value into a double, an int32, an int64, a bool or a pointer-sized integer by
 * switching on its kind. Strings are parsed; for the three number conversions an object first
 * becomes a temporary through F_JS_ToNumber, which then goes through the same function again. A
 * refused kind raises a script error, and the 0 or false after it is what the caller gets if
 * QJError returns.
 */
#include "Files/Code/Conversions.h"

#include <cmath>
#include <cstdlib>

#include "Files/Support/NumberCasts.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"

namespace {
// The object's number, as a temporary value the caller converts again.
struct ObjectNumber {
  RValue value;
  explicit ObjectNumber(const RValue* object) {
    RValue_SetUndefined(&value);
    F_JS_ToNumber(value, *object, false);
  }
  ~ObjectNumber() { FREE_RValue(&value); }
};
}  // namespace

double REAL_RValue_Ex(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return value->val;
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      // A string value without text counts as 0 and raises nothing, unlike text that does not
      // parse.
      if (text == nullptr) return 0;
      double number = 0;
      if (!tryParseDouble(text, &number)) {
        QJError("unable to convert string \"%s\" to number", text);
        return 0;
      }
      return number;
    }
    case VALUE_OBJECT: {
      ObjectNumber number(value);
      // The result is computed before number goes out of scope, so the temporary is released only
      // after it has been read.
      return REAL_RValue_Ex(&number.value);
    }
    case VALUE_INT32:
    case VALUE_REF:
      // A reference gives just its 32-bit part as the number; the rest of v64 is dropped.
      return static_cast<double>(value->v32);
    case VALUE_INT64:
      return static_cast<double>(value->v64);
    case VALUE_UNSET:
      QJError("REAL argument is unset");
      return 0;
    // Arrays, undefined and raw pointers all end here, although the integer conversions below
    // accept pointers.
    default:
      QJError("REAL argument incorrect type %s", KindName(value));
      return 0;
  }
}

int32_t INT32_RValue(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return TruncToInt32(value->val);
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      if (text == nullptr) return 0;
      int32_t number = 0;
      if (!tryParseInt32(text, &number)) {
        QJError("unable to convert string \"%s\" to integer", text);
        return 0;
      }
      return number;
    }
    case VALUE_ARRAY:
      QJError("I32 argument is array");
      return 0;
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      // A 64-bit integer or pointer is cut to its v32 half with no range check, so 4294967301
      // (2^32 + 5) becomes 5 on a little-endian machine.
      return value->v32;
    case VALUE_UNDEFINED:
      QJError("I32 argument is undefined");
      return 0;
    case VALUE_OBJECT: {
      ObjectNumber number(value);
      return INT32_RValue(&number.value);
    }
    case VALUE_UNSET:
      QJError("I32 argument is unset");
      return 0;
    default:
      QJError("I32 argument incorrect type %d", static_cast<int>(value->Kind()));
      return 0;
  }
}

int64_t INT64_RValue(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return TruncToInt64(value->val);
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      if (text == nullptr) return 0;
      int64_t number = 0;
      if (!tryParseInt64(text, &number)) {
        QJError("unable to convert string \"%s\" to int64", text);
        return 0;
      }
      return number;
    }
    case VALUE_ARRAY:
      QJError("INT64 argument is array");
      return 0;
    case VALUE_PTR:
    case VALUE_INT64:
      return value->v64;
    case VALUE_INT32:
    case VALUE_REF:
      // Widened from v32 so the sign carries over: -1 stays -1. Reading v64 here would take in an
      // upper half that is no part of an int32.
      return value->v32;
    case VALUE_UNDEFINED:
      QJError("I64 argument is undefined");
      return 0;
    case VALUE_OBJECT: {
      ObjectNumber number(value);
      return INT64_RValue(&number.value);
    }
    case VALUE_UNSET:
      QJError("I64 argument is unset");
      return 0;
    default:
      QJError("I64 argument incorrect type %d", static_cast<int>(value->Kind()));
      return 0;
  }
}

bool BOOL_RValue(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // The threshold is one half, not zero: 0.5, -1 and NaN are false, 0.6 is true.
      return value->val > 0.5;
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      if (text == nullptr) return false;
      bool result = false;
      if (!tryParseBool(text, &result)) {
        QJError("unable to convert string \"%s\" to bool", text);
        return false;
      }
      return result;
    }
    case VALUE_ARRAY:
      QJError("bool argument is array");
      return false;
    case VALUE_PTR:
    case VALUE_OBJECT:
      // An object is true by being non-null; unlike in the number conversions, its contents are
      // not consulted.
      return value->ptr != nullptr;
    case VALUE_UNDEFINED:
      // Undefined is quietly false here, where the integer conversions raise an error.
      return false;
    case VALUE_INT32:
    case VALUE_REF:
      // Negative integers are false as well as zero, so -1 does not count as true.
      return value->v32 > 0;
    case VALUE_INT64:
      return value->v64 > 0;
    case VALUE_UNSET:
      QJError("bool argument is unset");
      return false;
    default:
      QJError("bool argument incorrect type %d", static_cast<int>(value->Kind()));
      return false;
  }
}

intptr_t PTR_RValue(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return static_cast<intptr_t>(TruncToInt64(value->val));
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      if (text == nullptr) return 0;
      // Text is read as hexadecimal, with or without a 0x prefix: "ff" and "0xff" both give 255.
      // Text with no leading hex digits gives 0 without an error.
      return static_cast<intptr_t>(std::strtoll(text, nullptr, 16));
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64:
      // For arrays and objects this is the address itself. The returned integer holds no
      // reference, so it does not keep them alive.
      return static_cast<intptr_t>(value->v64);
    case VALUE_INT32:
    case VALUE_REF:
      return value->v32;
    case VALUE_UNDEFINED:
      QJError("PTR argument is undefined");
      return 0;
    case VALUE_UNSET:
      QJError("PTR argument is unset");
      return 0;
    default:
      QJError("PTR argument incorrect type %d", static_cast<int>(value->Kind()));
      return 0;
  }
}
