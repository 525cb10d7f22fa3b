/*
 * Turns script values into numbers, primitives, strings, booleans and type names. The number and
 * string conversions handle simple kinds directly; an object is first reduced to a primitive by
 * calling its valueOf or toString method, and that primitive goes through the same conversion once
 * more. A nonzero status from such a method call ends the conversion and goes back to the caller,
 * so the status must be checked before the result is used. Number texts are read and written with
 * a '.' as the decimal point whatever the process locale is.
 */
#include "Files/Code/ObjectConversions.h"

#include <locale.h>
#include <utf8proc.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "Files/Code/MethodValues.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Variable/InstanceAccess.h"

namespace {

// Read as a double, these bits are a NaN: the exponent bits are all set and the fraction is not
// zero. Text that is not a number gets this one fixed pattern through v64.
constexpr int64_t kNaNPayload = 0x7FFFFFFFFFFFFFFF;

// The white-space code point at text, its length in *length; false when
// the text there is not white space (or not valid UTF-8).
bool WhiteSpaceAt(const char* text, size_t* length) {
  utf8proc_int32_t codePoint = 0;
  // A negative length sets no limit on the bytes read; the terminating zero ends a broken
  // sequence, since it is not a continuation byte.
  const utf8proc_ssize_t used =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text), -1, &codePoint);
  // An invalid sequence gives a negative count and the end of the text gives code point 0. Both
  // answer false, which stops the skipping loop.
  if (used <= 0 || codePoint <= 0) return false;
  if (!JS_IsNumberWhiteSpace(static_cast<unsigned>(codePoint))) return false;
  *length = static_cast<size_t>(used);
  return true;
}

const char* SkipWhiteSpace(const char* text) {
  size_t length = 0;
  while (*text != '\0' && WhiteSpaceAt(text, &length)) text += length;
  return text;
}

// The terminating zero also gives -1, so loops over hexadecimal digits end with the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal numbers only (no hexadecimal, "inf" or "nan"), whatever the
// process locale says about the decimal point; text starts at a sign, a
// digit or a '.'.
double ReadDecimal(const char* text, const char** end) {
  // std::from_chars takes a minus sign but no plus sign, so the sign is removed here and put back
  // on return.
  const bool negative = *text == '-';
  const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
  double number = 0;
  const char* last = digits + std::strlen(digits);
  const auto read = std::from_chars(digits, last, number, std::chars_format::general);
  // A lone "." ends up here. Handing back the start makes the caller find unread text and answer
  // NaN.
  if (read.ptr == digits) {
    *end = text;  // nothing read
    return 0;
  }
  // from_chars leaves number unchanged when the value is out of range, but read.ptr still marks
  // the end of the digits. Reading them again makes "1e999" infinity and "1e-999" zero.
  if (read.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the C library's rounding.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The string copy cuts off whatever follows the number and adds the terminator that strtod_l
    // needs.
    number = strtod_l(std::string(digits, read.ptr).c_str(), nullptr, cLocale);
  }
  *end = read.ptr;
  return negative ? -number : number;
}

// Skips white space, reads one number, skips white space again and answers NaN if text is left
// over. " 12 " gives 12, while "12px" stops at the p and gives NaN. A null, empty or blank text
// gives 0.
void ParseNumberText(RValue& result, const char* text, bool int64Result) {
  RValue_SetReal(&result, 0);
  if (text == nullptr) return;
  const char* p = SkipWhiteSpace(text);
  if (*p == '\0') return;
  // Tested before the decimal form, which would read "0x10" as 0 and stop at the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    // The prefix needs at least one digit: "0x" alone is NaN, not 0.
    if (HexDigit(*p) < 0) {
      result.v64 = kNaNPayload;
      return;
    }
    uint64_t number = 0;
    // Unsigned arithmetic wraps, so past sixteen digits the low 64 bits remain.
    for (; HexDigit(*p) >= 0; ++p) number = number * 16 + static_cast<uint64_t>(HexDigit(*p));
    // "0x7FFFFFFF" stays a real, 2147483647, while "0x80000000" becomes the int64 2147483648. The
    // flag asks for an int64 for small numbers too.
    if (number > 0x7FFFFFFF || int64Result) {
      RValue_SetInt64(&result, static_cast<int64_t>(number));
    } else {
      result.val = static_cast<double>(number);
    }
  } else if (std::strncmp(p, "+Infinity", 9) == 0 || std::strncmp(p, "-Infinity", 9) == 0) {
    // The signed words are matched ahead of the general sign branch, which accepts just a digit or
    // a '.' after the sign. Letter case counts, so "+infinity" is not taken here.
    result.val =
        *p == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    p += 9;
  } else if (*p == '+' || *p == '-') {
    // Only decimal digits follow a sign: no hexadecimal, no "inf" or "nan".
    if ((p[1] >= '0' && p[1] <= '9') || p[1] == '.') result.val = ReadDecimal(p, &p);
  } else if (std::strncmp(p, "Infinity", 8) == 0) {
    result.val = std::numeric_limits<double>::infinity();
    p += 8;
  } else if ((*p >= '0' && *p <= '9') || *p == '.') {
    result.val = ReadDecimal(p, &p);
  }
  // If no branch recognised the text, p still stands at its beginning, so "abc" is left over and
  // the 0 set at the start becomes NaN.
  p = SkipWhiteSpace(p);
  if (*p != '\0') result.v64 = kNaNPayload;
}

