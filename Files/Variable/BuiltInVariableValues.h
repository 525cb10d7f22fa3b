// The conventions the built-in variable routines share: how an assigned value
// becomes a number, a rounded number or a truth, and how a getter writes its
// answer (flags as the reals 1 and 0, resources as typed references).
#pragma once

#include <cmath>
#include <cstdint>

#include "Files/Code/Conversions.h"
#include "Files/Support/NumberCasts.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

// Any kind with a number form is accepted: strings holding numbers,
// booleans, int32, int64 and references.
inline double BuiltInNumber(const RValue* value) {
  return value->Kind() == VALUE_REAL ? value->val : REAL_RValue_Ex(value);
}

// Halves to even (2.5 gives 2, 3.5 gives 4); the rounding mode is the
// default round-to-nearest. NaN, the infinities and numbers that round past
// the int32 range give INT32_MIN.
inline int32_t BuiltInRounded(const RValue* value) {
  return TruncToInt32(std::nearbyint(BuiltInNumber(value)));
}

// The same after narrowing to single precision, for fields kept as floats.
inline int32_t BuiltInRoundedSingle(const RValue* value) {
  return TruncToInt32(double(std::nearbyintf(static_cast<float>(BuiltInNumber(value)))));
}

inline float BuiltInSingle(const RValue* value) { return static_cast<float>(BuiltInNumber(value)); }

inline bool BuiltInReal(RValue* value, double number) {
  FREE_RValue(value);
  RValue_SetReal(value, number);
  return true;
}

inline bool BuiltInFlag(RValue* value, bool on) { return BuiltInReal(value, on ? 1.0 : 0.0); }

inline bool BuiltInRef(RValue* value, uint32_t refType, int32_t index) {
  FREE_RValue(value);
  RValue_SetRef(value, refType, index);
  return true;
}

// A new string value; a null text reads as the empty string.
inline bool BuiltInText(RValue* value, const char* text) {
  QJCreateString(value, text != nullptr ? text : "");
  return true;
}

inline bool BuiltInUndefined(RValue* value) {
  FREE_RValue(value);
  RValue_SetUndefined(value);
  return true;
}