// The kinds at which a conversion can stop. Objects, arrays and unset values are not among them.
bool IsPrimitiveKind(uint32_t kind) {
  switch (kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
      return true;
    default:
      return false;
  }
}

// Calls method value for the conversion of object; primitive results land
// in result. Returns 2 on unwind, 0 when a primitive came back, else 1.
int CallForPrimitive(QJObjectBase* object, RValue& method, RValue& result) {
  // The cast is unchecked, so callers test IsMethodValue first. A method bound to an object runs
  // with that object as self; otherwise the converted object is self. The converted object is
  // passed as other in both cases.
  auto* ref = static_cast<CScriptRef*>(method.pObj);
  QJObjectBase* self = ref->m_boundThis.Kind() == VALUE_OBJECT && ref->m_boundThis.pObj != nullptr
                           ? ref->m_boundThis.pObj
                           : object;
  RValue returned;
  RValue_SetUndefined(&returned);
  const int status = Call_ScriptRef_Direct(reinterpret_cast<CInstance*>(self),
                                           reinterpret_cast<CInstance*>(object), returned, ref, 0, nullptr);
  if (status == 2) {
    FREE_RValue(&returned);
    return 2;
  }
  if (IsPrimitiveKind(returned.Kind())) {
    // A bitwise copy: whatever returned holds now belongs to result, so it is not released here.
    result = returned;
    return 0;
  }
  // The method gave back something that is not a primitive. It is dropped, and status 1 lets the
  // caller go on to its next step.
  FREE_RValue(&returned);
  return 1;
}

// Raises the callable check's error for kinds that are neither primitive,
// object nor unset; true when it did.
bool RefuseOddKind(const RValue& value) {
  const uint32_t kind = value.Kind();
  if (IsPrimitiveKind(kind) || kind == VALUE_OBJECT || kind == VALUE_UNSET) return false;
  QJError("unhandled type for JS_IsCallable %d", static_cast<int>(kind));
  return true;
}

}  // namespace

bool JS_IsNumberWhiteSpace(unsigned codePoint) {
  // The common cases, answered without a category lookup.
  if ((codePoint >= 9 && codePoint <= 13) || codePoint == 32 || codePoint == 160 || codePoint == 0x2028)
    return true;
  // Turns down the other code points below 161 before the category test, which would accept a
  // control character such as 127.
  if (codePoint < 161 || codePoint > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(codePoint))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    // The format category includes the byte order mark, 0xFEFF, which ECMAScript also counts as
    // white space.
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_MC:
      return true;
    default:
      return false;
  }
}

// Looks at the exponent bits alone, so a NaN answers true as well as both infinities. The memcpy
// reads the bits without breaking the aliasing rules.
bool qjisinf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

size_t JS_NumberText(double value, char* buffer, size_t size) {
  auto put = [&](const char* text) {
    const int n = std::snprintf(buffer, size, "%s", text);
    return n > 0 ? static_cast<size_t>(n) : 0;
  };
  if (std::isnan(value)) return put("NaN");
  if (std::isinf(value)) return put(value < 0 ? "-Infinity" : "Infinity");
  // Negative zero compares equal to 0 too, so it is written without a sign.
  if (value == 0) return put("0");
  // Shortest round-trip digits and the decimal exponent.
  char scientific[64];
  // The sign is left out here and added later. A shortest round-trip double has at most 17 digits,
  // so both this buffer and digits have room to spare.
  const auto done = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                  std::chars_format::scientific);
  *done.ptr = '\0';
  char digits[32];
  size_t count = 0;
  const char* p = scientific;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  // p stands at the 'e', so atoi reads the sign and digits after it: "e+03" gives 3 and "e-05"
  // gives -5.
  const int exponent = std::atoi(p + 1);
  const int point = exponent + 1;  // digits before the decimal point
  char text[128];
  size_t n = 0;
  if (value < 0) text[n++] = '-';
  // Plain notation allows up to three zeros after "0." and up to fifteen zeros added at the end.
  // So 0.0001 is written out but 0.00001 is "1e-5", and 1e15 is written out but 1e16 is "1e16".
  if (point <= -4 || point > static_cast<int>(count) + 15) {
    // d[.ddd]e[-]x: no plus sign, no leading zeros in the exponent.
    text[n++] = digits[0];
    if (count > 1) {
      text[n++] = '.';
      for (size_t i = 1; i < count; ++i) text[n++] = digits[i];
    }
    n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "e%d", exponent));
  } else if (point <= 0) {
    text[n++] = '0';
    text[n++] = '.';
    // A negative point counts the zeros to insert: 0.05 has the digit 5 and point -1, which puts
    // one zero after "0.".
    for (int i = point; i < 0; ++i) text[n++] = '0';
    for (size_t i = 0; i < count; ++i) text[n++] = digits[i];
  } else {
    // Runs until both the digits and the whole part are done. 1200 has digits 12 and point 4, so
    // two zeros are added; 1.5 has digits 15 and point 1, so the '.' goes before the second digit.
    for (int i = 0; i < point || i < static_cast<int>(count); ++i) {
      if (i == point) text[n++] = '.';
      text[n++] = i < static_cast<int>(count) ? digits[i] : '0';
    }
  }
  text[n] = '\0';
  return put(text);
}

int F_JS_ToNumber(RValue& result, const RValue& value, bool int64Result) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      RValue_SetReal(&result, value.val);
      return 0;
    case VALUE_INT32:
    case VALUE_REF:
      // The low 32 bits are read as a signed number, so 0xFFFFFFFF gives -1 whatever the upper
      // half holds.
      RValue_SetReal(&result, static_cast<int32_t>(static_cast<uint32_t>(value.v64)));
      return 0;
    case VALUE_INT64:
      // Beyond 2^53 a double cannot hold every integer: 9007199254740993 becomes 9007199254740992.
      RValue_SetReal(&result, static_cast<double>(value.v64));
      return 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      RValue_SetReal(&result, 0);
      return 0;
    case VALUE_STRING: {
      const char* text = RValue_StringText(&value);
      ParseNumberText(result, text, int64Result);
      return 0;
    }
    case VALUE_OBJECT: {
      if (value.pObj == nullptr) {
        RValue_SetReal(&result, 0);  // a null object reads as null
        return 0;
      }
      // An instance converts to its id, and no valueOf method is called for it.
      if (value.pObj->m_kind == OBJECT_KIND_INSTANCE) {
        RValue_SetReal(&result, Instance_World()->Id(value.pObj));
        return 0;
      }
      RValue primitive;
      RValue_SetUndefined(&primitive);
      const int status = F_JS_ToPrimitive(primitive, value, 0);
      if (status != 0) {
        FREE_RValue(&primitive);
        return status;
      }
      // The value is now a primitive, so this call does not come back to the object case.
      const int converted = F_JS_ToNumber(result, primitive, false);
      FREE_RValue(&primitive);
      return converted;
    }
    default:
      return 0;
  }
}

int F_JS_ToPrimitive(RValue& result, const RValue& value, int hint) {
  // A null object pointer is copied through as it is, because F_JS_Object_DefaultValue reads the
  // object without a null check.
  if (IsPrimitiveKind(value.Kind()) || (value.Kind() == VALUE_OBJECT && value.pObj == nullptr)) {
    COPY_RValue(&result, &value);
    return 0;
  }
  if (value.Kind() == VALUE_OBJECT) return F_JS_Object_DefaultValue(value.pObj, result, hint);
  QJError("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(value.Kind()));
  return 1;
}

int F_JS_Object_DefaultValue(QJObjectBase* object, RValue& result, int hint) {
  // Hints 0, 7 and 10 try valueOf first and hint 1 tries toString first. For other hints the class
  // decides: a "Date" prefers its text, anything else its number.
  bool numberFirst = hint == 0 || hint == 7 || hint == 10;
  if (hint != 0 && hint != 1 && hint != 7 && hint != 10) {
    numberFirst = object->m_class == nullptr || std::strcmp(object->m_class, "Date") != 0;
  }
  RValue member;
  if (numberFirst) {
    F_JS_Object_Get(object, &member, "valueOf");
    RefuseOddKind(member);
    if (IsMethodValue(member)) {
      const int status = CallForPrimitive(object, member, result);
      // Status 0 has filled result and status 2 is an unwind that must reach the caller at once; 1
      // alone goes on.
      if (status != 1) return status;
    }
    // The number-first order does not try toString. Without a usable valueOf the answer is NaN,
    // reported as done.
    RValue_SetReal(&result, std::nan(""));
    return 0;
  }
  F_JS_Object_Get(object, &member, "toString");
  RefuseOddKind(member);
  if (IsMethodValue(member)) {
    const int status = CallForPrimitive(object, member, result);
    if (status != 1) return status;
  }
  // toString was missing or gave no primitive, so valueOf is the last chance; if it fails too, so
  // does the conversion.
  F_JS_Object_Get(object, &member, "valueOf");
  if (RefuseOddKind(member) || !IsMethodValue(member)) return 1;
  return CallForPrimitive(object, member, result);
}

int F_JS_ToString(RValue& result, const RValue& value) {
  char text[64];
  auto setText = [&result](const char* string) { QJCreateString(&result, string); };
  switch (value.Kind()) {
    case VALUE_REAL:
      JS_NumberText(value.val, text, sizeof text);
      setText(text);
      return 0;
    case VALUE_INT32:
    case VALUE_REF:
      std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(static_cast<uint32_t>(value.v64)));
      setText(text);
      return 0;
    case VALUE_INT64:
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value.v64));
      setText(text);
      return 0;
    case VALUE_STRING:
      QJCreateString(&result, value.pRefString);
      return 0;
    case VALUE_UNDEFINED:
      setText("undefined");
      return 0;
    case VALUE_NULL:
      setText("null");
      return 0;
    case VALUE_BOOL:
      setText(value.val == 0 ? "false" : "true");
      return 0;
    case VALUE_OBJECT: {
      if (value.pObj == nullptr) {
        setText("null");
        return 0;
      }
      RValue primitive;
      RValue_SetUndefined(&primitive);
      // Hint 1 asks for text first, so an object with both methods is written by its toString.
      const int status = F_JS_ToPrimitive(primitive, value, 1);
      if (status != 0) {
        FREE_RValue(&primitive);
        return status;
      }
      const int converted = F_JS_ToString(result, primitive);
      FREE_RValue(&primitive);
      return converted == 0 ? 0 : 1;
    }
    default:
      setText("[[unknown]]");
      return 0;
  }
}

bool F_JS_IsPrimitive(const RValue& value) { return IsPrimitiveKind(value.Kind()); }

bool JS_ToBoolean(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      return value.val != 0 && !std::isnan(value.val);
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return false;
    case VALUE_STRING: {
      const char* text = RValue_StringText(&value);
      // Emptiness alone decides, so "0" and "false" are both true.
      return text != nullptr && *text != '\0';
    }
    case VALUE_OBJECT:
      // No method is called, so a struct whose valueOf gives 0 is still true.
      return true;
    case VALUE_BOOL:
      return value.v64 != 0;
    default:
      QJError("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value.Kind()));
      return false;
  }
}

void F_JSTypeof(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  const char* name = "undefined";
  if (argumentCount >= 1) {
    const RValue& value = arguments[0];
    switch (value.Kind()) {
      case VALUE_REAL:
      case VALUE_INT32:
      case VALUE_INT64:
      case VALUE_REF:
        name = "number";
        break;
      case VALUE_STRING:
        name = "string";
        break;
      case VALUE_UNDEFINED:
      case VALUE_UNSET:
        name = "undefined";
        break;
      case VALUE_OBJECT:
        // Methods are objects too and are told apart by the object's own kind. A null object
        // pointer answers "object", as the null kind does below.
        name = value.pObj != nullptr && value.pObj->m_kind == OBJECT_KIND_SCRIPTREF ? "function" : "object";
        break;
      case VALUE_NULL:
        name = "object";
        break;
      case VALUE_BOOL:
        name = "boolean";
        break;
      default:
        name = "[[unknown]]";
        break;
    }
  }
  QJCreateString(&result, name);
}
